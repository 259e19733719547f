#!/usr/bin/env bash
# Installs what is missing, builds Quorvane and opens its window on ADDRESS (optional).
#   bash scripts/run.sh [ADDRESS]
# The build is the whole program as installed (manual pages included), so the README's
# install commands work after it; its progress shows as it goes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
echo "== configuring build/release" >&2
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_TESTS=OFF >/dev/null
echo "== building build/release (the first build takes a few minutes)" >&2
cmake --build build/release
exec build/release/src/quorvane "$@"
