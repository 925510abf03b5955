#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Makes the Windows archives a host author downloads, tarquen-VERSION-win32.zip and
# tarquen-VERSION-win64.zip, each in its build tree, from the DLL and demo host that tree built
# and tested (scripts/build.sh mingw-i686 or mingw-x86_64 builds them; nothing is built again here): the target
# tarquen_archive of windows/archive, whose test (TarquenArchive.UsedFromItsFolder, label wine)
# then uses the archive from a folder of its contents alone.
#   scripts/package-windows.sh [BUILD_DIR...]     (default: build-windows build-windows64)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
[ $# -gt 0 ] || set -- "$here/build-windows" "$here/build-windows64"
version=$(bash "$here/scripts/version.sh")

for build in "$@"; do
  grep -q '^CMAKE_TOOLCHAIN_FILE:.*/mingw-' "$build/CMakeCache.txt" 2>/dev/null || {
    echo "package-windows: $build is not a Windows build tree (scripts/build.sh mingw-i686 makes one)" >&2; exit 1; }
  cmake --build "$build" --target tarquen_archive >"$build/package-windows.log" || {
    cat "$build/package-windows.log"; exit 1; }
  ls -l "$build"/tarquen-"$version"-win*.zip
done
