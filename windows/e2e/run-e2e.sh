#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Runs one end-to-end case of Tarquen.dll under Wine (windows/tests/run-under-wine.sh), with a
# PulseAudio null sink of its own as the default of Wine's streams and its monitor recorded into
# the case's work folder (sink_level.py). Needs the test services (DISPLAY, PULSE_SERVER).
#   windows/e2e/run-e2e.sh HOST.exe Tarquen.dll FIXTURES_FOLDER CASE
# CASE is the name of a case of tq_dll_e2e_host.exe, or a row filter of tq_dll_sequence_tests.exe.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
host=$1 dll=$2 fixtures=$3 case=$4
command -v parec >/dev/null && pactl info >/dev/null 2>&1 ||
  { echo "SKIPPED: no audio server to listen to (scripts/lib/services.sh starts one)"; exit 77; }

work=$(mktemp -d /tmp/tarquen-dll-e2e.XXXXXX)
sink=tq_dll_e2e_$$
module=$(pactl load-module module-null-sink sink_name="$sink")
monitor=
cleanup() {
  [ -z "$monitor" ] || kill "$monitor" 2>/dev/null || true
  pactl unload-module "$module" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
python3 "$here/sink_level.py" "$sink" "$work/level" &
monitor=$!
PULSE_SINK=$sink bash "$here/../tests/run-under-wine.sh" "$host" "$dll" "$fixtures" "$work" "$case"
