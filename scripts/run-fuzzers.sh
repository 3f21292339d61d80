#!/usr/bin/env bash
# Short libFuzzer runs of the data-format readers (definition files, archives, save file,
# scenario scripts).
# Needs clang; builds in build-fuzz/ and runs each target for VQ_FUZZ_SECONDS (default 20).
# Exits non-zero when a target finds a crash, a hang or a sanitizer report.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang++ > /dev/null 2>&1; then
  echo "run-fuzzers: clang++ not found, fuzzing skipped"
  exit 0
fi
seconds=${VQ_FUZZ_SECONDS:-20}
build=build-fuzz
mkdir -p "$build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVQ_FUZZ=ON -DVQ_TESTS=OFF -DVQ_BENCH=OFF > "$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j2 --target define_fuzz archive_fuzz save_fuzz scenario_fuzz archive_fuzz_seed

corpus="$build/corpus"
mkdir -p "$corpus/define" "$corpus/archive" "$corpus/save" "$corpus/scenario" "$build/findings"
printf 'setting,seq_total,a,k\n[setting]\r\nseq_total = 3\r\n[a]k=1.25\r\n' > "$corpus/define/seed1"
"$build/fuzz/archive_fuzz_seed" "$corpus/archive"
printf 'x' > "$corpus/save/seed1"
printf 'm,a@b\r\nimg,0,p.png,1,2,0,1,0,fade_in,0\nwait,-3\n\tpause\n; note\nm,\x83\x40@\x95\x5c\nend\n' > "$corpus/scenario/seed1"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for target in define archive save scenario; do
  echo "run-fuzzers: ${target}_fuzz for ${seconds} s"
  if ! "$build/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$build/findings/${target}-" -print_final_stats=0 "$corpus/$target" \
      > "$build/${target}_fuzz.log" 2>&1; then
    echo "run-fuzzers: ${target}_fuzz found a problem:"
    tail -40 "$build/${target}_fuzz.log"
    status=1
  fi
done
[ "$status" = 0 ] && echo "run-fuzzers: no findings"
exit "$status"
