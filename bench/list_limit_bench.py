#!/usr/bin/python3
"""Lists at the network's limit: quorvane-size --input against curl --parallel, same run.

At the same number of connections N, these alternate RUNS times (default 5):
  curl           curl -s -I --parallel --parallel-max N -K CONFIG   (the reference; CONFIG
                 holds one url line per address, so no list is too long for a command line)
  quorvane-size  quorvane-size --parallel N [--parallel-host N] --input LIST
                 (--parallel-host only when --help names it)
For each: wall time (posix_spawn to wait4), CPU time (user + system, from wait4's rusage),
connections the server accepted and requests it read (nginx's stub_status counters, read
before and after each run on a port of their own, less the reading's own connection and
request). Medians (min-max) and the ratios of the medians to curl.

Rows:
  plain   PLAIN_COUNT addresses (2 000) on nginx, HTTP/1.1, N=16
  https   HTTPS_COUNT addresses (300) on nginx over TLS with HTTP/2, N=64; the tests'
          certificate (tests/support/tls_test_cert.pem, key included) is nginx's and the
          clients' authority (curl --cacert; quorvane-size --https with CURL_CA_BUNDLE)
  far     FAR_COUNT addresses (200) through delay_relay.py in front of nginx: 25 ms each
          way, a 50 ms round trip; N=16
  far-connect  the same, through a second relay whose new connections also cost the round
          trip a TCP handshake costs on a real link (delay_relay.py's "handshake")
  memory  BIG_COUNT addresses (100 000) on nginx, N=16: peak memory (the child's
          ru_maxrss, through /usr/bin/time) of both, and of quorvane-size asked one address
          (a one-line list, and the address alone)
Every address names the same 5 GB sparse file with its own query string (?n=K), so no
cache of the client's can answer for another.

Usage: list_limit_bench.py QUORVANE_SIZE [ROW ...]
Environment: RUNS (5), PLAIN_COUNT, HTTPS_COUNT, FAR_COUNT, BIG_COUNT. Needs curl, nginx
with HTTP/2 and stub_status, and GNU time (bench-list-limit.sh installs them).
"""

import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import urllib.request

from bench_support import free_port, spawn_and_wait4, start_nginx

HERE = os.path.dirname(os.path.abspath(__file__))
CERT = os.path.normpath(os.path.join(HERE, "..", "tests", "support", "tls_test_cert.pem"))
RELAY = os.path.join(HERE, "delay_relay.py")
GNU_TIME = "/usr/bin/time"


def server_counts(status_port):
    """nginx's accepted connections and requests so far (stub_status)."""
    with urllib.request.urlopen(f"http://127.0.0.1:{status_port}/", timeout=10) as answer:
        text = answer.read().decode()
    accepts, _, requests = map(int, re.search(r"\n\s*(\d+) (\d+) (\d+)", text).groups())
    return accepts, requests


def run_counted(argv, env, status_port, peak_file=None):
    """One run: wall s, CPU s, exit code, connections, requests, peak KiB (or None)."""
    if peak_file:
        argv = [GNU_TIME, "-f", "%M", "-o", peak_file] + argv
    accepts, requests = server_counts(status_port)
    took, status, usage = spawn_and_wait4(argv, env)
    accepts_after, requests_after = server_counts(status_port)
    peak = None
    if peak_file:
        with open(peak_file) as file:
            peak = int(file.read().split()[-1])
    # The second reading's own connection and request are in its counts.
    return (took, usage.ru_utime + usage.ru_stime, status,
            accepts_after - accepts - 1, requests_after - requests - 1, peak)


def summary(values, scale=1.0, digits=1):
    median = statistics.median(values)
    return (f"{median * scale:.{digits}f} ({min(values) * scale:.{digits}f}-"
            f"{max(values) * scale:.{digits}f})"), median


def ratio(value, reference):
    return f"{value / reference:.2f}x" if reference else "-"


def measure(title, commands, runs, status_port, folder, peak=False):
    """Alternates the commands RUNS times; the first is the reference, the second is set
    against it, any further ones are shown beside them."""
    print(f"== {title} ({runs} runs each, alternating)", flush=True)
    results = {name: [] for name in commands}
    peak_file = os.path.join(folder, "peak") if peak else None
    for _ in range(runs):
        for name, (argv, env) in commands.items():
            result = run_counted(argv, env, status_port, peak_file)
            # 1 would mean an address without a size: the figures would not be of this list.
            if result[2] != 0:
                sys.exit(f"{name} ended with status {result[2]}: {' '.join(argv[:8])} ...")
            results[name].append(result)
    columns = [("wall ms", 0, 1000, 1), ("cpu ms", 1, 1000, 1), ("connections", 3, 1, 0),
               ("requests", 4, 1, 0)] + ([("peak KiB", 5, 1, 0)] if peak else [])
    reference, medians_by_name = None, {}
    print("  " + f"{'':24}" + "".join(f"  {label:>28}" for label, *_ in columns))
    for name, rows in results.items():
        cells, medians = [], []
        for label, index, scale, digits in columns:
            text, median = summary([row[index] for row in rows], scale, digits)
            medians.append(median)
            compared = reference is not None and len(medians_by_name) == 1
            cells.append(text + (f" {ratio(median, reference[len(cells)])}" if compared else ""))
        reference = reference or medians
        medians_by_name[name] = medians
        print("  " + f"{name:24}" + "".join(f"  {cell:>28}" for cell in cells), flush=True)
    return medians_by_name


def write_lists(folder, name, addresses):
    listing = os.path.join(folder, name + ".list")
    with open(listing, "w") as out:
        out.write("\n".join(addresses) + "\n")
    config = os.path.join(folder, name + ".curl")
    with open(config, "w") as out:
        out.writelines(f'url = "{address}"\n' for address in addresses)
    return listing, config


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    size_tool = os.path.abspath(sys.argv[1])
    rows = sys.argv[2:] or ["plain", "https", "far", "far-connect", "memory"]
    runs = int(os.environ.get("RUNS", "5"))
    counts = {"plain": int(os.environ.get("PLAIN_COUNT", "2000")),
              "https": int(os.environ.get("HTTPS_COUNT", "300")),
              "far": int(os.environ.get("FAR_COUNT", "200")),
              "far-connect": int(os.environ.get("FAR_COUNT", "200")),
              "memory": int(os.environ.get("BIG_COUNT", "100000"))}
    parallel = {"plain": 16, "https": 64, "far": 16, "far-connect": 16, "memory": 16}
    if not set(rows) <= set(counts):
        sys.exit(f"rows: {' '.join(counts)}")
    curl = shutil.which("curl")
    help_text = subprocess.run([size_tool, "--help"], capture_output=True, text=True, timeout=10).stdout
    knows_per_host = "--parallel-host" in help_text

    folder = tempfile.mkdtemp()
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(folder, "config"))
    os.makedirs(env["XDG_CONFIG_HOME"])
    tls_port, status_port = free_port(), free_port()
    servers = f"""  server {{ listen 127.0.0.1:{tls_port} ssl http2; root {folder}/www;
           ssl_certificate {CERT}; ssl_certificate_key {CERT}; }}
  server {{ listen 127.0.0.1:{status_port}; location / {{ stub_status; }} }}
"""
    nginx, plain_port = start_nginx(folder, servers=servers)
    relays = [subprocess.Popen(["/usr/bin/python3", RELAY, str(plain_port), "0.025"] + extra,
                               stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
              for extra in ([], ["handshake"])]
    try:
        # Each relay prints its port once it listens (or ends, and the read ends with it).
        relay_port, handshake_port = (int(relay.stdout.readline().split()[1]) for relay in relays)
        bases = {"plain": f"http://127.0.0.1:{plain_port}", "https": f"https://127.0.0.1:{tls_port}",
                 "far": f"http://127.0.0.1:{relay_port}", "far-connect": f"http://127.0.0.1:{handshake_port}",
                 "memory": f"http://127.0.0.1:{plain_port}"}
        titles = {"plain": "{count} addresses on nginx, plain HTTP, N={n}",
                  "https": "{count} addresses on nginx, HTTPS with HTTP/2, N={n}",
                  "far": "{count} addresses through a relay adding 50 ms per round trip, N={n}",
                  "far-connect": "{count} addresses through a relay adding 50 ms per round trip"
                                 " and one round trip per new connection, N={n}",
                  "memory": "{count} addresses on nginx, plain HTTP, N={n}: peak memory"}
        print(f"quorvane-size: {size_tool}"
              f" ({'with' if knows_per_host else 'without'} --parallel-host); {curl}", flush=True)
        for row in rows:
            n = str(parallel[row])
            addresses = [f"{bases[row]}/big?n={k}" for k in range(counts[row])]
            listing, config = write_lists(folder, row, addresses)
            size_argv = [size_tool, "--parallel", n] + (["--parallel-host", n] if knows_per_host else [])
            curl_argv = [curl, "-s", "-I", "--parallel", "--parallel-max", n]
            row_env = env
            if row == "https":
                size_argv.append("--https")
                curl_argv += ["--cacert", CERT]
                row_env = dict(env, CURL_CA_BUNDLE=CERT)
            commands = {"curl": (curl_argv + ["-K", config], row_env),
                        "quorvane-size": (size_argv + ["--input", listing], row_env)}
            if row == "memory":
                one_listing, _ = write_lists(folder, "one", addresses[:1])
                commands["quorvane-size, 1 in list"] = (size_argv + ["--input", one_listing], row_env)
                commands["quorvane-size, 1 address"] = ([size_tool, addresses[0]], row_env)
            medians = measure(titles[row].format(count=f"{counts[row]:,}".replace(",", " "), n=n),
                              commands, runs, status_port, folder, peak=(row == "memory"))
            if row == "memory":
                whole = medians["quorvane-size"][-1]
                for name in ("quorvane-size, 1 in list", "quorvane-size, 1 address"):
                    print(f"  peak of the whole list / {name.split(', ')[1]}: "
                          f"{whole / medians[name][-1]:.2f}x")
    finally:
        for relay in relays:
            relay.stdin.close()
            relay.wait(timeout=10)
        nginx.terminate()
        nginx.wait(timeout=10)
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
