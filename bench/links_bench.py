#!/usr/bin/python3
"""The links window sizing a copied list, against quorvane-size --input on the same links.

  links_bench.py QUORVANE QUORVANE_SIZE

Runs on the X server in DISPLAY, with the settings in XDG_CONFIG_HOME (AskEveryLink on) and
the probe library in QUORVANE_BENCH_PROBES. nginx serves a sparse 5 GB file behind SERVERS
delay relays (DELAY each way), so the links are on that many far servers; every request nginx
answers is logged. Each run, alternating:
  window: quorvane starts (first paint awaited), another program takes the focus, xclip copies
          COUNT links; the time is from the copy until nginx has answered COUNT requests. Halfway
          through, a second start hands an address over: the time until it ends is how long the
          window took to answer it. The probe's widest UI-thread stall over the whole list is kept.
  terminal: quorvane-size --input with the same links; the time from its start until nginx
          has answered COUNT requests (and it has ended).
Medians (min-max) and the ratio of the medians. Every wait has a bound.
"""

import os
import select
import statistics
import subprocess
import sys
import tempfile
import time

from bench_support import start_nginx
from clipboard_stall import focus_another_program, read_within

HERE = os.path.dirname(os.path.abspath(__file__))
RUNS = int(os.environ.get("RUNS", "3"))
COUNT = int(os.environ.get("COUNT", "10000"))
SERVERS = int(os.environ.get("SERVERS", "8"))
DELAY = os.environ.get("DELAY", "0.025")
DEADLINE = 600


def start_relay(port):
    relay = subprocess.Popen([sys.executable, os.path.join(HERE, "delay_relay.py"), str(port), DELAY],
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    return relay, int(relay.stdout.readline().split()[1])


def lines_in(path):
    try:
        with open(path, "rb") as file:
            return file.read().count(b"\n")
    except FileNotFoundError:
        return 0


def wait_for_requests(log, before, count):
    deadline = time.monotonic() + DEADLINE
    while lines_in(log) - before < count:
        if time.monotonic() > deadline:
            raise SystemExit(f"nginx got {lines_in(log) - before} of {count} requests")
        time.sleep(0.005)
    return time.monotonic()


def window_run(quorvane, links_file, log, handoff_address):
    paint_read, paint_write = os.pipe()
    stall_read, stall_write = os.pipe()
    for fd in (paint_write, stall_write):
        os.set_inheritable(fd, True)
    env = dict(os.environ, QUORVANE_FIRST_PAINT_FD=str(paint_write), QUORVANE_UI_STALL_FD=str(stall_write),
               LD_PRELOAD=os.environ["QUORVANE_BENCH_PROBES"])
    window = subprocess.Popen([quorvane], env=env, pass_fds=(paint_write, stall_write),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(paint_write)
    os.close(stall_write)
    read_within(paint_read, "first paint")
    other = focus_another_program()
    os.read(stall_read, 1 << 20)  # what the start cost is not the list's
    before = lines_in(log)
    start = time.monotonic()
    owner = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-i", links_file],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # Halfway, a second start hands an address over to the busy window.
    while lines_in(log) - before < COUNT // 2:
        time.sleep(0.005)
    handed = time.monotonic()
    subprocess.run([quorvane, handoff_address], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=30, env=dict(os.environ))
    handoff = time.monotonic() - handed
    end = wait_for_requests(log, before, COUNT)
    stalls = []
    while select.select([stall_read], [], [], 0)[0]:
        chunk = os.read(stall_read, 1 << 20)
        if not chunk:
            break
        stalls += [int(line) for line in chunk.split()]
    for program in (owner, other, window):
        program.terminate()
        program.wait()
    os.close(stall_read)
    os.close(paint_read)
    return end - start, handoff, max(stalls) / 1000 if stalls else float("nan")


def terminal_run(quorvane_size, input_file, log):
    before = lines_in(log)
    start = time.monotonic()
    run = subprocess.Popen([quorvane_size, "--input", input_file], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
    end = wait_for_requests(log, before, COUNT)
    run.wait(timeout=60)
    return end - start


def summary(values, unit):
    return f"median {statistics.median(values):.3f} {unit} (min {min(values):.3f}, max {max(values):.3f})"


def main():
    quorvane, quorvane_size = sys.argv[1], sys.argv[2]
    folder = tempfile.mkdtemp()
    nginx, port = start_nginx(folder, log_requests=True)
    relays = [start_relay(port) for _ in range(SERVERS)]
    log = os.path.join(folder, "access.log")
    try:
        windows, terminals, handoffs, stalls = [], [], [], []
        for run in range(RUNS):
            links = [f"http://127.0.0.1:{relays[n % SERVERS][1]}/big?run={run}&n={n}" for n in range(COUNT)]
            links_file = os.path.join(folder, f"links-{run}.txt")
            with open(links_file, "w") as out:
                out.write("\n".join(links) + "\n")
            took, handoff, stall = window_run(quorvane, links_file, log,
                                              f"http://127.0.0.1:{port}/big?handoff={run}")
            windows.append(took)
            handoffs.append(handoff * 1000)
            stalls.append(stall)
            terminals.append(terminal_run(quorvane_size, links_file, log))
            print(f"run {run + 1}: window {took:.2f} s (hand-off {handoff * 1000:.0f} ms, "
                  f"longest stall {stall:.1f} ms), quorvane-size {terminals[-1]:.2f} s", flush=True)
        print(f"{COUNT} links on {SERVERS} servers {float(DELAY) * 2000:.0f} ms away, {RUNS} runs each:")
        print(f"  links window:          {summary(windows, 's')}")
        print(f"  quorvane-size --input: {summary(terminals, 's')}")
        print(f"  ratio window / quorvane-size: {statistics.median(windows) / statistics.median(terminals):.2f}")
        print(f"  hand-off answered while sizing: {summary(handoffs, 'ms')}")
        print(f"  longest UI-thread stall while sizing: {summary(stalls, 'ms')}")
    finally:
        for relay, _ in relays:
            relay.terminate()
        nginx.terminate()
        nginx.wait()


if __name__ == "__main__":
    main()
