#!/usr/bin/env bash
# Builds the Debian package from a build folder (default build-release/, as ./run.sh makes it;
# any other build of this tree will do: the package's programs are stripped) and checks it
# with lintian, installing lintian when it is missing. Prints lintian's findings; exits
# non-zero when it reports an error.
#   scripts/check-package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
if ! command -v lintian >/dev/null; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends lintian
fi
build=${1:-build-release}
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
[ -f "$build/CMakeCache.txt" ] ||
  cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DVQ_TESTS=OFF -DVQ_BENCH=OFF
cmake --build "$build" -j"$(nproc 2>/dev/null || echo 2)"
(cd "$build" && cpack -G DEB >/dev/null)
package=$(ls -t "$build"/quellvarinostrade_*.deb | head -n 1)
echo "Checking $package" >&2
lintian --info --display-info "$package"
