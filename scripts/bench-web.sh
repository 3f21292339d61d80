#!/usr/bin/env bash
# Prints what a stage frame costs in the browser against the native game (scripts/bench-web.py).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
native=${VQ_NATIVE_BUILD:-$root/build}
[ -f "$native/build.ninja" ] && ninja -C "$native" -j"${VQ_WEB_JOBS:-2}" quellvarinostrade demo_content
"$root/scripts/build-web.sh"
ninja -C "$native" -j"${VQ_WEB_JOBS:-2}" quellvarinostrade demo_content
python3 "$root/scripts/bench-web.py" "${VQ_WEB_BUILD:-$root/build-web}/web" "$native/game/quellvarinostrade" \
  "$native/game/data.dat"
