#!/usr/bin/env bash
# libFuzzer runs of every reader that takes outside input: definition files and their
# consumers, archives (in memory and opened from a file), the save file, config.ini,
# pictures, WAV/Ogg sounds, models (through our loader), input replays, scenario scripts,
# maps (loaded and updated over the demo definitions) and movie opening.
#
#   ./scripts/run-fuzzers.sh                 # every target briefly (VQ_FUZZ_SECONDS, default 20 s each: about 3.5 minutes)
#   VQ_FUZZ_SECONDS=3600 ./scripts/run-fuzzers.sh model audio   # chosen targets for longer
#   VQ_FUZZ_RUNS=3000 ./scripts/run-fuzzers.sh                  # reproducible: what ./test.sh runs
#
# Needs clang; builds in build-fuzz/ (the engine library instrumented for coverage, ASan and
# UBSan). Timed runs grow corpora in build-fuzz/corpus/<target>/ (seeded from the demo content
# by scripts/fuzz-seeds.py and kept between runs). A VQ_FUZZ_RUNS run starts every target from
# the seeds and the kept regressions alone, with a fixed random seed and that many inputs, so
# it finds the same things on every machine: the test suite uses it, and exploring is left to
# timed runs. Findings go to build-fuzz/findings/.
# Exits non-zero when a target finds a crash, a hang, a leak or a sanitizer report.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang++ > /dev/null 2>&1; then
  echo "run-fuzzers: clang++ not found, fuzzing skipped"
  exit 0
fi
seconds=${VQ_FUZZ_SECONDS:-20}
runs=${VQ_FUZZ_RUNS:-}
all=(define content archive archive_file save config image audio model replay scenario map movie)
if [ "$#" -gt 0 ]; then targets=("$@"); else targets=("${all[@]}"); fi
build=build-fuzz
mkdir -p "$build"
launcher=()
command -v ccache > /dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVQ_FUZZ=ON -DVQ_TESTS=OFF -DVQ_BENCH=OFF "${launcher[@]}" > "$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; exit 1; }
build_targets=(archive_fuzz_seed)
for t in "${targets[@]}"; do build_targets+=("${t}_fuzz"); done
cmake --build "$build" -j2 --target "${build_targets[@]}"

corpus="$build/corpus"
seeds="$build/seeds"
rm -rf "$seeds"
python3 scripts/fuzz-seeds.py "$seeds"
mkdir -p "$seeds/archive" "$build/findings"
"$build/fuzz/archive_fuzz_seed" "$seeds/archive"
cp -r "$seeds/archive" "$seeds/archive_file"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
status=0
if [ -n "$runs" ]; then
  corpus="$build/corpus-fixed"
  rm -rf "$corpus"
  limit=(-runs="$runs" -seed=1)
  what="$runs inputs"
else
  limit=(-max_total_time="$seconds")
  what="$seconds s"
fi
for target in "${targets[@]}"; do
  mkdir -p "$corpus/$target"
  [ -d "$seeds/$target" ] && cp -n "$seeds/$target"/* "$corpus/$target"/ 2> /dev/null || true
  # Inputs that once found a fault are kept in fuzz/regressions/<target>/ and always run.
  [ -d "fuzz/regressions/$target" ] && cp -n "fuzz/regressions/$target"/* "$corpus/$target"/ 2> /dev/null || true
  extra=("${limit[@]}")
  asan=$ASAN_OPTIONS
  # Assimp 5.2's .x reader leaks about 240 bytes per load of a file whose frames nest
  # (inside the library, not in our loader): leak checking would stop every model run there.
  [ "$target" = model ] && extra+=(-detect_leaks=0) && asan=detect_leaks=0:abort_on_error=1
  echo "run-fuzzers: ${target}_fuzz for $what"
  if ! ASAN_OPTIONS=$asan "$build/fuzz/${target}_fuzz" "${extra[@]}" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -artifact_prefix="$build/findings/${target}-" -print_final_stats=0 "$corpus/$target" \
      > "$build/${target}_fuzz.log" 2>&1; then
    echo "run-fuzzers: ${target}_fuzz found a problem:"
    tail -40 "$build/${target}_fuzz.log"
    status=1
  fi
done
[ "$status" = 0 ] && echo "run-fuzzers: no findings"
exit "$status"
