#!/usr/bin/env bash
# A folder's size: quorvane-size -r against lftp's du -sb and rclone's size on the same tree
# of a few hundred files in a few dozen folders, served by nginx's index pages (exact and
# rounded sizes, near and through a relay adding 50 ms per round trip) and by vsftpd:
# bytes, files, requests and wall time.
#
# Usage: bench/bench-folder.sh QUORVANE_SIZE
# Environment: RUNS (default 3).
set -euo pipefail
[[ $# -ge 1 ]] || { echo "usage: $0 QUORVANE_SIZE" >&2; exit 2; }
bash "$(dirname "$0")/../scripts/install-deps.sh" nginx vsftpd lftp rclone
exec /usr/bin/python3 "$(dirname "$0")/folder_bench.py" "$@"
