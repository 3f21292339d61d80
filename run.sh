#!/usr/bin/env bash
# Installs what is missing, builds the game and the content checker (vqlint) in Release,
# assembles the demo content and starts the game from build-release/play/. Extra arguments
# go to the game (./run.sh --help lists them).
# A second run with nothing changed only compares file times: configure, compiling and packing are skipped.
set -euo pipefail
here=$(pwd)
cd "$(dirname "$0")"
root=$(pwd)

./scripts/install-deps.sh

build=build-release
log="$build/build.log"
mkdir -p "$build"
jobs=$(nproc 2>/dev/null || echo 2)

# The build's own output goes to a log; it is shown only when something fails.
step() {
  if ! "$@" >>"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "run.sh: the build failed; the whole output is in $root/$log" >&2
    exit 1
  fi
}
: >"$log"
# Configured once; later builds re-run configure by themselves when a CMake file changed.
if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "Configuring and building the game (the first time takes a few minutes) ..." >&2
  # Ninja checks an unchanged build in a fraction of the time make needs.
  generator=()
  command -v ninja >/dev/null && generator=(-G Ninja)
  step cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DVQ_TESTS=OFF -DVQ_BENCH=OFF
fi
# Nothing newer than the last good build (sources, content, build files, this script): the
# build is up to date and ninja is not even asked, so a second start takes no time.
stamp="$build/run.stamp"
if [ ! -f "$stamp" ] || [ -n "$(find src tools demo cmake CMakeLists.txt run.sh scripts/install-deps.sh \
     -newer "$stamp" -print -quit 2>/dev/null)" ]; then
  touch "$stamp.new"  # taken before building: a file edited during the build counts as newer
  step cmake --build "$build" -j"$jobs" --target quellvarinostrade vqlint demo_content
  mv "$stamp.new" "$stamp"
fi

game="$build/game"
# Play from the archive: a folder without the plain data/ so every content path goes
# through data.dat. config.ini, data/savedata.dat and screenshots are written there.
play="$build/play"
mkdir -p "$play/data"
cp -u "$game/quellvarinostrade" "$play/"
cp -u "$game/data.dat" "$game/vqarc" "$play/"

case " $* " in
  *" --help "* | *" -h "*) ;;
  *)
    echo "The game lives in $root/$play (config.ini, data/savedata.dat and screenshots are written there)." >&2
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ]; then
      echo "No display found: running off-screen. Stop it with Ctrl+C, or give --frames N to end after N frames." >&2
      export SDL_VIDEODRIVER=offscreen
    fi
    ;;
esac
# The game takes relative paths of its options from the folder ./run.sh was started in.
cd "$here"
exec "$root/$play/quellvarinostrade" "$@"
