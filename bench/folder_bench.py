#!/usr/bin/python3
"""A folder's size: quorvane-size -r against lftp's du -sb and rclone's size, same run.

The tree: 481 files in 26 folders (25 below the top, one of them empty), names with blanks
and Cyrillic, sizes from a few bytes to a 5 GB sparse file, so that nginx's rounded page
rounds most of them. Served by
  nginx   /exact/ (autoindex_exact_size on) and /rounded/ (off), plain HTTP, near and through
          delay_relay.py (25 ms each way: a 50 ms round trip)
  vsftpd  anonymous, read-only, the tree by its absolute path (near only: a relay would
          carry the control connection but not the data connections)
Each client is asked RUNS times (default 3), alternating:
  lftp           lftp -c 'open URL; du -sb .'    (its file count from lftp's find, once)
  rclone         rclone size --json --http-url URL :http:    (FTP: the :ftp: backend)
  quorvane-size  quorvane-size --json -r URL   (and on the web, with --parallel-host 16 as well:
                 as many connections to the server as --parallel's default)
For each: the bytes and files it found, the requests the server read (nginx's stub_status
counters before and after, less the reading's own; vsftpd: the FTP commands in its protocol
log) and the wall time: medians (min-max).

Usage: folder_bench.py QUORVANE_SIZE
Needs nginx with stub_status, vsftpd, lftp and rclone (bench-folder.sh installs them).
"""

import json
import os
import random
import re
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.request

from bench_support import free_port, start_nginx

HERE = os.path.dirname(os.path.abspath(__file__))
RELAY = os.path.join(HERE, "delay_relay.py")
TIMEOUT = 600


def make_tree(root):
    """481 files in 26 folders; returns (bytes, files)."""
    chance = random.Random(30)
    folders = [""] + [f"folder {i:02d}" for i in range(20)] + \
        [f"папка {i}" for i in range(4)] + ["empty"]
    total, count = 0, 0
    for index, folder in enumerate(folders):
        path = os.path.join(root, folder)
        os.makedirs(path, exist_ok=True)
        if folder == "empty":
            continue
        files = 25 if folder == "" else 19
        for k in range(files):
            name = f"file {k:02d}.bin" if k % 3 else f"файл {k:02d}.dat"
            size = chance.choice([chance.randint(1, 999), chance.randint(1000, 999_999),
                                  chance.randint(1_000_000, 99_999_999)])
            if index == 0 and k == 0:
                size = 5_000_000_000
            with open(os.path.join(path, name), "wb") as out:
                out.truncate(size)
            total += size
            count += 1
    return total, count


def nginx_requests(status_port):
    with urllib.request.urlopen(f"http://127.0.0.1:{status_port}/", timeout=10) as answer:
        text = answer.read().decode()
    return int(re.search(r"\n\s*\d+ \d+ (\d+)", text).group(1))


def start_vsftpd(work):
    """The tests' vsftpd (one configuration for both), logging the FTP commands it is sent."""
    log = os.path.join(work, "vsftpd.log")
    config = os.path.join(work, "vsftpd")
    os.mkdir(config)
    server = os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "tests", "support", "vsftpd_server.py")
    # It ends when its standard input closes, as with the tests.
    vsftpd = subprocess.Popen(["/usr/bin/python3", server, "--root", "/", "--work", config, "--log", log,
                               "--lifetime", "86400"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    line = vsftpd.stdout.readline()
    if not line.startswith("PORT "):
        sys.exit("vsftpd did not start")
    return vsftpd, int(line.split()[1]), log


def ftp_commands(log):
    try:
        with open(log, errors="replace") as file:
            return sum(1 for line in file if "FTP command:" in line)
    except FileNotFoundError:
        return 0


def lftp_files(url):
    listing = subprocess.run(["lftp", "-c", f"open '{url}'; find ."], capture_output=True, text=True,
                             timeout=TIMEOUT).stdout
    return sum(1 for line in listing.splitlines() if line and not line.endswith("/"))


def run(argv, env):
    start = time.perf_counter()
    done = subprocess.run(argv, capture_output=True, text=True, env=env, timeout=TIMEOUT)
    return time.perf_counter() - start, done


def lftp(url, env):
    took, done = run(["lftp", "-c", f"open '{url}'; du -sb ."], env)
    return took, int(done.stdout.split()[0]) if done.stdout.strip() else None, None


def rclone(remote_args, env):
    took, done = run(["rclone", "size", "--json"] + remote_args, env)
    try:
        answer = json.loads(done.stdout)
        return took, answer["bytes"], answer["count"]
    except (ValueError, KeyError):
        return took, None, None


def quorvane(tool, url, env, *options):
    took, done = run([tool, "--json", "-r", *options, url], env)
    try:
        answer = json.loads(done.stdout)
        return took, answer["size"], answer["files"]
    except (ValueError, KeyError):
        return took, None, None


def summary(values, scale=1.0, digits=0):
    return (f"{statistics.median(values) * scale:.{digits}f} "
            f"({min(values) * scale:.{digits}f}-{max(values) * scale:.{digits}f})")


def measure(title, clients, counter, runs, expected):
    print(f"== {title} ({runs} runs each, alternating); the tree: {expected[0]} bytes, {expected[1]} files",
          flush=True)
    results = {name: [] for name in clients}
    for _ in range(runs):
        for name, ask in clients.items():
            before = counter()
            took, size, files = ask()
            results[name].append((took, size, files, counter() - before))
    print(f"  {'':20}{'bytes':>14}{'files':>7}{'requests':>16}{'wall ms':>24}")
    for name, rows in results.items():
        sizes = {row[1] for row in rows}
        files = {row[2] for row in rows}
        size_text = str(sizes.pop()) if len(sizes) == 1 else "varies"
        file_text = str(files.pop()) if len(files) == 1 else "varies"
        print(f"  {name:20}{size_text:>14}{file_text:>7}{summary([r[3] for r in rows]):>16}"
              f"{summary([r[0] for r in rows], 1000):>24}", flush=True)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    tool = os.path.abspath(sys.argv[1])
    runs = int(os.environ.get("RUNS", "3"))
    work = tempfile.mkdtemp()
    # nginx's workers and vsftpd may run as another user: the tree must be theirs to read.
    os.chmod(work, 0o755)
    tree = os.path.join(work, "tree")
    expected = make_tree(tree)
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(work, "config"), HOME=work,
               RCLONE_CONFIG=os.path.join(work, "rclone.conf"))
    os.makedirs(env["XDG_CONFIG_HOME"])
    status_port, index_port = free_port(), free_port()
    servers = f"""  server {{ listen 127.0.0.1:{index_port};
    location /exact/ {{ alias {tree}/; autoindex on; autoindex_exact_size on; }}
    location /rounded/ {{ alias {tree}/; autoindex on; autoindex_exact_size off; }} }}
  server {{ listen 127.0.0.1:{status_port}; location / {{ stub_status; }} }}
"""
    nginx, _ = start_nginx(os.path.join(work, "nginx"), files={}, servers=servers)
    relay = subprocess.Popen(["/usr/bin/python3", RELAY, str(index_port), "0.025"],
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    vsftpd, ftp_port, ftp_log = start_vsftpd(work)
    try:
        relay_port = int(relay.stdout.readline().split()[1])
        web = lambda: nginx_requests(status_port) - 1
        for style in ("exact", "rounded"):
            for where, port in (("near", index_port), ("through the relay", relay_port)):
                url = f"http://127.0.0.1:{port}/{style}/"
                print(f"lftp counts {lftp_files(url)} files at {url}", flush=True)
                measure(f"nginx, {style} sizes, {where}", {
                    "lftp": lambda url=url: lftp(url, env),
                    "rclone": lambda url=url: rclone(["--http-url", url, ":http:"], env),
                    "quorvane-size": lambda url=url: quorvane(tool, url, env),
                    "  --parallel-host 16": lambda url=url: quorvane(tool, url, env, "--parallel-host", "16"),
                }, web, runs, expected)
        url = f"ftp://127.0.0.1:{ftp_port}{tree}/"
        print(f"lftp counts {lftp_files(url)} files at {url}", flush=True)
        password = subprocess.run(["rclone", "obscure", "anonymous@"], capture_output=True, text=True,
                                  env=env).stdout.strip()
        measure("vsftpd, near", {
            "lftp": lambda: lftp(url, env),
            "rclone": lambda: rclone(["--ftp-host", "127.0.0.1", "--ftp-port", str(ftp_port),
                                      "--ftp-user", "anonymous", "--ftp-pass", password, f":ftp:{tree}"], env),
            "quorvane-size": lambda: quorvane(tool, url, env),
        }, lambda: ftp_commands(ftp_log), runs, expected)
    finally:
        relay.stdin.close()
        relay.wait(timeout=10)
        vsftpd.terminate()
        nginx.terminate()
        nginx.wait(timeout=10)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
