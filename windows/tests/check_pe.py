#!/usr/bin/env python3
"""Checks Tarquen.dll's PE headers as binutils reads them.

- a 32-bit i386 DLL (PE32), or with --machine x86-64 a 64-bit one (PE32+);
- its export directory holds exactly the 24 exports, undecorated, each at its ordinal, and
  nothing else;
- its import table names system DLLs only: no MinGW runtime DLL (libstdc++, libgcc,
  libwinpthread), which -static links in;
- its import library names each export as callers refer to it: with its stdcall decoration in
  32-bit code, plainly in 64-bit code, which has one calling convention.

Exit status: 0 when all hold, 1 otherwise.
"""
import argparse
import re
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
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "ole32.dll", "oleaut32.dll", "mf.dll", "mfplat.dll",
               "msvcrt.dll"}


def read(command):
    return subprocess.run(command, capture_output=True, text=True, check=True).stdout


# Per machine: binutils' name of the image format, and the optional header's magic and name.
MACHINES = {"i386": ("pei-i386", "010b", "PE32"), "x86-64": ("pei-x86-64", "020b", "PE32+")}


def check_headers(headers, machine, failures):
    image_format, magic, kind = MACHINES[machine]
    if not re.search(r"file format %s\b" % re.escape(image_format), headers):
        failures.append("not an %s PE image" % machine)
    if not re.search(r"^Magic\s+%s\s+\(%s\)" % (magic, re.escape(kind)), headers, re.M):
        failures.append("not " + kind)
    if not re.search(r"^Characteristics 0x[0-9a-f]+\n(?:\t.*\n)*\tDLL\n", headers, re.M):
        failures.append("not a DLL")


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


def check_imports(headers, failures):
    dlls = re.findall(r"^\tDLL Name: (\S+)$", headers, re.M)
    if not dlls:
        failures.append("no import table")
    for dll in dlls:
        if dll.lower() not in SYSTEM_DLLS:
            failures.append("imports %s, which is not a system DLL" % dll)
    return dlls


def check_import_library(symbols, machine, failures):
    for name, _, argument_bytes in EXPORTS:
        decorated = "_%s@%d" % (name, argument_bytes) if machine == "i386" else name
        if not re.search(r"^[0-9a-f]+ T %s$" % re.escape(decorated), symbols, re.M):
            failures.append("the import library lacks %s" % decorated)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--objdump", default="i686-w64-mingw32-objdump")
    parser.add_argument("--nm", default="i686-w64-mingw32-nm")
    parser.add_argument("--import-library", required=True)
    parser.add_argument("--machine", choices=sorted(MACHINES), default="i386")
    parser.add_argument("dll")
    args = parser.parse_args()

    headers = read([args.objdump, "-p", args.dll])
    failures = []
    check_headers(headers, args.machine, failures)
    check_exports(headers, failures)
    dlls = check_imports(headers, failures)
    check_import_library(read([args.nm, args.import_library]), args.machine, failures)
    for failure in failures:
        print("FAILED: " + failure)
    if not failures:
        print("%s: %s %s DLL, %d exports at their ordinals, imports %s" %
              (args.dll, MACHINES[args.machine][2], args.machine, len(EXPORTS), ", ".join(dlls)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
