#!/usr/bin/python3
"""nginx for tests: HTTPS with HTTP/2 on 127.0.0.1, serving files of given sizes.

With --autoindex it speaks plain HTTP/1.1 instead and lists folders as nginx's default
index pages do: /exact/ with exact byte sizes, /rounded/ with rounded ones ("2.9M"), both
over the same files; /status is nginx's stub_status (its request count).

With --answers it speaks plain HTTP/1.1 and serves the answers a size query must read
rightly (ANSWER_FILES below):
  /private/file.bin       behind a login (auth_basic): user "me", password "secret"
  /members/file.bin       a 302 to /login.html (a page) unless the cookie session=letmein
  /compressed/notes.txt   always sent gzip-compressed (gzip_static always)
  /disposition/plain.bin  Content-Disposition with filename="annual report.pdf"
  /disposition/star.bin   the same with filename*=UTF-8'' (Cyrillic) beside filename=

Prints "PORT <n>" once nginx accepts connections, then serves until its stdin closes,
SIGTERM/SIGINT or --lifetime seconds. Every request is logged to --log as
"<connection serial> <protocol> <method> <uri>", so a test can tell which requests
shared a connection.

  nginx_server.py --work FOLDER --log FILE [--autoindex | --answers] [--file NAME=SIZE ...] [--folder NAME ...]

FOLDER is an empty folder the caller owns, for nginx's configuration and files (sparse);
a NAME may hold "/", and its folders are made; --folder makes an empty one.
The certificate is tls_test_cert.pem beside this script, as the other TLS test servers use.
"""

import argparse
import ctypes
import gzip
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


ANSWER_FILES = {
    "private/file.bin": 123456,
    "members/file.bin": 234567,
    "disposition/plain.bin": 1000,
    "disposition/star.bin": 2000,
}
LOGIN_PAGE = b"""<!DOCTYPE html>
<html><head><title>Sign in</title></head>
<body><form method="post" action="/login"><input name="user"><input name="password" type="password">
<button>Sign in</button></form></body></html>
"""
NOTES = b"Quorvane test notes: the same line again and again.\n" * 200


def answer_locations(work):
    return f"""listen 127.0.0.1:{{port}};
    root {work}/www;
    types {{ text/html html; text/plain txt; application/octet-stream bin; }}
    location /private/ {{ auth_basic "Quorvane tests"; auth_basic_user_file {work}/htpasswd; }}
    location /members/ {{ if ($cookie_session != "letmein") {{ return 302 /login.html; }} }}
    location /compressed/ {{ gzip_static always; }}
    location = /disposition/plain.bin {{ add_header Content-Disposition 'attachment; filename="annual report.pdf"'; }}
    location = /disposition/star.bin {{
      add_header Content-Disposition "attachment; filename=\\"fallback.pdf\\"; filename*=UTF-8''%D0%BE%D1%82%D1%87%D1%91%D1%82.pdf";
    }}"""


def write_answer_files(work):
    www = os.path.join(work, "www")
    for name, size in ANSWER_FILES.items():
        os.makedirs(os.path.dirname(os.path.join(www, name)), exist_ok=True)
        with open(os.path.join(www, name), "wb") as file:
            file.truncate(size)
    with open(os.path.join(www, "login.html"), "wb") as file:
        file.write(LOGIN_PAGE)
    os.makedirs(os.path.join(www, "compressed"), exist_ok=True)
    with open(os.path.join(www, "compressed", "notes.txt.gz"), "wb") as file:
        file.write(gzip.compress(NOTES))
    # nginx reads a plain password when the scheme says so.
    with open(os.path.join(work, "htpasswd"), "w") as file:
        file.write("me:{PLAIN}secret\n")


def listener(work, port, autoindex, answers=False):
    if answers:
        return answer_locations(work).replace("{port}", str(port))
    if not autoindex:
        return f"""listen 127.0.0.1:{port} ssl http2;
    ssl_certificate {CERT};
    ssl_certificate_key {CERT};
    root {work}/www;"""
    return f"""listen 127.0.0.1:{port};
    location /exact/ {{ alias {work}/www/; autoindex on; autoindex_exact_size on; }}
    location /rounded/ {{ alias {work}/www/; autoindex on; autoindex_exact_size off; }}
    location = /status {{ stub_status; }}"""


def write_config(work, port, log, autoindex, answers):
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
    {listener(work, port, autoindex, answers)}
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
    parser.add_argument("--answers", action="store_true")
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
    if args.answers:
        write_answer_files(args.work)
    port = free_port()
    conf = write_config(args.work, port, args.log, args.autoindex, args.answers)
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
