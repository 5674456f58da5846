#!/usr/bin/env bash
# Installs every Debian package the build, the tools and the tests need, when it is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  liblua5.1-0-dev libpugixml-dev zlib1g-dev libminizip-dev libpng-dev
  libvorbis-dev libogg-dev libopenal-dev libutfcpp-dev libsdl2-dev
  libgl-dev libegl-dev libgl1-mesa-dri libfreetype-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool imagemagick x11-utils x11-xkb-utils clang
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
else
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
