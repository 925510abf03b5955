#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Copies object files into a static library, renaming the symbols given (objcopy --redefine-sym).
#   redirect-imports.sh OBJCOPY AR LIBRARY OLD=NEW... -- OBJECT...
set -euo pipefail
objcopy=$1 ar=$2 library=$3
shift 3
renames=()
while [ "$1" != "--" ]; do
  renames+=(--redefine-sym "$1")
  shift
done
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
i=0
for object in "$@"; do
  "$objcopy" "${renames[@]}" "$object" "$work/$i.obj"
  i=$((i + 1))
done
rm -f "$library"
"$ar" rcs "$library" "$work"/*.obj
