#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Runs a Windows program under Wine (WINEARCH win32, the default, or win64), in the prefix named
# by WINEPREFIX when there is one (the test run's, windows/tests/wine-prefix.sh), else in a fresh
# prefix of its own removed afterwards.
# Needs the X server and audio server of scripts/lib/services.sh (DISPLAY, PULSE_SERVER).
#   windows/tests/run-under-wine.sh PROGRAM.exe [ARGUMENTS...]
# A Linux path among the arguments is handed on as Wine's Z: path.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
command -v wine >/dev/null || { echo "SKIPPED: wine is not installed (scripts/setup.sh --windows installs it)"; exit 77; }
[ -n "${DISPLAY:-}" ] || { echo "SKIPPED: no X server (scripts/lib/services.sh starts one)"; exit 77; }

if [ -z "${WINEPREFIX:-}" ] || [ ! -d "$WINEPREFIX/drive_c" ]; then
  prefix=$(mktemp -d /tmp/tarquen-wine.XXXXXX)
  trap 'bash "$here/wine-prefix.sh" remove "$prefix"' EXIT
  bash "$here/wine-prefix.sh" create "$prefix" >/dev/null
  export WINEPREFIX=$prefix
fi
export WINEARCH=${WINEARCH:-win32} WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

program=$1
shift
arguments=()
for a in "$@"; do
  if [ -e "$a" ]; then arguments+=("$(winepath -w "$a")"); else arguments+=("$a"); fi
done
wine "$program" "${arguments[@]}"
