#!/usr/bin/env python3
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Checks that every identifier the platform layer declares has the Windows SDK's value.

The layer's headers (platform/include) are compiled into a small program of the build machine
that prints each GUID, each integer macro and each enumerator they declare. The SDK's GUIDs are
taken from its headers as mingw-w64's preprocessor expands them (with the seam's identifiers for
those the SDK lacks). One translation unit, compiled by the mingw-w64 compiler, then asserts for
each name that the SDK's value equals the layer's: a GUID field by field, an integer as a value.
Names of the layer's own (Tq..., TQ_...) are not the SDK's and are left out.

Exit status: 0 all equal, 1 a difference or a name the SDK lacks, 77 no mingw-w64 compiler.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
# The headers that declare the framework, as the system includes them.
FRAMEWORK_HEADERS = ["windows.h", "mfobjects.h", "mfidl.h", "evr.h", "mferror.h", "mfapi.h"]
# Macros that are keywords, attributes or spellings rather than values.
NOT_VALUES = {"WINAPI", "CALLBACK", "STDMETHODCALLTYPE", "INVALID_HANDLE_VALUE", "HWND_TOP"}


def run(command, **kwargs):
    result = subprocess.run(command, capture_output=True, text=True, **kwargs)
    if result.returncode != 0:
        sys.stderr.write(" ".join(command) + "\n" + result.stdout + result.stderr)
        raise SystemExit(1)
    return result.stdout


def is_own_name(name):
    return name.startswith(("Tq", "TQ_", "tq"))


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def layer_names(include_dir):
    """GUIDs, object-like macros and enumerators that the layer's headers declare."""
    guids, macros, enumerators = [], [], []
    for header in FRAMEWORK_HEADERS:
        text = strip_comments(open(os.path.join(include_dir, header), encoding="utf-8").read())
        guids += re.findall(r"^\s*TQ_DEFINE_(?:MEDIATYPE_)?GUID\((\w+),", text, re.M)
        for name, body in re.findall(r"^#define (\w+)[ \t]+(.+)$", text, re.M):
            if name not in NOT_VALUES and not is_own_name(name):
                macros.append((name, body.strip()))
        for block in re.findall(r"\benum\b[^{;]*\{([^}]*)\}", text):
            enumerators += re.findall(r"(\w+)\s*=", block)
    guids = [g for g in guids if g != "name" and not is_own_name(g)]
    # A macro naming a GUID is one of its names (MFVideoFormat_MPG2); the rest are integers.
    guid_aliases = [name for name, body in macros if body in guids]
    integers = [name for name, body in macros if body not in guids]
    return guids + guid_aliases, integers, [e for e in enumerators if not is_own_name(e)]


def layer_values(host_cxx, include_dir, seam_dir, guids, integers, enumerators, work):
    """Runs a program of the build machine that prints the layer's values."""
    lines = ["#include <%s>" % h for h in FRAMEWORK_HEADERS]
    lines += [
        "#include <cstdio>",
        "#include <type_traits>",
        "static void Guid(const char* n, const GUID& g) {",
        '    std::printf("guid %s 0x%08x 0x%04x 0x%04x", n, unsigned(g.Data1), unsigned(g.Data2), unsigned(g.Data3));',
        '    for (int i = 0; i < 8; ++i) std::printf(" 0x%02x", unsigned(g.Data4[i]));',
        '    std::printf("\\n");',
        "}",
        "template <class T> static void Integer(const char* n, T v) {",
        "    if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)",
        '        std::printf("int %s %lld\\n", n, static_cast<long long>(v));',
        "}",
        "int main() {",
    ]
    lines += ['    Guid("%s", %s);' % (g, g) for g in guids]
    lines += ['    Integer("%s", %s);' % (i, i) for i in integers + enumerators]
    lines += ["}"]
    source = os.path.join(work, "layer_values.cpp")
    program = os.path.join(work, "layer_values")
    open(source, "w").write("\n".join(lines) + "\n")
    run([host_cxx, "-std=c++17", "-I", include_dir, "-I", seam_dir, source, "-o", program])
    values = {}
    for line in run([program]).splitlines():
        kind, name, rest = line.split(" ", 2)
        values[name] = (kind, rest.split())
    return values


def sdk_guid_expressions(mingw_cxx, seam_dir, defines, names, work):
    """The SDK's GUID initialisers, as its preprocessor expands them, for the names asked for."""
    source = os.path.join(work, "sdk_guids.cpp")
    # With INITGUID the headers leave out cguid.h (GUID_NULL), which is named here.
    open(source, "w").write("#include <initguid.h>\n" + "".join("#include <%s>\n" % h for h in FRAMEWORK_HEADERS)
                            + "#include <cguid.h>\n#include <MfIdentifiers.h>\n")
    command = [mingw_cxx, "-std=c++17", "-E", "-I", seam_dir] + ["-D" + d for d in defines] + [source]
    expanded = run(command)
    aliases = dict(re.findall(r"^#define (\w+) (\w+)\s*$", run(command[:2] + ["-dM"] + command[2:]), re.M))
    found, declared_only = {}, []
    for name in names:
        target = name
        while target in aliases:
            target = aliases[target]
        match = re.search(r"\b%s\s*=\s*\{" % re.escape(target), expanded)
        if match:
            found[name] = "TqId" + balanced_braces(expanded, match.end() - 1)
        elif name.startswith("IID_") and re.search(r"__mingw_uuidof_s<%s>" % re.escape(name[4:]), expanded):
            # An interface's identifier that only its uuid declaration carries.
            found[name] = "TqOf(__uuidof(%s))" % name[4:]
        elif re.search(r"\b%s\b" % re.escape(target), expanded):
            declared_only.append(name)  # its value is in an import library, not in the headers
    return found, declared_only


def balanced_braces(text, start):
    depth = 0
    for i in range(start, len(text)):
        depth += {"{": 1, "}": -1}.get(text[i], 0)
        if depth == 0:
            return text[start:i + 1]
    raise ValueError("unbalanced initialiser")


def compare(mingw_cxx, defines, values, sdk_guids, work):
    """Compiles the assertions with the SDK; the compiler names each name whose value differs."""
    lines = ["#include <%s>" % h for h in FRAMEWORK_HEADERS] + [
        "struct TqId { unsigned long d1; unsigned short d2, d3; unsigned char d4[8]; };",
        "constexpr bool TqSame(const TqId& a, const TqId& b) {",
        "    if (a.d1 != b.d1 || a.d2 != b.d2 || a.d3 != b.d3) return false;",
        "    for (int i = 0; i < 8; ++i) if (a.d4[i] != b.d4[i]) return false;",
        "    return true;",
        "}",
        "constexpr TqId TqOf(const GUID& g) {",
        "    return TqId{g.Data1, g.Data2, g.Data3, {g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],",
        "                                         g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]}};",
        "}",
    ]
    for name, (kind, fields) in sorted(values.items()):
        if kind == "guid":
            ours = "TqId{%s, %s, %s, {%s}}" % (fields[0], fields[1], fields[2], ", ".join(fields[3:]))
            lines.append('static_assert(TqSame(%s, %s), "%s");' % (sdk_guids[name], ours, name))
        else:
            lines.append('static_assert(static_cast<long long>(%s) == %sLL, "%s");' % (name, fields[0], name))
    source = os.path.join(work, "compare.cpp")
    open(source, "w").write("\n".join(lines) + "\n")
    result = subprocess.run([mingw_cxx, "-std=c++17", "-fsyntax-only", "-Wno-multichar", "-fmax-errors=0"]
                            + ["-D" + d for d in defines] + [source], capture_output=True, text=True)
    differing = sorted(set(re.findall(r'static assertion failed: (\w+)', result.stderr)))
    missing = sorted(set(re.findall(r"error: .(\w+). was not declared", result.stderr)))
    if result.returncode != 0 and not differing and not missing:
        sys.stderr.write(result.stderr)
    return result.returncode == 0, differing, missing


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host-cxx", default="c++")
    parser.add_argument("--mingw-cxx", default="i686-w64-mingw32-g++-posix")
    parser.add_argument("--include", required=True, help="the platform layer's headers")
    parser.add_argument("--seam", required=True, help="the seam's headers")
    parser.add_argument("--define", action="append", default=[], help="a definition of the DLL's build")
    args = parser.parse_args()

    if shutil.which(args.mingw_cxx) is None:
        print("SKIPPED: %s is not installed (scripts/setup.sh --windows installs it)" % args.mingw_cxx)
        return SKIP
    guids, integers, enumerators = layer_names(args.include)
    with tempfile.TemporaryDirectory() as work:
        values = layer_values(args.host_cxx, args.include, args.seam, guids, integers, enumerators, work)
        sdk_guids, declared_only = sdk_guid_expressions(args.mingw_cxx, args.seam, args.define, guids, work)
        absent = sorted(g for g in guids if g not in sdk_guids and g not in declared_only)
        for name in absent + declared_only:
            del values[name]
        equal, differing, missing = compare(args.mingw_cxx, args.define, values, sdk_guids, work)
    counts = {kind: sum(1 for k, _ in values.values() if k == kind) for kind in ("guid", "int")}
    print("compared %d GUIDs and %d integers with the SDK's" % (counts["guid"], counts["int"]))
    for name in differing:
        kind, fields = values[name]
        print("DIFFERENT: %s (the layer has %s)" % (name, " ".join(fields)))
    for name in declared_only:
        print("not compared: %s (the SDK's headers declare it without its value)" % name)
    for name in sorted(set(absent + missing)):
        print("NOT IN THE SDK: %s" % name)
    return 0 if equal and not absent else 1


if __name__ == "__main__":
    sys.exit(main())
