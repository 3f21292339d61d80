#!/usr/bin/env bash
# Builds the browser version of the game: the libraries it links, compiled for WebAssembly
# from Debian's own source packages (once, into a cache outside the source tree), then the
# game itself with Emscripten into build-web/ (or $VQ_WEB_BUILD).
#
#   scripts/build-web.sh            dependencies if missing, then the game
#   scripts/build-web.sh deps       only the dependencies
#
# The dependency cache lives in ${XDG_CACHE_HOME:-$HOME/.cache}/quellvarinostrade-web and is
# keyed by the Emscripten version and each source package's version; a library is built again
# only when its key changes. Builds run at nice 19 with two jobs.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
what=${1:-all}
jobs=${VQ_WEB_JOBS:-2}

"$root/scripts/install-web-deps.sh"

cache=${XDG_CACHE_HOME:-$HOME/.cache}/quellvarinostrade-web
emver=$(cat /usr/share/emscripten/emscripten-version.txt | tr -d '"\n ')
prefix=$cache/prefix-em$emver
srcdir=$cache/src
work=$cache/work
# Debian ships Emscripten's system libraries prebuilt in its own (frozen) cache.
mkdir -p "$prefix/stamps" "$srcdir" "$work"

# Emscripten's own ports fetch from outside; nothing here may use them.
export EMCC_SKIP_SANITY_CHECK=1
# Emscripten's JavaScript tools need Debian's node-acorn, which a node from elsewhere does not
# look for.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
nice_run() { nice -n 19 "$@"; }

# The version of a Debian source package as apt would fetch it.
source_version() {
  apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ && !v {v = $2} END {print v}'
}

# Unpacks the Debian source package $1 (with Debian's patches applied) into $work/$1-<version>
# and prints that folder.
unpack() {
  local pkg=$1 ver dir
  ver=$(source_version "$pkg")
  [ -n "$ver" ] || { echo "build-web: no source package $pkg (is the deb-src entry there?)" >&2; exit 1; }
  dir=$work/$pkg-${ver#*:}
  if [ ! -d "$dir" ]; then
    (cd "$srcdir" && ls "${pkg}_${ver#*:}.dsc" >/dev/null 2>&1 || apt-get source -qq --download-only "$pkg" >&2)
    rm -rf "$dir.tmp"
    dpkg-source --no-check -x "$srcdir/${pkg}_${ver#*:}.dsc" "$dir.tmp" >&2
    mv "$dir.tmp" "$dir"
  fi
  echo "$dir"
}

# Runs "build_<name>" unless the stamp for this package version exists.
build_once() {
  local name=$1 pkg=$2 ver stamp start
  ver=$(source_version "$pkg")
  stamp=$prefix/stamps/$name-$ver
  [ -f "$stamp" ] && return 0
  echo "build-web: building $name $ver for WebAssembly" >&2
  start=$(date +%s)
  "build_$name" "$(unpack "$pkg")"
  echo "build-web: $name took $(($(date +%s) - start)) s" >&2
  touch "$stamp"
}

build_zlib() {
  cd "$1"
  nice_run emconfigure ./configure --static --prefix="$prefix" >/dev/null
  nice_run emmake make -j"$jobs" libz.a >/dev/null
  make install-libs install-headers >/dev/null 2>&1 || make install >/dev/null
}

cmake_build() {
  local src=$1
  shift
  rm -rf "$src/build-wasm"
  nice_run emcmake cmake -S "$src" -B "$src/build-wasm" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
  nice_run ninja -C "$src/build-wasm" -j"$jobs" >/dev/null
  ninja -C "$src/build-wasm" install >/dev/null
}

# CMake's check_type_size reads the sizes out of the compiled test program, which Emscripten
# leaves in the .wasm beside the .js it reads; the sizes of wasm32 are given instead.
build_ogg() {
  local sizes=() t
  for t in INT16:2 UINT16:2 U_INT16:2 INT32:4 UINT32:4 U_INT32:4 INT64:8 SHORT:2 INT:4 LONG:4 LONG_LONG:8; do
    sizes+=("-DHAVE_${t%%:*}_SIZE=TRUE" "-D${t%%:*}_SIZE=${t#*:}")
  done
  cmake_build "$1" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF "${sizes[@]}"
}

build_vorbis() {
  cmake_build "$1" -DBUILD_TESTING=OFF -DOGG_INCLUDE_DIR="$prefix/include" -DOGG_LIBRARY="$prefix/lib/libogg.a"
}

build_freetype() {
  cmake_build "$1" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_BROTLI=ON
}

build_sdl2() {
  cmake_build "$1" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF
}

# Only the glTF importer (the demo's models), no exporters, tools or tests. Debian's source
# leaves out the bundled stb, utf8cpp and minizip: the header packages stand in for the first
# two, and minizip comes from Debian's zlib source (where Debian builds its libminizip from).
# Debian's patch asks for its libdraco unconditionally; with Draco switched off it is not used.
build_assimp() {
  local zlib_src
  zlib_src=$(unpack zlib)
  mkdir -p "$1/contrib/unzip"
  cp "$zlib_src"/contrib/minizip/{crypt.h,ioapi.c,ioapi.h,unzip.c,unzip.h} "$1/contrib/unzip/"
  sed -i '/find_package(draco CONFIG REQUIRED)/d; /target_link_libraries(assimp ${DRACO_LIBRARIES})/d' \
    "$1/code/CMakeLists.txt"
  cmake_build "$1" -DASSIMP_BUILD_ALL_IMPORTERS_BY_DEFAULT=OFF -DASSIMP_BUILD_GLTF_IMPORTER=ON \
    -DASSIMP_BUILD_ALL_EXPORTERS_BY_DEFAULT=OFF -DASSIMP_NO_EXPORT=ON -DASSIMP_BUILD_TESTS=OFF \
    -DASSIMP_BUILD_ASSIMP_TOOLS=OFF -DASSIMP_BUILD_SAMPLES=OFF -DASSIMP_BUILD_ZLIB=OFF -DASSIMP_BUILD_DRACO=OFF \
    -DASSIMP_WARNINGS_AS_ERRORS=OFF -DASSIMP_INSTALL_PDB=OFF -DASSIMP_DOUBLE_PRECISION=OFF \
    -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" \
    -DCMAKE_CXX_FLAGS="-I/usr/include/stb -I/usr/include/utf8cpp" -DCMAKE_C_FLAGS="-I/usr/include/stb"
}

# Only what the demo's movie needs: the ASF container with WMV2 video and WMA v2 audio,
# plus the scaler and resampler the movie player converts with.
build_ffmpeg() {
  cd "$1"
  nice_run emconfigure ./configure --prefix="$prefix" --cc=emcc --cxx=em++ --ar=emar --ranlib=emranlib \
    --nm="$(em-config LLVM_ROOT)/llvm-nm" --target-os=none --arch=x86_32 --enable-cross-compile \
    --disable-asm --disable-inline-asm --disable-x86asm --disable-stripping --disable-programs --disable-doc \
    --disable-debug --disable-everything --disable-network --disable-autodetect --disable-pthreads \
    --disable-avdevice --disable-avfilter --disable-postproc --enable-avformat --enable-avcodec \
    --enable-swscale --enable-swresample --enable-decoder=wmv2,wmav2 --enable-demuxer=asf >/dev/null
  nice_run emmake make -j"$jobs" >/dev/null
  make install >/dev/null
}

deps_start=$(date +%s)
build_once zlib zlib
build_once ogg libogg
build_once vorbis libvorbis
build_once freetype freetype
build_once sdl2 libsdl2
build_once ffmpeg ffmpeg
build_once assimp assimp
echo "build-web: dependencies ready in $prefix ($(($(date +%s) - deps_start)) s)" >&2
[ "$what" = deps ] && exit 0

# The game's content comes from the native build, which packs the demo into data.dat.
native=${VQ_NATIVE_BUILD:-$root/build}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
if [ ! -f "$native/game/data.dat" ]; then
  echo "build-web: packing the demo content with a native build in $native" >&2
  "$root/scripts/install-deps.sh"
  [ -f "$native/CMakeCache.txt" ] || cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVQ_WERROR=ON "${launcher[@]}" >/dev/null
  nice_run cmake --build "$native" -j"$jobs" --target demo_content
fi

web=${VQ_WEB_BUILD:-$root/build-web}
game_start=$(date +%s)
if [ ! -f "$web/CMakeCache.txt" ]; then
  emcmake cmake -S "$root" -B "$web" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVQ_WERROR=ON "${launcher[@]}" \
    -DVQ_WEB_PREFIX="$prefix" -DVQ_WEB_DATA="$native/game/data.dat" >/dev/null
fi
nice_run ninja -C "$web" -j"$jobs" quellvarinostrade web_page
echo "build-web: the game built in $(($(date +%s) - game_start)) s; open $web/web/quellvarinostrade.html through a web server" >&2
