#!/usr/bin/python3
"""Python's own http.server for tests: folder pages as SimpleHTTPRequestHandler writes them.

Prints "PORT <n>" on stdout once listening on 127.0.0.1, then serves --root until
SIGTERM/SIGINT, EOF on stdin, or --lifetime seconds.
"""

import argparse
import functools
import http.server

from server_life import announce_port, end_with_the_tests


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", required=True)
    parser.add_argument("--lifetime", type=float, default=300)
    args = parser.parse_args()
    handler = functools.partial(QuietHandler, directory=args.root)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    end_with_the_tests(args.lifetime)
    announce_port(server.server_address[1])
    server.serve_forever()


if __name__ == "__main__":
    main()
