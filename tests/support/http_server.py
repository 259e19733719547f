#!/usr/bin/python3
"""Scripted HTTP server for tests: answers with exact, test-chosen bytes.

Prints "PORT <n>" on stdout once listening on 127.0.0.1 (or --bind's loopback address), then serves until
SIGTERM/SIGINT, EOF on stdin, or --lifetime seconds.

Routes (http mode; the method is ignored except HEAD, which drops bodies):
  /raw/<b64>[/NAME][?close=1]  the decoded bytes verbatim, then the connection is
                        held open (silently) until the peer closes it or 60 s pass;
                        with close=1 it is closed right after writing; NAME is not
                        read (an address may end in the name a test wants)
  /ranged/<b64>/<b64 or "endless">  the first bytes for a request without a Range
                        header, the second for one with it ("endless": a head that
                        never ends, as /endless-head); then the connection is closed
  /method/<b64>/<b64>   the first bytes for a HEAD request, the second for any other;
                        then the connection is closed
  /busy/<N>/<b64>[?…]   the bytes for the first N requests of this path and query (a
                        query string tells one test's address from another's), then the
                        connection is closed; from the N+1st on, 200 with Content-Length
                        4242, keep-alive
  /loop                 302 to /loop, keep-alive
  /file/<N>[?head=K&delay=S]  200 with Content-Length N and N zero bytes,
                        keep-alive; head=K adds about K bytes of filler header
                        lines; delay=S waits S seconds before the head. Once the
                        body is written or the client has gone, the log gets
                        "BODY SENT <path> <bytes>": the body bytes that left this
                        server (the kernel's count, not what was handed to it;
                        over TLS the records' overhead counts too)
  /redirect/<b64>[/NAME]  302 with Location set to the decoded bytes (NAME as for /raw/)
  /apache/...           a canned folder tree with Apache-style index pages (FOLDER_TREE
                        below): sort links, the parent, another host, a folder that a
                        redirect leads back to, a redirect loop between two folders, a
                        forbidden folder, plain and rounded sizes; /apache/slow/ lists
                        one file whose answer comes 60 s late, and /apache/slow-below/
                        has such a file below two it gives sizes of; /apache/a-file/ is a file
  /walks/...            folder pages that try a walk's bounds (WALKS below): /walks/self/
                        and every folder below it list "a/" and "b/" and nothing else (a
                        tree without end, as two links to a folder make it);
                        /walks/big/N/ lists N files in one page with its length,
                        /walks/big-unsized/N/ the same without (the connection's close ends
                        it), /walks/big-sized/N/ N files of 1 byte in an Apache table; /walks/trickle/ sends its page a byte every 0.2 s; /walks/wrap/
                        lists files of 2^64-1, 2^64-1 and 2 bytes; /walks/mixed/ holds a
                        folder whose page is no index, a folder that redirects to a file,
                        and a file; /walks/slow-pages/ lists three folders whose pages each
                        come 0.7 s late
  /endless-head[?pause=S]  a status line, then header lines that never end: as
                        fast as the client reads, or with pause=S one byte every
                        S seconds; for at most 120 s
  anything else         404
<b64> is URL-safe base64, padding optional.
Each connection logs "CONNECTION OPENED" when it is accepted and "CONNECTION CLOSED"
when it ends, so a test can tell how many there were and how many at once.

--mode silent accepts connections and never sends a byte.
--tls PEM serves the same routes over TLS with the certificate and key in PEM
(tls_test_cert.pem beside this script is one for 127.0.0.1 and localhost that
a client can also take as its authority bundle).
"""

import argparse
import base64
import binascii
import re
import socket
import socketserver
import ssl
import threading
import time
import urllib.parse

from server_life import announce_port, end_with_the_tests, log_line, open_log

MAX_HEAD = 1 << 20
MAX_FILLER_HEAD = 1 << 20
ENDLESS_SECONDS = 120
FILLER_LINE = b"X-Filler: 0123456789abcdef\r\n"
RAW_HOLD_SECONDS = 60
MAX_DELAY_SECONDS = 120
CHUNK = 64 * 1024
ZEROS = memoryview(bytes(CHUNK))
FILE_PATH = re.compile(r"/file/[0-9]+", re.ASCII)

LOOP_RESPONSE = (b"HTTP/1.1 302 Found\r\nLocation: /loop\r\n"
                 b"Content-Length: 0\r\n\r\n")
BUSY_DONE_HEAD = b"HTTP/1.1 200 OK\r\nContent-Length: 4242\r\n\r\n"
NOT_FOUND_HEAD = b"HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\n"
NOT_FOUND_BODY = b"not found"

def apache_row(href, size):
    return ('<tr><td valign="top"><img src="/icons/unknown.gif" alt="[   ]"></td>'
            '<td><a href="%s">%s</a></td><td align="right">2026-12-13 10:00  </td>'
            '<td align="right">%s</td><td>&nbsp;</td></tr>\n' % (href, href, size))


def apache_page(title, rows):
    return ("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">\n<html><head>"
            "<title>Index of %s</title></head><body><h1>Index of %s</h1><table>\n"
            '<tr><th valign="top"><img src="/icons/blank.gif" alt="[ICO]"></th>'
            '<th><a href="?C=N;O=D">Name</a></th><th><a href="?C=M;O=A">Last modified</a></th>'
            '<th><a href="?C=S;O=A">Size</a></th><th><a href="?C=D;O=A">Description</a></th></tr>\n'
            '<tr><td valign="top"><img src="/icons/back.gif" alt="[PARENTDIR]"></td>'
            '<td><a href="/">Parent Directory</a></td><td>&nbsp;</td><td align="right">  - </td></tr>\n'
            "%s</table></body></html>\n" % (title, title, "".join(apache_row(*row) for row in rows))
            ).encode("utf-8")


def html_answer(body):
    return (b"HTTP/1.1 200 OK\r\nContent-Type: text/html;charset=UTF-8\r\n"
            b"Content-Length: %d\r\n\r\n" % len(body), body)


def redirect_answer(location):
    return (b"HTTP/1.1 302 Found\r\nLocation: " + location + b"\r\nContent-Length: 0\r\n\r\n", b"")


def file_answer(size):
    return (b"HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
            b"Content-Length: %d\r\n\r\n" % size, None)


# What the walk must find below /apache/: notes.txt (123, from the page), image.iso
# (3 000 000, the page rounds it: asked of the file), sub/deep.bin (7); two folders read;
# loop-a/ and locked/ unreadable; sub/up/ leads back to /apache/ and other links lead out.
FOLDER_TREE = {
    "/apache/": html_answer(apache_page("/apache", [
        ("sub/", "  - "), ("loop-a/", "  - "), ("locked/", "  - "), ("notes.txt", "123 "),
        ("image.iso", "2.9M"), ("./", "  - "), ("../", "  - "), ("/apache/", "  - "),
        ("http://other.invalid/apache/x.bin", "5 "), ("/elsewhere/y.bin", "6 ")])),
    "/apache/sub/": html_answer(apache_page("/apache/sub", [("deep.bin", "7"), ("up/", "  - ")])),
    "/apache/sub/up/": redirect_answer(b"/apache/"),
    "/apache/loop-a/": redirect_answer(b"/apache/loop-b/"),
    "/apache/loop-b/": redirect_answer(b"/apache/loop-a/"),
    "/apache/locked/": (b"HTTP/1.1 403 Forbidden\r\nContent-Type: text/html\r\nContent-Length: 9\r\n\r\n",
                        b"forbidden"),
    "/apache/notes.txt": file_answer(123),
    "/apache/image.iso": file_answer(3000000),
    "/apache/sub/deep.bin": file_answer(7),
    "/apache/a-file/": file_answer(5000000000),
    "/apache/slow/": html_answer(apache_page("/apache/slow", [("wait.bin", "1.0K")])),
    # A walk that has come some way (3 files, 30 bytes) when it starts to wait.
    "/apache/slow-below/": html_answer(apache_page("/apache/slow-below", [("inner/", "  - "), ("one.bin", "10 ")])),
    "/apache/slow-below/inner/": html_answer(apache_page("/apache/slow-below/inner", [
        ("two.bin", "20 "), ("wait.bin", "1.0K")])),
}
SLOW_FILES = {"/apache/slow/wait.bin", "/apache/slow-below/inner/wait.bin"}

MOST = str(2 ** 64 - 1)
WALKS = {
    "/walks/wrap/": html_answer(apache_page("/walks/wrap", [
        ("a.bin", MOST + " "), ("b.bin", MOST + " "), ("c.bin", "2 ")])),
    "/walks/mixed/": html_answer(apache_page("/walks/mixed", [
        ("site/", "  - "), ("moved/", "  - "), ("one.bin", "10 ")])),
    "/walks/mixed/site/": html_answer(
        b"<html><head><title>Welcome</title></head><body><h1>Our site</h1>"
        b'<a href="about/">About</a> <a href="news.bin">News</a></body></html>'),
    "/walks/mixed/moved/": redirect_answer(b"/walks/mixed/moved.bin"),
    "/walks/mixed/moved.bin": file_answer(42),
    "/walks/mixed/site/about/": html_answer(apache_page("/walks/mixed/site/about", [("x.bin", "5 ")])),
}
SLOW_PAGE_SECONDS = 0.7
WALKS["/walks/slow-pages/"] = html_answer(apache_page("/walks/slow-pages", [("1/", " - "), ("2/", " - "), ("3/", " - ")]))
for _folder in ("1", "2", "3"):
    WALKS["/walks/slow-pages/%s/" % _folder] = html_answer(apache_page("/walks/slow-pages/" + _folder, [("f.bin", "1 ")]))
TRICKLE_PAGE = apache_page("/walks/trickle", [("one.bin", "10 ")])
TRICKLE_PAUSE = 0.2


def self_linking_page(path):
    return html_answer(apache_page(path, [("a/", "  - "), ("b/", "  - ")]))


def python_style_page(path, count):
    """http.server's page for a folder of `count` files: about 60 bytes an entry."""
    entries = "".join('<li><a href="file-%07d.bin">file-%07d.bin</a></li>\n' % (i, i) for i in range(count))
    return ("<!DOCTYPE HTML>\n<html><head><title>Directory listing for %s</title></head>\n"
            "<body><h1>Directory listing for %s</h1><hr><ul>\n%s</ul><hr></body></html>\n"
            % (path, path, entries)).encode("utf-8")
SLOW_SECONDS = 60


def log_request(head):
    log_line(repr(head))


# struct tcp_info (linux/tcp.h): tcpi_bytes_sent, the data bytes this end has put
# on the wire (retransmissions included, none on loopback), sits at offset 200.
TCP_INFO_BYTES_SENT = 200


def bytes_on_the_wire(sock):
    """What left this socket, or None where the kernel does not tell."""
    try:
        info = sock.getsockopt(socket.IPPROTO_TCP, socket.TCP_INFO, 256)
    except OSError:
        return None
    if len(info) < TCP_INFO_BYTES_SENT + 8:
        return None
    return int.from_bytes(info[TCP_INFO_BYTES_SENT:TCP_INFO_BYTES_SENT + 8],
                          "little")


def decode_b64(text):
    text = urllib.parse.unquote(text).rstrip("=")
    text += "=" * (-len(text) % 4)
    try:
        # validate=True: stray characters are a test bug, not data to drop.
        return base64.b64decode(text.encode("ascii"), altchars=b"-_",
                                validate=True)
    except (binascii.Error, ValueError, UnicodeEncodeError):
        return None


def find_head_end(buf):
    """Offset just past the blank line ending the head, or -1.

    Bare LF line endings are accepted too so a hand-written test request
    is not silently ignored."""
    ends = [i + len(sep) for sep in (b"\r\n\r\n", b"\n\n")
            for i in [buf.find(sep)] if i >= 0]
    return min(ends, default=-1)


def content_length(head):
    for line in head.split(b"\n")[1:]:
        name, sep, value = line.partition(b":")
        if sep and name.strip().lower() == b"content-length":
            try:
                return max(0, int(value.strip()))
            except ValueError:
                return 0
    return 0


class Closed(Exception):
    pass


class Handler(socketserver.BaseRequestHandler):
    def setup(self):
        log_line("CONNECTION OPENED")
        self.sock = self.request
        self.buf = b""
        try:
            self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        except OSError:
            pass
        if self.server.tls is not None:
            # The handshake runs here, on the connection's own thread, so a
            # client that never finishes it holds up nobody else.
            self.sock.settimeout(10)
            try:
                self.sock = self.server.tls.wrap_socket(self.sock, server_side=True)
            except (ssl.SSLError, OSError):
                self.sock = None
                return
            self.sock.settimeout(None)

    def handle(self):
        if self.sock is None:
            return
        try:
            if self.server.silent:
                self.drain_until_closed(None)
            else:
                while self.serve_one():
                    pass
        except (Closed, OSError):
            # Clients routinely abort right after the response head.
            pass

    def finish(self):
        # Closed here rather than by the server afterwards, so the line follows the close.
        for sock in (self.sock, self.request):
            try:
                if sock is not None:
                    sock.close()
            except OSError:
                pass
        log_line("CONNECTION CLOSED")

    def recv_more(self):
        data = self.sock.recv(CHUNK)
        if not data:
            raise Closed()
        self.buf += data

    def read_head(self):
        while True:
            end = find_head_end(self.buf)
            if end >= 0:
                head, self.buf = self.buf[:end], self.buf[end:]
                return head
            if len(self.buf) > MAX_HEAD:
                raise Closed()
            self.recv_more()

    def skip_body(self, n):
        # Keeps the next request on a keep-alive connection aligned.
        while len(self.buf) < n:
            n -= len(self.buf)
            self.buf = b""
            self.recv_more()
        self.buf = self.buf[n:]

    def drain_until_closed(self, seconds):
        deadline = None if seconds is None else time.monotonic() + seconds
        while True:
            if deadline is not None:
                left = deadline - time.monotonic()
                if left <= 0:
                    return
                self.sock.settimeout(left)
            try:
                if not self.sock.recv(CHUNK):
                    return
            except socket.timeout:
                return

    def serve_one(self):
        """Answer one request; False when the connection must end."""
        head = self.read_head()
        log_request(head)
        self.skip_body(content_length(head))

        request_line = head.split(b"\n", 1)[0].rstrip(b"\r")
        parts = request_line.split(b" ")
        method = parts[0].upper() if parts else b""
        target = parts[1].decode("latin-1") if len(parts) > 1 else ""
        is_head = method == b"HEAD"

        split = urllib.parse.urlsplit(target)
        path = split.path
        query = urllib.parse.parse_qs(split.query)

        if path.startswith("/raw/"):
            data = decode_b64(path[len("/raw/"):].partition("/")[0])
            if data is not None:
                self.sock.sendall(data)
                if query.get("close", [""])[0] == "1":
                    self.close_gracefully()
                else:
                    self.drain_until_closed(RAW_HOLD_SECONDS)
                return False

        elif path.startswith("/ranged/"):
            plain, _, ranged = path[len("/ranged/"):].partition("/")
            asks_range = any(line.lower().startswith(b"range:") for line in head.split(b"\n")[1:])
            if asks_range and ranged == "endless":
                self.send_endless_head(0)
                return False
            data = decode_b64(ranged if asks_range else plain)
            if data is not None:
                self.sock.sendall(data)
                self.close_gracefully()
                return False

        elif path.startswith("/method/"):
            for_head, _, for_others = path[len("/method/"):].partition("/")
            data = decode_b64(for_head if is_head else for_others)
            if data is not None:
                self.sock.sendall(data)
                self.close_gracefully()
                return False

        elif path.startswith("/busy/"):
            count, _, answer = path[len("/busy/"):].partition("/")
            data = decode_b64(answer)
            if data is not None and count.isdigit():
                with self.server.busy_lock:
                    asked = self.server.busy_asked.get(target, 0) + 1
                    self.server.busy_asked[target] = asked
                if asked <= int(count):
                    self.sock.sendall(data)
                    self.close_gracefully()
                    return False
                self.sock.sendall(BUSY_DONE_HEAD if is_head else BUSY_DONE_HEAD + bytes(4242))
                return True

        elif path == "/endless-head":
            self.send_endless_head(float(query.get("pause", ["0"])[0]))
            return False

        elif path == "/loop":
            self.sock.sendall(LOOP_RESPONSE)
            return True

        elif FILE_PATH.fullmatch(path):
            size = int(path[len("/file/"):])
            filler = min(int(query.get("head", ["0"])[0] or 0), MAX_FILLER_HEAD)
            time.sleep(min(float(query.get("delay", ["0"])[0] or 0), MAX_DELAY_SECONDS))
            head = (b"HTTP/1.1 200 OK\r\n"
                    b"Content-Type: application/octet-stream\r\n" +
                    FILLER_LINE * (filler // len(FILLER_LINE)) +
                    b"Content-Length: %d\r\n\r\n" % size)
            before = bytes_on_the_wire(self.sock)
            self.sock.sendall(head)
            if not is_head:
                try:
                    self.send_zeros(size)
                finally:
                    self.log_body_sent(path, before, len(head))
            return True

        elif path.startswith("/walks/"):
            return self.serve_walk(path, is_head)

        elif path in FOLDER_TREE or path in SLOW_FILES:
            if path in SLOW_FILES:
                time.sleep(SLOW_SECONDS)
                return False
            head, body = FOLDER_TREE[path]
            self.sock.sendall(head)
            if not is_head and body is not None:
                self.sock.sendall(body)
            elif not is_head:
                before = bytes_on_the_wire(self.sock)
                try:
                    self.send_zeros(content_length(head))
                finally:
                    self.log_body_sent(path, before, len(head))
            return True

        elif path.startswith("/redirect/"):
            location = decode_b64(path[len("/redirect/"):].partition("/")[0])
            if location is not None:
                self.sock.sendall(b"HTTP/1.1 302 Found\r\nLocation: " +
                                  location +
                                  b"\r\nContent-Length: 0\r\n\r\n")
                return True

        self.sock.sendall(NOT_FOUND_HEAD + (b"" if is_head else NOT_FOUND_BODY))
        return True

    def serve_walk(self, path, is_head):
        """The /walks/ routes; False when the connection must end."""
        big = re.fullmatch(r"/walks/(big|big-unsized)/([0-9]+)/", path)
        sized = re.fullmatch(r"/walks/big-sized/([0-9]+)/", path)
        if path in WALKS:
            head, body = WALKS[path]
            if re.fullmatch(r"/walks/slow-pages/[0-9]/", path):
                time.sleep(SLOW_PAGE_SECONDS)
        elif path.startswith("/walks/self/") and path.endswith("/"):
            head, body = self_linking_page(path)
        elif big:
            body = python_style_page(path, min(int(big.group(2)), 1000000))
            if big.group(1) == "big":
                head = html_answer(body)[0]
            else:
                head = b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n"
            self.sock.sendall(head)
            if not is_head:
                self.sock.sendall(body)
            return big.group(1) == "big"
        elif sized:
            count = min(int(sized.group(1)), 1000000)
            head, body = html_answer(apache_page(path, (("f%d.bin" % i, "1 ") for i in range(count))))
        elif path == "/walks/trickle/":
            self.sock.sendall(html_answer(TRICKLE_PAGE)[0])
            for byte in TRICKLE_PAGE if not is_head else b"":
                self.sock.sendall(bytes([byte]))
                time.sleep(TRICKLE_PAUSE)
            return True
        else:
            self.sock.sendall(NOT_FOUND_HEAD + (b"" if is_head else NOT_FOUND_BODY))
            return True
        self.sock.sendall(head + (b"" if is_head else (body or b"")))
        if not is_head and body is None:
            self.send_zeros(content_length(head))
        return True

    def send_zeros(self, size):
        # Written as fast as the client's window lets it: a large file is a body
        # that, unread, ends only when the client goes.
        left = size
        while left > 0:
            n = min(left, CHUNK)
            self.sock.sendall(ZEROS[:n])
            left -= n

    def log_body_sent(self, path, before, head_bytes):
        after = bytes_on_the_wire(self.sock)
        if before is None or after is None:
            return
        log_line("BODY SENT %s %d" % (path, max(0, after - before - head_bytes)))

    def send_endless_head(self, pause):
        deadline = time.monotonic() + ENDLESS_SECONDS
        self.sock.sendall(b"HTTP/1.1 200 OK\r\n")
        while time.monotonic() < deadline:
            if pause > 0:
                for byte in FILLER_LINE:
                    self.sock.sendall(bytes([byte]))
                    time.sleep(pause)
            else:
                self.sock.sendall(FILLER_LINE * 256)

    def close_gracefully(self):
        # A plain close() with unread request bytes pending turns into a
        # RST, which can make the client drop the response it has not read.
        try:
            self.sock.shutdown(socket.SHUT_WR)
        except OSError:
            return
        self.drain_until_closed(2)


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True
    # Benchmarks open many connections at once.
    request_queue_size = 256



def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--log")
    parser.add_argument("--lifetime", type=float, default=300)
    parser.add_argument("--mode", choices=("http", "silent"), default="http")
    parser.add_argument("--tls", metavar="PEM")
    parser.add_argument("--bind", default="127.0.0.1")
    args = parser.parse_args()
    if not args.bind.startswith("127."):
        parser.error("--bind takes a loopback address only")

    open_log(args.log)

    server = Server((args.bind, 0), Handler)
    server.silent = args.mode == "silent"
    server.busy_lock = threading.Lock()
    server.busy_asked = {}
    server.tls = None
    if args.tls:
        server.tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        server.tls.load_cert_chain(args.tls)

    end_with_the_tests(args.lifetime)

    announce_port(server.server_address[1])
    server.serve_forever(poll_interval=0.2)


if __name__ == "__main__":
    main()
