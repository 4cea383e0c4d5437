#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the main job need.
# Quick when everything is already there.
set -euo pipefail

packages=(
  pkg-config cmake ninja-build ccache g++ libglfw3-dev libgl-dev libegl-dev libgl1-mesa-dri
  xvfb xauth libepoxy-dev libimgui-dev libluajit-5.1-dev luajit lua-compat53-dev
  libassimp-dev libzstd-dev zlib1g-dev libstb-dev libglm-dev libfreetype-dev libharfbuzz-dev
  libfribidi-dev fonts-dejavu-core fonts-open-sans fonts-wqy-microhei libasound2-dev libcurl4-openssl-dev
  ffmpeg libgtest-dev libgmock-dev libbenchmark-dev python3
  libcairo2-dev openssl zstd libx11-dev xdotool
  clang libclang-rt-14-dev
  libvorbis-dev unicode-data
  fonts-font-awesome fonts-urw-base35 valgrind libpng-dev
  mpg123 mpeg2dec locales mjpegtools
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

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
