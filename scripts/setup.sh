#!/usr/bin/env bash
# Installs every Debian package the build, the tools and the tests need, when it is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  liblua5.1-0-dev libpugixml-dev zlib1g-dev libminizip-dev libpng-dev
  libvorbis-dev libogg-dev libopenal-dev libutfcpp-dev libsdl2-dev
  libgl-dev libegl-dev libgl1-mesa-dri libfreetype-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool imagemagick x11-utils x11-xkb-utils clang locales
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
else
  sudo=(sudo)
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# A locale with a decimal comma, so the tests can check that numbers ignore the locale.
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
  echo "Generating the locale de_DE.UTF-8"
  "${sudo[@]}" localedef -i de_DE -c -f UTF-8 de_DE.UTF-8
fi
