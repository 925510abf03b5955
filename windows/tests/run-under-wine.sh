#!/usr/bin/env bash
# Runs a Windows program under wine32 in a fresh prefix of its own (no Mono, no Gecko), removed
# afterwards. Needs the X server and audio server of scripts/test-services.sh (DISPLAY, PULSE_SERVER).
#   windows/tests/run-under-wine.sh PROGRAM.exe [ARGUMENTS...]
# A Linux path among the arguments is handed on as Wine's Z: path.
set -euo pipefail
command -v wine >/dev/null || { echo "SKIPPED: wine is not installed (scripts/setup-windows.sh installs it)"; exit 77; }
[ -n "${DISPLAY:-}" ] || { echo "SKIPPED: no X server (scripts/test-services.sh starts one)"; exit 77; }

prefix=$(mktemp -d /tmp/tarquen-wine.XXXXXX)
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$prefix"' EXIT
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot -i >/dev/null 2>&1

program=$1
shift
arguments=()
for a in "$@"; do
  if [ -e "$a" ]; then arguments+=("$(winepath -w "$a")"); else arguments+=("$a"); fi
done
wine "$program" "${arguments[@]}"
