#!/usr/bin/env bash
# Installs what is missing, builds the game in Release, assembles the demo content
# beside the executable (plain data/ and the packed data.dat) and starts the game.
# Extra arguments go to the game (see --help).
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DVQ_TESTS=OFF -DVQ_BENCH=OFF
cmake --build build-release -j"$jobs"

game=build-release/game
# Play from the archive: a folder without the plain data/ so every content path goes
# through data.dat (the save file and config.ini are written beside it).
play=build-release/play
mkdir -p "$play/data"
cp -f "$game/quellvarinostrade" "$play/"
[ -f "$game/data.dat" ] && cp -f "$game/data.dat" "$play/"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ]; then
  echo "No display found: running off-screen (SDL_VIDEODRIVER=offscreen)." >&2
  export SDL_VIDEODRIVER=offscreen
fi
exec "$play/quellvarinostrade" "$@"
