#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev
  zlib1g-dev libpng-dev libjpeg62-turbo-dev
  libsdl2-dev libx11-dev libxext-dev
  libxfixes-dev  # the pointer tests' cursor reader
  libfreetype-dev libfontconfig-dev fonts-dejavu-core  # the menu strip's labels
  libavformat-dev libavcodec-dev libswresample-dev libswscale-dev libavutil-dev
  libopencv-imgproc-dev  # the shape rasteriser's coverage (with libopencv-core-dev)
  # independent tools the tests compare against, and their peers
  imagemagick netpbm libjpeg-turbo-progs gifsicle python3 python3-pil
  sox ffmpeg lua5.1 curl python3-pyftpdlib
  xmp openmpt123  # other players of tracker modules the module player is compared with
  xvfb xauth x11-utils xdotool yad
  x11-xserver-utils  # xrandr gives the test X server its video modes, xsetroot its desktop colour
  strace  # the font tests count the files a run opens
  xfonts-base  # the fonts SDL's X11 message box draws with
  locales  # the locale sources localedef builds the collation tests' locale from
  libfreetype-dev libfontconfig-dev  # the TrueType engine and the system's font folders
  # outline fonts and independent readers the TrueType tests compare with
  fonts-dejavu-core fonts-freefont-otf ttf-bitstream-vera python3-freetype python3-fonttools
  python3-numpy  # the text renderer's reference model
  python3-cairo  # the vector engine's independent geometry check (python3-freetype: its model)
)
# Benchmarks only (run by hand): bash scripts/deps.sh --bench
if [ "${1:-}" = "--bench" ]; then
  packages+=(libssl-dev libpixman-1-dev valgrind libcairo2-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
