#!/usr/bin/env bash
# Installs what the browser build and its test need on top of install-deps.sh:
# Debian's Emscripten, headless Chromium, and a deb-src entry so that
# build-web.sh can take the game's libraries from Debian's own sources.
# Idempotent: when everything is present it only runs one dpkg query.
set -euo pipefail

packages=(emscripten chromium dpkg-dev python3 xz-utils libstb-dev libutfcpp-dev)

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

# apt-get source needs source indexes; add them beside the binary ones.
src_list=/etc/apt/sources.list.d/quellvarinostrade-web-src.sources
need_update=0
if [ ! -f "$src_list" ]; then
  $sudo tee "$src_list" >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  need_update=1
fi

installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null | awk '/ install ok installed$/ {print $1}' || true)
missing=()
for p in "${packages[@]}"; do
  grep -qx "$p" <<<"$installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ] && [ $need_update -eq 0 ]; then
  exit 0
fi
$sudo apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
