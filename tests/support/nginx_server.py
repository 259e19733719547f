#!/usr/bin/python3
"""nginx for tests: HTTPS with HTTP/2 on 127.0.0.1, serving files of given sizes.

With --autoindex it speaks plain HTTP/1.1 instead and lists folders as nginx's default
index pages do: /exact/ with exact byte sizes, /rounded/ with rounded ones ("2.9M"), both
over the same files; /status is nginx's stub_status (its request count).

Prints "PORT <n>" once nginx accepts connections, then serves until its stdin closes,
SIGTERM/SIGINT or --lifetime seconds. Every request is logged to --log as
"<connection serial> <protocol> <method> <uri>", so a test can tell which requests
shared a connection.

  nginx_server.py --work FOLDER --log FILE [--autoindex] [--file NAME=SIZE ...] [--folder NAME ...]

FOLDER is an empty folder the caller owns, for nginx's configuration and files (sparse);
a NAME may hold "/", and its folders are made; --folder makes an empty one.
The certificate is tls_test_cert.pem beside this script, as the other TLS test servers use.
"""

import argparse
import ctypes
import os
import shutil
import signal
import socket
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
CERT = os.path.join(HERE, "tls_test_cert.pem")
PR_SET_PDEATHSIG = 1


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def listener(work, port, autoindex):
    if not autoindex:
        return f"""listen 127.0.0.1:{port} ssl http2;
    ssl_certificate {CERT};
    ssl_certificate_key {CERT};
    root {work}/www;"""
    return f"""listen 127.0.0.1:{port};
    location /exact/ {{ alias {work}/www/; autoindex on; autoindex_exact_size on; }}
    location /rounded/ {{ alias {work}/www/; autoindex on; autoindex_exact_size off; }}
    location = /status {{ stub_status; }}"""


def write_config(work, port, log, autoindex):
    conf = os.path.join(work, "nginx.conf")
    with open(conf, "w") as out:
        out.write(f"""worker_processes 1;
master_process off;
error_log {work}/error.log;
pid {work}/nginx.pid;
events {{ worker_connections 1024; }}
http {{
  log_format connections '$connection $server_protocol $request_method $request_uri';
  access_log {log} connections;
  client_body_temp_path {work}; proxy_temp_path {work}; fastcgi_temp_path {work};
  uwsgi_temp_path {work}; scgi_temp_path {work};
  server {{
    {listener(work, port, autoindex)}
  }}
}}
""")
    return conf


def end_nginx_with_parent():
    # nginx goes with this script, however it ends.
    ctypes.CDLL(None).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--work", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--file", action="append", default=[])
    parser.add_argument("--folder", action="append", default=[])
    parser.add_argument("--autoindex", action="store_true")
    parser.add_argument("--lifetime", type=float, default=300)
    args = parser.parse_args()

    os.makedirs(os.path.join(args.work, "www"), exist_ok=True)
    for entry in args.file:
        name, _, size = entry.rpartition("=")
        os.makedirs(os.path.dirname(os.path.join(args.work, "www", name)), exist_ok=True)
        with open(os.path.join(args.work, "www", name), "wb") as file:
            file.truncate(int(size))
    for name in args.folder:
        os.makedirs(os.path.join(args.work, "www", name), exist_ok=True)
    port = free_port()
    conf = write_config(args.work, port, args.log, args.autoindex)
    nginx = subprocess.Popen([shutil.which("nginx") or "/usr/sbin/nginx", "-c", conf, "-g", "daemon off;"],
                             stdin=subprocess.DEVNULL, preexec_fn=end_nginx_with_parent)

    def stop(*_):
        nginx.terminate()
        os._exit(0)

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    threading.Timer(args.lifetime, stop).start()

    # nginx tells no one when it listens: a bounded wait for its port to accept.
    deadline = time.monotonic() + 10
    while True:
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            break
        except OSError:
            if time.monotonic() > deadline or nginx.poll() is not None:
                sys.exit("nginx did not start")
            time.sleep(0.05)
    sys.stdout.write("PORT %d\n" % port)
    sys.stdout.flush()
    try:
        while sys.stdin.buffer.read1(4096):
            pass
    except (OSError, ValueError):
        pass
    stop()


if __name__ == "__main__":
    main()
