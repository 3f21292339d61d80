#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# Exits non-zero on any failure. Set VQ_SANITIZE=1 to build and test with ASan + UBSan
# (in build-sanitize/); set VQ_SKIP_FUZZ=1 to skip the short fuzzing runs.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
if [ "${VQ_SANITIZE:-0}" = "1" ]; then
  build=build-sanitize
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DVQ_SANITIZE=ON -DVQ_WERROR=ON
else
  build=build
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVQ_WERROR=ON
fi
cmake --build "$build" -j"$jobs"

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 600

if [ "${VQ_SKIP_FUZZ:-0}" != "1" ] && [ -x scripts/run-fuzzers.sh ]; then
  # Reproducible fuzzing: fixed seed and input count, so a run that passes here passes anywhere.
  VQ_FUZZ_RUNS=${VQ_FUZZ_RUNS:-4000} ./scripts/run-fuzzers.sh
fi
echo "All tests passed."
