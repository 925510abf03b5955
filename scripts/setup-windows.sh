#!/usr/bin/env bash
# Installs what the Windows build of Tarquen needs on Debian 12 (as root): the i686 and x86_64
# mingw-w64 compilers and SDKs, the build machine's tools it uses (CMake, llvm-rc for the
# resources, a C++ compiler for the bitmap tool, Python for the checks, GoogleTest's sources for
# the suites built as Windows programs; for the archives llvm-dlltool, and for their test unzip,
# clang, lld-link, gdb and llvm's symbolizer), and Wine, 32-bit with the i386 GStreamer plugins
# and 64-bit with the native ones, which its media framework decodes through.
# Idempotent: installs only what is missing, and refreshes the package lists at most once.
#   scripts/setup-windows.sh
set -euo pipefail

packages=(
  cmake llvm g++ python3 googletest unzip clang lld gdb
  g++-mingw-w64-i686-posix mingw-w64-i686-dev binutils-mingw-w64-i686
  g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev binutils-mingw-w64-x86-64
  wine wine32 wine64
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-plugins-ugly gstreamer1.0-libav gstreamer1.0-pulseaudio
  libgstreamer1.0-0:i386 gstreamer1.0-plugins-base:i386 gstreamer1.0-plugins-good:i386
  gstreamer1.0-plugins-bad:i386 gstreamer1.0-plugins-ugly:i386 gstreamer1.0-libav:i386
  gstreamer1.0-pulseaudio:i386
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "setup-windows: missing packages (run as root to install): ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
