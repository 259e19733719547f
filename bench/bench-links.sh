#!/usr/bin/env bash
# The links window against quorvane-size --input: the same links, the same far servers, in the
# same run; and what the window's UI thread went through meanwhile.
#
# Usage: bench/bench-links.sh PATH_TO_quorvane PATH_TO_quorvane-size
# Environment: RUNS (default 3), COUNT (10000 links), SERVERS (8 relays), DELAY (0.025 s each
# way: a 50 ms round trip).
set -euo pipefail
here=$(dirname "$(realpath -- "$0")")
bash "$here/../scripts/install-deps.sh" nginx
quorvane=$(realpath -- "$1")
quorvane_size=$(realpath -- "$2")
source "$here/../scripts/private-xvfb.sh"
export QUORVANE_BENCH_PROBES=$(dirname "$quorvane")/../bench/libquorvane_bench_probes.so
printf '[Settings]\nLanguageFile=<main>\nAskEveryLink=1\n' > "$XDG_CONFIG_HOME/Marrowby/Quorvane.conf"
/usr/bin/python3 "$here/links_bench.py" "$quorvane" "$quorvane_size"
