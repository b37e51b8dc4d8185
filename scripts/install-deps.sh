#!/bin/sh
# Installs everything Pelkora needs to build, play and test, from Debian's packages.
# Usage: scripts/install-deps.sh [--tests]
set -eu

packages="
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libfreetype-dev libfontconfig-dev libpng-dev zlib1g-dev
  libogg-dev libvorbis-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  fonts-ipafont-gothic
  libdecor-0-plugin-1-cairo
"
test_packages="
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  libpixman-1-dev
  xvfb xauth
  ffmpeg vorbis-tools
  libsixel-examples sound-theme-freedesktop hannah-data
  debian-faq-ja libicu-dev
  openbox weston xdotool
"

want="$packages"
if [ "${1:-}" = "--tests" ]; then
  want="$want $test_packages"
fi

missing=""
for p in $want; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done

if [ -n "$missing" ]; then
  SUDO=""
  if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  # shellcheck disable=SC2086
  $SUDO apt-get install -y -qq --no-install-recommends $missing
fi

# Real cursor and icon files for the cursor reader's tests, extracted (not
# installed) once into .testdata/; without them those tests are skipped.
testdata="$(cd "$(dirname "$0")/.." && pwd)/.testdata/cursors"
if [ "${1:-}" = "--tests" ] && [ ! -d "$testdata/usr" ]; then
  sh "$(dirname "$0")/extract-cursor-testdata.sh" "$testdata" >/dev/null 2>&1 ||
    echo "install-deps: the cursor test files could not be downloaded; their tests will be skipped" >&2
fi
