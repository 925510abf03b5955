#!/usr/bin/env bash
# Builds Tarquen.dll (32-bit Windows, i686) with Debian's mingw-w64 on Debian 12, installing what
# it needs first (as root), then runs the checks of the build machine on it (ctest -L mingw).
#   scripts/build-windows.sh [BUILD_DIR [extra cmake arguments...]]
# The DLL is BUILD_DIR/windows/Tarquen.dll, its import library BUILD_DIR/windows/libTarquen.dll.a.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-windows}
shift || true

"$here/scripts/setup-windows.sh"
cmake -S "$here" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
(cd "$build" && ctest -L mingw --output-on-failure)
