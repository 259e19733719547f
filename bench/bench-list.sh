#!/usr/bin/env bash
# A list of addresses: quorvane-size --input against curl --parallel (and a shell loop of
# single queries), on a slow test server and on nginx, in the same run.
#
# Usage: bench/bench-list.sh QUORVANE_SIZE
# Environment: RUNS (default 5), COUNT (100), DELAY (0.2 s), PARALLEL (16).
set -euo pipefail
bash "$(dirname "$0")/../scripts/install-deps.sh" nginx
exec /usr/bin/python3 "$(dirname "$0")/list_bench.py" "$@"
