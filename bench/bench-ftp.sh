#!/usr/bin/env bash
# One FTP size query: quorvane-size against curl -sI on the same address, served by vsftpd
# on 127.0.0.1 (a 1 MiB and a 5 GB sparse file), timed from spawn to exit, alternating run
# after run; medians, min–max and the ratios of the medians to curl -sI.
#
# Usage: bench/bench-ftp.sh QUORVANE_SIZE [QUORVANE_SIZE ...]   (e.g. the new build, then an old one)
# Environment: RUNS (default 20), SIZES (default "1048576 5000000000"). Needs vsftpd
# (bench-floor.sh installs it).
set -euo pipefail
[[ $# -ge 1 ]] || { echo "usage: $0 QUORVANE_SIZE [QUORVANE_SIZE ...]" >&2; exit 2; }
here=$(dirname "$(realpath -- "$0")")
work=$(mktemp -d)
cleanup() {
  exec 3>&- 2>/dev/null || true  # the server ends when its standard input closes
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME="$work/config"  # quorvane-size reads no settings of the user's
mkdir -p "$work/files" "$work/vsftpd" "$XDG_CONFIG_HOME"
sizes=(${SIZES:-1048576 5000000000})
for size in "${sizes[@]}"; do truncate -s "$size" "$work/files/$size"; done

# The tests' vsftpd, with their one configuration: run as the launching user it cannot
# chroot, so its "/" is the machine's and the addresses name the files by their absolute
# paths. Read-only, loopback only.
exec 3> >(exec /usr/bin/python3 "$here/../tests/support/vsftpd_server.py" --root / --work "$work/vsftpd" \
            >"$work/port")
for _ in $(seq 100); do grep -q '^PORT ' "$work/port" 2>/dev/null && break; sleep 0.1; done
port=$(awk '/^PORT /{print $2}' "$work/port")
[[ -n $port ]] || { echo "vsftpd did not start" >&2; exit 1; }

for size in "${sizes[@]}"; do
  address=ftp://127.0.0.1:$port$work/files/$size
  programs=("curl -sI=$(command -v curl) -sI $address")
  for tool in "$@"; do programs+=("$tool=$(realpath -- "$tool") $address"); done
  echo "== FTP, file of $size bytes (vsftpd)"
  /usr/bin/python3 "$here/launch_timer.py" exit "${RUNS:-20}" "${programs[@]}"
done
