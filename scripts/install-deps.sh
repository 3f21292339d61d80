#!/usr/bin/env bash
# Installs every Debian package that building, testing and playing need.
# Idempotent: when everything is present it only runs one dpkg query.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libsdl2-image-dev libepoxy-dev libegl1-mesa-dev libgl1-mesa-dri mesa-utils
  libassimp-dev libglm-dev libstb-dev libboost-dev libfreetype-dev fonts-vlgothic
  libvorbis-dev libogg-dev
  libavcodec-dev libavformat-dev libswscale-dev libswresample-dev libavutil-dev
  libgtest-dev libgmock-dev libbenchmark-dev clang clang-format libclang-rt-14-dev
  xvfb xauth python3 imagemagick sox ffmpeg espeak-ng
)

# One query for every package: installed ones print "name install ok installed".
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null | awk '/ install ok installed$/ {print $1}' || true)
missing=()
for p in "${packages[@]}"; do
  grep -qx "$p" <<<"$installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
