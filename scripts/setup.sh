#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Installs what Tarquen's builds need on Debian 12 (as root); given BUILD_DIR, then builds the
# Linux tree there (scripts/build.sh default). Idempotent: installs only what is missing, and
# refreshes the package lists at most once.
#   scripts/setup.sh [--windows] [BUILD_DIR [extra cmake arguments...]]
# --windows also installs what Tarquen.dll and its tests need: the i686 and x86_64 mingw-w64
# compilers and SDKs, the build machine's tools they use (llvm-rc for the resources, Python for
# the checks, GoogleTest's sources for the suites built as Windows programs; for the archives
# llvm-dlltool, and for their test unzip, clang, lld-link, gdb and llvm's symbolizer), and Wine, 32-bit
# with the i386 GStreamer plugins and 64-bit with the native ones, which its media framework
# decodes through.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
windows=false
if [ "${1:-}" = --windows ]; then windows=true; shift; fi

packages=(
  build-essential cmake pkg-config git clang clang-format llvm libgtest-dev libgmock-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev libgstreamer-plugins-bad1.0-dev
  gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-plugins-ugly gstreamer1.0-libav gstreamer1.0-x gstreamer1.0-pulseaudio
  libx11-dev libxext-dev libxtst-dev libyuv-dev xvfb x11-utils xdotool pulseaudio pulseaudio-utils
  python3 python3-pytest python3-tk python3-venv python3-setuptools python3-pip python3-wheel
  debhelper dh-python lintian doxygen
  qt6-base-dev
)
if $windows; then
  packages+=(
    googletest unzip lld gdb
    g++-mingw-w64-i686-posix mingw-w64-i686-dev binutils-mingw-w64-i686
    g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev binutils-mingw-w64-x86-64
    wine wine32 wine64
    libgstreamer1.0-0:i386 gstreamer1.0-plugins-base:i386 gstreamer1.0-plugins-good:i386
    gstreamer1.0-plugins-bad:i386 gstreamer1.0-plugins-ugly:i386 gstreamer1.0-libav:i386
    gstreamer1.0-pulseaudio:i386
  )
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: missing packages (run as root to install): ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  if $windows && ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ $# -gt 0 ]; then
  build=$1
  shift
  bash "$here/scripts/build.sh" default "$build" "$@"
fi
