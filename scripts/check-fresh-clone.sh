#!/usr/bin/env bash
# A newcomer's first commands, from a fresh clone of what is committed: the README's run
# command shows the build as it goes, and both of the README's install ways work after it.
# Without a display the window cannot open, so the program says so and ends once built.
#   bash scripts/check-fresh-clone.sh
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "fresh clone: $*" >&2
  tail -n 40 "$work/run.log" >&2 || true
  exit 1
}

git clone -q "$source" "$work/quorvane"
cd "$work/quorvane"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM bash scripts/run.sh >"$work/run.log" 2>&1 || status=$?
grep -Eq '^\[[0-9]+/[0-9]+\] ' "$work/run.log" || fail "the run command showed no build progress"
grep -q 'quorvane: no display to open a window on' "$work/run.log" || fail "the program did not start after the build"
[ "$status" -eq 1 ] || fail "the program ended with $status, not 1, without a display"

DESTDIR="$work/root" cmake --install build/release >/dev/null || fail "cmake --install failed"
for file in bin/quorvane bin/quorvane-size libexec/quorvane/quorvane share/man/man1/quorvane.1.gz \
            share/man/man1/quorvane-size.1.gz; do
  [ -e "$work/root/usr/local/$file" ] || fail "cmake --install left out $file"
done
cpack --config build/release/CPackConfig.cmake -B "$work/package" >/dev/null || fail "cpack failed"
ls "$work/package"/quorvane_*.deb >/dev/null || fail "cpack made no package"
echo "fresh clone: run, cmake --install and cpack work"
