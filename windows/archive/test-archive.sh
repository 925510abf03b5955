#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Proves a Windows archive by using it from a folder of its contents alone, as a host author on
# Windows would: unpacked into an empty folder, it must
# - hold exactly the archive's files, its DLL's version block carrying the version of its name;
# - carry a DLL that imports no MinGW runtime DLL, stripped, whose PDB and DWARF file debuggers
#   find by the DLL (llvm-symbolizer names an export from the PDB, gdb a source line from the
#   DWARF), and a demo host that imports system DLLs and Tarquen.dll only;
# - build the minimal C host with mingw-w64 through find_package(Tarquen) (its examples' CMake
#   project, which also builds the demo host's sources), with a plain compiler line against
#   libTarquen.dll.a, and as clang's objects linked by lld-link against Tarquen.lib;
# - play MEDIA to "PLAYING..." and free the player in each of those hosts, run under Wine from the
#   archive's bin/, and in tarquen-play.exe run from a folder holding bin/'s files alone.
#   windows/archive/test-archive.sh ARCHIVE.zip BUILT_DLL MEDIA
# BUILT_DLL is the build tree's DLL: an archive older than it is stale. Needs the test services'
# X server (DISPLAY) and the run's Wine prefix (WINEPREFIX, WINEARCH).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
zip=$1 built_dll=$2 media=$3
fail() { echo "FAILED: $*"; exit 1; }

name=$(basename "$zip" .zip)
version=${name#tarquen-}
version=${version%-win*}
case $name in
  *-win64) target=x86_64-w64-mingw32 machine=x86-64 lld_machine=x64 lld_options=() ;;
  # Microsoft's linker asks every 32-bit object for its safe exception handlers; MinGW's import
  # libraries declare none.
  *-win32) target=i686-w64-mingw32 machine=i386 lld_machine=x86 lld_options=(/safeseh:no) ;;
  *) fail "$zip is not named tarquen-VERSION-win32.zip or -win64.zip" ;;
esac
[ -s "$zip" ] || fail "no $zip: scripts/package-windows.sh makes it"
[ "$zip" -nt "$built_dll" ] || fail "$zip is older than $built_dll: scripts/package-windows.sh makes it anew"

work=$(mktemp -d /tmp/tarquen-archive.XXXXXX)
trap 'rm -rf "$work"' EXIT
unzip -q "$zip" -d "$work/unpacked"
root=$work/unpacked/$name
[ -d "$root" ] || fail "the archive's folder is not $name/"
cp "$media" "$work/"
media=$work/$(basename "$media")

echo "=== $name: its files"
expected=(
  LICENSE README.txt THIRD-PARTY.md
  bin/Tarquen.dll bin/Tarquen.dll.debug bin/Tarquen.pdb bin/tarquen-play.exe
  examples/CMakeLists.txt examples/SampleClipPipeline.cpp examples/SampleClipPipeline.h examples/minimal-host.c
  examples/tarquen-play/Win32Host.cpp examples/tarquen-play/Win32Host.h examples/tarquen-play/tarquen-play.cpp
  include/tarquen.h
  lib/Tarquen.def lib/Tarquen.lib lib/cmake/Tarquen/TarquenConfig.cmake
  lib/cmake/Tarquen/TarquenConfigVersion.cmake lib/libTarquen.dll.a
)
if ! diff <(printf '%s\n' "${expected[@]}") <(cd "$root" && find . -type f | sed 's|^\./||' | LC_ALL=C sort); then
  fail "the archive's files differ from the list (< missing, > not expected)"
fi
grep -qx "set(PACKAGE_VERSION \"$version\")" "$root/lib/cmake/Tarquen/TarquenConfigVersion.cmake" ||
  fail "the CMake package's version is not $version"

echo "=== $name: the DLL and the demo host"
python3 "$here/../tests/check_pe.py" --objdump "$target-objdump" --nm "$target-nm" --machine "$machine" \
  --import-library "$root/lib/libTarquen.dll.a" --version "$version" --pdb "$root/bin/Tarquen.pdb" \
  "$root/bin/Tarquen.dll"
# A program checked for its imports: system DLLs, and from Tarquen.dll only what it exports.
check_program() {
  python3 "$here/../tests/check_pe.py" --objdump "$target-objdump" --machine "$machine" --program \
    --exports-of "$root/bin/Tarquen.dll" "$1"
}
check_program "$root/bin/tarquen-play.exe"
# Tarquen_Init's address: the image base plus its export's address.
image_base=$("$target-objdump" -p "$root/bin/Tarquen.dll" | awk '$1 == "ImageBase" { print $2 }')
init_rva=$(llvm-readobj --coff-exports "$root/bin/Tarquen.dll" |
  awk '/Name: Tarquen_Init$/ { found = 1 } found && /RVA:/ { print $2; exit }')
init=$(printf '0x%x' $((0x$image_base + init_rva)))
named=$(llvm-symbolizer --obj="$root/bin/Tarquen.dll" "$init" | head -n 1)
echo "the PDB names $init $named"
[[ $named == Tarquen_Init* ]] || fail "llvm-symbolizer names $init '$named' from Tarquen.pdb, not Tarquen_Init"
line=$(gdb -batch -ex "info line *$init" "$root/bin/Tarquen.dll" 2>&1)
echo "gdb: $line"
[[ $line == *'Exports.cpp"'* ]] || fail "gdb finds no source line of Tarquen_Init through the debug link"

echo "=== $name: the minimal host built through find_package(Tarquen)"
cmake -S "$root/examples" -B "$work/with-cmake" -DCMAKE_SYSTEM_NAME=Windows \
  -DCMAKE_C_COMPILER="$target-gcc-posix" -DCMAKE_CXX_COMPILER="$target-g++-posix" \
  -DCMAKE_PREFIX_PATH="$root" -DCMAKE_BUILD_TYPE=Release >"$work/configure.log" ||
  { cat "$work/configure.log"; fail "the examples' project does not configure"; }
grep -Fx -- "-- Tarquen $version from $root/lib/cmake/Tarquen" "$work/configure.log" ||
  fail "find_package(Tarquen) did not take the archive's package"
cmake --build "$work/with-cmake" -j2 >"$work/build.log" || { cat "$work/build.log"; fail "the examples do not build"; }
for file in minimal-host.exe tarquen-play.exe Tarquen.dll; do
  [ -s "$work/with-cmake/$file" ] || fail "the examples' build made no $file"
done
cp "$work/with-cmake/minimal-host.exe" "$root/bin/minimal-host-cmake.exe"

echo "=== $name: the minimal host built with a plain compiler line against libTarquen.dll.a"
"$target-gcc-posix" -std=c99 -Wall -Wextra -Werror -O2 -I"$root/include" "$root/examples/minimal-host.c" \
  "$root/lib/libTarquen.dll.a" -lshell32 -loleaut32 -o "$root/bin/minimal-host-gcc.exe"

echo "=== $name: clang's objects linked by lld-link against Tarquen.lib"
# Clang's objects for the MinGW target: its Microsoft target needs Microsoft's headers, which
# Debian does not have. The system DLLs' import libraries are MinGW's, which lld-link reads.
for source in "$root/examples/minimal-host.c" "$here/NoRuntimeEntry.c"; do
  clang --target="${target%%-*}-w64-windows-gnu" -std=c99 -Wall -Wextra -Werror -O2 -I"$root/include" \
    -c "$source" -o "$work/$(basename "$source" .c).obj"
done
system=/usr/$target/lib
lld-link /nologo "${lld_options[@]}" /machine:"$lld_machine" /subsystem:console /entry:HostEntry /nodefaultlib \
  /out:"$root/bin/minimal-host-lld.exe" "$work/minimal-host.obj" "$work/NoRuntimeEntry.obj" "$root/lib/Tarquen.lib" \
  "$system/libkernel32.a" "$system/libuser32.a" "$system/libshell32.a" "$system/liboleaut32.a" "$system/libmsvcrt.a"

# Runs a program under Wine; its output, without carriage returns, in $output. Through a file: a
# pipe stays open while Wine's own processes that inherited it (the desktop's) live on.
run_from_file() {
  local status=0
  bash "$here/../tests/run-under-wine.sh" "$@" >"$work/run.log" 2>&1 || status=$?
  output=$(tr -d '\r' <"$work/run.log")
  return $status
}

for host in cmake gcc lld; do
  echo "=== $name: minimal-host-$host.exe $(basename "$media") under Wine, from bin/"
  check_program "$root/bin/minimal-host-$host.exe"
  status=0
  run_from_file "$root/bin/minimal-host-$host.exe" "$media" || status=$?
  [ "$status" = 0 ] || { echo "$output"; fail "minimal-host-$host.exe exits with $status"; }
  echo "$output" | grep -E '^(caption|playing|freed):' || true
  echo "$output" | grep -qxF 'caption: PLAYING...' || fail "minimal-host-$host.exe: no PLAYING... caption"
  echo "$output" | grep -qxF 'freed: yes' || fail "minimal-host-$host.exe: the player was not freed"
done

echo "=== $name: tarquen-play.exe from a folder of bin/'s files alone"
mkdir "$work/alone"
for file in Tarquen.dll Tarquen.pdb Tarquen.dll.debug tarquen-play.exe; do cp "$root/bin/$file" "$work/alone/"; done
status=0
# Five seconds: time for the first load of a Wine process on a busy machine to open the 2 s WAV
# and play it (one second was not, with both Windows trees' suites running beside it).
run_from_file "$work/alone/tarquen-play.exe" --auto 5 "$media" || status=$?
[ "$status" = 0 ] || { echo "$output"; fail "tarquen-play.exe exits with $status"; }
echo "$output" | grep '^caption:' || true
echo "$output" | grep -qxF 'caption: PLAYING...' || fail "tarquen-play.exe: no PLAYING... caption"
echo "=== $name: passed"
