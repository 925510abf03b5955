#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Runs the attack suite's Windows program under Wine (windows/tests/run-under-wine.sh) on a DLL and
# the media it plays, with a work folder of the case's own: a case in the run's shared prefix
# (WINEPREFIX), or, while the build lists the cases (--gtest_list_tests), in a prefix of its own,
# since the run's does not exist yet. The frames of Tarquen.dll that a failure prints are named
# with the DLL's debug information.
#   windows/attack/run-attack.sh Tarquen.dll FIXTURES_FOLDER ADDR2LINE PROGRAM.exe GTEST_ARGUMENTS...
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dll=$1 fixtures=$2 addr2line=$3 program=$4
shift 4

if [ "${1:-}" = --gtest_list_tests ]; then
  export WINEPREFIX
  WINEPREFIX=$(mktemp -d /tmp/tarquen-attack-list.XXXXXX)
  trap 'bash "$here/../tests/wine-prefix.sh" remove "$WINEPREFIX"' EXIT
  bash "$here/../tests/wine-prefix.sh" create "$WINEPREFIX" >/dev/null
  WINEDEBUG=-all wine "$program" "$@" | tr -d '\r'
  exit "${PIPESTATUS[0]}"
fi

work=$(mktemp -d /tmp/tarquen-dll-attack.XXXXXX)
trap 'rm -rf "$work"' EXIT
# "  from 6A3C1234 Z:\...\Tarquen.dll" gains the function and line it is in, and those it is
# inlined in.
name_frames() {
  while IFS= read -r line; do
    if [[ $line =~ ^\ \ (at|from)\ ([0-9A-Fa-f]+)(\ .*Tarquen\.dll)?$ ]]; then
      # 32-bit symbols lose their leading underscore on the way: c++filt gets it back.
      place=$("$addr2line" -f -i -p -e "$dll" "0x${BASH_REMATCH[2]}" 2>/dev/null |
        sed 's/^\( (inlined by) \)\?Z/\1_Z/' | c++filt | paste -s -d '|' | sed 's/|/ |/g' || true)
      [[ $place == \?\?* ]] || line+=" $place"
    fi
    printf '%s\n' "$line"
  done
}
set +e
bash "$here/../tests/run-under-wine.sh" "$program" "$@" "$dll" "$fixtures" "$work" | tr -d '\r' | name_frames
status=${PIPESTATUS[0]}
exit "$status"
