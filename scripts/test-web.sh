#!/usr/bin/env bash
# The browser build's test: builds what is missing (the WebAssembly dependencies, the game, the
# native game it is compared with), then plays the page in headless Chromium from a web server
# on 127.0.0.1 (scripts/test-web.py says what it checks). Exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
native=${VQ_NATIVE_BUILD:-$root/build}
web=${VQ_WEB_BUILD:-$root/build-web}
start=$(date +%s)

# The native game first: the browser build packs its data.dat.
if [ -f "$native/CMakeCache.txt" ]; then
  nice -n 19 cmake --build "$native" -j"${VQ_WEB_JOBS:-2}" --target quellvarinostrade demo_content
fi
"$root/scripts/build-web.sh"
nice -n 19 cmake --build "$native" -j"${VQ_WEB_JOBS:-2}" --target quellvarinostrade demo_content

test_start=$(date +%s)
python3 "$root/scripts/test-web.py" "$web/web" "$native/game/quellvarinostrade" "$native/game/data.dat"
echo "test-web: the checks took $(($(date +%s) - test_start)) s, all with building $(($(date +%s) - start)) s"
