#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Lays out the Windows archive from a build tree's files in a folder named after it and zips that
# folder; run by the tarquen_archive target (windows/archive/CMakeLists.txt), which names every
# input. The DLL is stripped: its DWARF goes to bin/Tarquen.dll.debug, which its .gnu_debuglink
# names, and the linker's PDB lies beside it.
#   make-archive.sh ZIP KEY=VALUE...
# Keys: dll pdb implib def play source config_dir work cmake objcopy strip dlltool dlltool_machine;
# the archive's folder is made in work.
set -euo pipefail
zip=$1
shift
declare -A in
for pair in "$@"; do in[${pair%%=*}]=${pair#*=}; done
name=$(basename "$zip" .zip)
stage=${in[work]}/$name
source=${in[source]}

rm -rf "$stage" "$zip"
mkdir -p "$stage"/{bin,include,lib/cmake/Tarquen,examples/tarquen-play}
"${in[objcopy]}" --only-keep-debug "${in[dll]}" "$stage/bin/Tarquen.dll.debug"
"${in[objcopy]}" --strip-all --add-gnu-debuglink="$stage/bin/Tarquen.dll.debug" "${in[dll]}" "$stage/bin/Tarquen.dll"
cp "${in[pdb]}" "$stage/bin/Tarquen.pdb"
"${in[strip]}" --strip-all -o "$stage/bin/tarquen-play.exe" "${in[play]}"

cp "${in[implib]}" "$stage/lib/libTarquen.dll.a"
cp "${in[def]}" "$stage/lib/Tarquen.def"
# The import library in the format of Microsoft's linker, from the same names: the stdcall
# decoration dropped (-k) for the names the DLL exports.
"${in[dlltool]}" -k -m "${in[dlltool_machine]}" -d "${in[def]}" -l "$stage/lib/Tarquen.lib"
cp "${in[config_dir]}"/TarquenConfig.cmake "${in[config_dir]}"/TarquenConfigVersion.cmake "$stage/lib/cmake/Tarquen/"
cp "$source/include/tarquen.h" "$stage/include/"

cp "$source"/windows/archive/examples/{CMakeLists.txt,minimal-host.c} "$source"/hosts/SampleClipPipeline.{cpp,h} \
  "$stage/examples/"
cp "$source"/hosts/windows/{tarquen-play.cpp,Win32Host.cpp,Win32Host.h} "$stage/examples/tarquen-play/"
cp "${in[config_dir]}/README.txt" "$source/LICENSE" "$source/THIRD-PARTY.md" "$stage/"

(cd "$(dirname "$stage")" && "${in[cmake]}" -E tar cf "$zip" --format=zip "$name")
echo "made $zip"
