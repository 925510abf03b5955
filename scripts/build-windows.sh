#!/usr/bin/env bash
# Builds Tarquen.dll (32-bit Windows, i686; with --64 the 64-bit one, x86_64) with Debian's
# mingw-w64 on Debian 12, installing what it needs first (as root), then runs the checks of the
# build machine on it (ctest -L mingw).
#   scripts/build-windows.sh [--64] [BUILD_DIR [extra cmake arguments...]]
# The DLL is BUILD_DIR/windows/Tarquen.dll, its import library BUILD_DIR/windows/libTarquen.dll.a;
# BUILD_DIR is build-windows, or build-windows64 with --64.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
toolchain=mingw-i686 build=$here/build-windows
if [ "${1:-}" = --64 ]; then
  toolchain=mingw-x86_64 build=$here/build-windows64
  shift
fi
build=${1:-$build}
shift || true

"$here/scripts/setup-windows.sh"
cmake -S "$here" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/$toolchain.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
(cd "$build" && ctest -L mingw --output-on-failure)
