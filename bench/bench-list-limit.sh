#!/usr/bin/env bash
# Lists at the network's limit: quorvane-size --input against curl --parallel at the same
# number of connections, with wall time, CPU time and the connections the server accepted;
# plain HTTP, HTTPS with HTTP/2, a far server (a relay adding 50 ms per round trip) and the
# peak memory of a list of 100 000.
#
# Usage: bench/bench-list-limit.sh QUORVANE_SIZE [plain|https|far|far-connect|memory ...]
# Environment: RUNS (default 5), PLAIN_COUNT (2000), HTTPS_COUNT (300), FAR_COUNT (200),
# BIG_COUNT (100000).
set -euo pipefail
[[ $# -ge 1 ]] || { echo "usage: $0 QUORVANE_SIZE [plain|https|far|far-connect|memory ...]" >&2; exit 2; }
bash "$(dirname "$0")/../scripts/install-deps.sh" nginx time
exec /usr/bin/python3 "$(dirname "$0")/list_limit_bench.py" "$@"
