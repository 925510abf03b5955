#!/usr/bin/env python3
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Checks Tarquen.dll's PE headers as binutils reads them.

- a 32-bit i386 DLL (PE32), or with --machine x86-64 a 64-bit one (PE32+);
- its export directory holds exactly the 24 exports, undecorated, each at its ordinal, and
  nothing else;
- its import table names system DLLs only: no MinGW runtime DLL (libstdc++, libgcc,
  libwinpthread), which -static links in;
- its import library names each export as callers refer to it: with its stdcall decoration in
  32-bit code, plainly in 64-bit code, which has one calling convention.

Of the DLL that the Windows archive carries, also:
- with --version, its version block's fixed part carries that version as its file and product
  version;
- with --pdb, it is stripped (no DWARF section), names its debug file in a .gnu_debuglink, and its
  debug directory names the PDB by its file name, with the PDB's GUID and age (read by
  llvm-pdbutil).

With --program, the file is a program that may import Tarquen.dll besides system DLLs; only its
machine and imports are checked (and --version when given), and with --exports-of DLL that each
function it imports from Tarquen.dll is one DLL exports (Wine, unlike Windows, starts a program
whose import it cannot find, and the call then crashes).

Exit status: 0 when all hold, 1 otherwise.
"""
import argparse
import os
import re
import struct
import subprocess
import sys

# Export, ordinal, bytes of arguments (the stdcall decoration).
EXPORTS = [
    ("Tarquen_Init", 24, 8),
    ("Tarquen_Free", 23, 0),
    ("Tarquen_MediaLoad", 22, 12),
    ("Tarquen_MediaState", 21, 4),
    ("Tarquen_SetVideoWindowResize", 20, 0),
    ("Tarquen_SetVideoAspectRatioMode", 19, 4),
    ("Tarquen_SetVolumeChannels", 18, 4),
    ("Tarquen_SetPosition", 17, 8),
    ("Tarquen_SetRate", 16, 4),
    ("Tarquen_RepaintVideo", 15, 0),
    ("Tarquen_SetPlayMode", 14, 4),
    ("Tarquen_GetState", 13, 0),
    ("Tarquen_GetPos", 12, 0),
    ("Tarquen_GetLength", 11, 0),
    ("Tarquen_GetTime", 10, 8),
    ("Tarquen_GetSoundChannels", 9, 0),
    ("Tarquen_GetCurrentFrame", 8, 4),
    ("Tarquen_GetEnumerateCaptureDevices", 7, 8),
    ("Tarquen_GetMaxPlayRate", 6, 0),
    ("Tarquen_GetMinPlayRate", 5, 0),
    ("Tarquen_ShowAboutBox", 4, 0),
    ("Tarquen_SetVideoWindow", 3, 8),
    ("Tarquen_GetMediaInfo", 2, 4),
    ("Tarquen_SetMsgBoxTextLang", 1, 4),
]
# DLLs that every Windows installation has.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "shell32.dll", "ole32.dll", "oleaut32.dll", "mf.dll",
               "mfplat.dll", "msvcrt.dll"}


def read(command):
    return subprocess.run(command, capture_output=True, text=True, check=True).stdout


# Per machine: binutils' name of the image format, and the optional header's magic and name.
MACHINES = {"i386": ("pei-i386", "010b", "PE32"), "x86-64": ("pei-x86-64", "020b", "PE32+")}


def check_headers(headers, machine, is_dll, failures):
    image_format, magic, kind = MACHINES[machine]
    if not re.search(r"file format %s\b" % re.escape(image_format), headers):
        failures.append("not an %s PE image" % machine)
    if not re.search(r"^Magic\s+%s\s+\(%s\)" % (magic, re.escape(kind)), headers, re.M):
        failures.append("not " + kind)
    dll = re.search(r"^Characteristics 0x[0-9a-f]+\n(?:\t.*\n)*\tDLL\n", headers, re.M)
    if is_dll and not dll:
        failures.append("not a DLL")
    if not is_dll and dll:
        failures.append("a DLL, not a program")


def check_exports(headers, failures):
    base = re.search(r"^Ordinal Base\s+(\d+)", headers, re.M)
    if not base:
        failures.append("no export directory")
        return
    address_table = re.findall(r"^\t\[\s*\d+\] \+base\[\s*(\d+)\]", headers, re.M)
    names = {name: int(index) + int(base.group(1))
             for index, name in re.findall(r"^\t\[\s*(\d+)\] (\S+)$", headers.split("[Ordinal/Name Pointer] Table")[-1],
                                           re.M)}
    expected = {name: ordinal for name, ordinal, _ in EXPORTS}
    for name, ordinal in sorted(expected.items(), key=lambda e: e[1]):
        if names.get(name) != ordinal:
            failures.append("export %s at ordinal %s, expected %d" % (name, names.get(name), ordinal))
    for name in sorted(set(names) - set(expected)):
        failures.append("export %s is not one of the 24" % name)
    if len(address_table) != len(EXPORTS):
        failures.append("%d entries in the export address table, expected %d" % (len(address_table), len(EXPORTS)))


def check_imports(headers, allowed, failures):
    dlls = re.findall(r"^\tDLL Name: (\S+)$", headers, re.M)
    if not dlls:
        failures.append("no import table")
    for dll in dlls:
        if dll.lower() not in allowed:
            failures.append("imports %s, which is not a system DLL" % dll)
    return dlls


def check_imported_names(headers, dll_headers, failures):
    """The names imported from Tarquen.dll, as objdump lists them under its DLL Name, against the
    DLL's export names."""
    exported = set(re.findall(r"^\t\[\s*\d+\] (\S+)$", dll_headers.split("[Ordinal/Name Pointer] Table")[-1],
                              re.M))
    block = re.search(r"^\tDLL Name: tarquen\.dll\n(.*?)(?:\n\n|\Z)", headers, re.M | re.S | re.I)
    imported = re.findall(r"^\t[0-9a-f]+\s+\d+\s+(\S+)$", block.group(1), re.M) if block else []
    if not imported:
        failures.append("imports nothing from Tarquen.dll")
    for name in imported:
        if name not in exported:
            failures.append("imports %s from Tarquen.dll, which the DLL does not export" % name)


def check_version_block(path, version, failures):
    """The fixed part of the version block (VS_FIXEDFILEINFO, after its signature 0xFEEF04BD)."""
    with open(path, "rb") as image:
        data = image.read()
    at = data.find(struct.pack("<I", 0xFEEF04BD))
    if at < 0:
        failures.append("no version block")
        return
    file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<4I", data, at + 8)
    for what, ms, ls in (("file", file_ms, file_ls), ("product", product_ms, product_ls)):
        found = "%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
        if found != version:
            failures.append("the version block's %s version is %s, not %s" % (what, found, version))


def check_debug_files(objdump, path, headers, pdb, pdbutil, failures):
    sections = read([objdump, "-h", path])
    if re.search(r"^\s*\d+ \.debug_", sections, re.M):
        failures.append("not stripped: it holds DWARF sections")
    if not re.search(r"^\s*\d+ \.gnu_debuglink\s", sections, re.M):
        failures.append("no .gnu_debuglink naming its debug file")
    record = re.search(r"\(format RSDS signature ([0-9a-f]{32}) age (\d+) pdb (.+)\)$", headers, re.M)
    if not record:
        failures.append("no CodeView record naming a PDB in its debug directory")
        return
    summary = read([pdbutil, "dump", "-summary", pdb])
    guid = re.search(r"^\s*GUID: \{([0-9A-F-]+)\}$", summary, re.M)
    age = re.search(r"^\s*Age: (\d+)$", summary, re.M)
    found = (guid.group(1).replace("-", "").lower() if guid else None, age.group(1) if age else None)
    if record.group(3) != os.path.basename(pdb):
        failures.append("its debug directory names the PDB %s, not %s" % (record.group(3), os.path.basename(pdb)))
    if found != (record.group(1), record.group(2)):
        failures.append("%s has GUID %s age %s, the DLL's record %s age %s" %
                        (pdb, found[0], found[1], record.group(1), record.group(2)))


def check_import_library(symbols, machine, failures):
    for name, _, argument_bytes in EXPORTS:
        decorated = "_%s@%d" % (name, argument_bytes) if machine == "i386" else name
        if not re.search(r"^[0-9a-f]+ T %s$" % re.escape(decorated), symbols, re.M):
            failures.append("the import library lacks %s" % decorated)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--objdump", default="i686-w64-mingw32-objdump")
    parser.add_argument("--nm", default="i686-w64-mingw32-nm")
    parser.add_argument("--import-library", help="the DLL's import library (required for a DLL)")
    parser.add_argument("--machine", choices=sorted(MACHINES), default="i386")
    parser.add_argument("--version", help="the version its version block must carry, as 0.1.0.1")
    parser.add_argument("--pdb", help="the PDB its debug directory must name (and: stripped, debug link)")
    parser.add_argument("--pdbutil", default="llvm-pdbutil")
    parser.add_argument("--program", action="store_true", help="a program, which may import Tarquen.dll")
    parser.add_argument("--exports-of", help="with --program: the Tarquen.dll whose exports it must import")
    parser.add_argument("image")
    args = parser.parse_args()
    if not args.program and not args.import_library:
        parser.error("a DLL is checked with its --import-library")

    headers = read([args.objdump, "-p", args.image])
    failures = []
    check_headers(headers, args.machine, not args.program, failures)
    if not args.program:
        check_exports(headers, failures)
        check_import_library(read([args.nm, args.import_library]), args.machine, failures)
    dlls = check_imports(headers, SYSTEM_DLLS | ({"tarquen.dll"} if args.program else set()), failures)
    if args.program and args.exports_of:
        check_imported_names(headers, read([args.objdump, "-p", args.exports_of]), failures)
    if args.version:
        check_version_block(args.image, args.version, failures)
    if args.pdb:
        check_debug_files(args.objdump, args.image, headers, args.pdb, args.pdbutil, failures)
    for failure in failures:
        print("FAILED: " + failure)
    if not failures:
        kind = "program" if args.program else "DLL, %d exports at their ordinals" % len(EXPORTS)
        print("%s: %s %s %s, imports %s%s%s" %
              (args.image, MACHINES[args.machine][2], args.machine, kind, ", ".join(dlls),
               ", version %s" % args.version if args.version else "",
               ", stripped, its PDB %s" % os.path.basename(args.pdb) if args.pdb else ""))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
