#!/usr/bin/env python3
# SPDX-License-Identifier: LGPL-2.1-or-later
"""The named skips of the Windows suites under Wine, as a Markdown table, from the proofs here.

Each proof (the list `proofs` of CMakeLists.txt, one NAME.cpp each) opens with a comment saying
the gap it shows and the cases whose skip names it; the configure of windows/tests/gaps fails
when a skip names no proof or a proof no skip. This prints one row per proof from that comment
(its usage lines left out), or, with --check FILE, fails when FILE's table between the markers
differs from it (docs/windows.md keeps the table so).
"""
import argparse
import pathlib
import re
import sys

HERE = pathlib.Path(__file__).resolve().parent
BEGIN = "<!-- the named skips: windows/tests/gaps/skips.py writes this table -->"
END = "<!-- end of the named skips -->"


def proofs():
    text = (HERE / "CMakeLists.txt").read_text()
    found = re.search(r"set\(proofs ([^)]*)\)", text)
    return found.group(1).split()


def opening_comment(name):
    lines = []
    for line in (HERE / (name + ".cpp")).read_text().splitlines():
        if not line.startswith("//"):
            break
        if line.startswith("//   ") or "SPDX-License-Identifier:" in line:  # a usage line, the licence's
            continue
        lines.append(line[2:].strip())
    text = " ".join(lines)
    return text.replace(":: ", "::")  # a name broken after its scope


def table():
    rows = ["| proof | the gap, and the skips it backs (its opening comment) |", "|---|---|"]
    for name in proofs():
        text = opening_comment(name).replace("|", "\\|")
        rows.append("| `WineGap.%s` ([%s.cpp](../windows/tests/gaps/%s.cpp)) | %s |" % (name, name, name, text))
    return "\n".join(rows)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", metavar="FILE", help="fail when FILE's table differs")
    args = parser.parse_args()
    if not args.check:
        print(table())
        return 0
    document = pathlib.Path(args.check).read_text()
    found = re.search(re.escape(BEGIN) + r"\n(.*?)\n" + re.escape(END), document, re.S)
    if not found:
        print("%s: no table between the markers %r and %r" % (args.check, BEGIN, END))
        return 1
    if found.group(1) != table():
        print("%s: the table of the named skips is not the proofs' (write it with %s)" % (args.check, __file__))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
