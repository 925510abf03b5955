#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Sets up and builds Tarquen, then plays FILE (or a sample clip it makes) in the demo host.
# Without a display it runs headless under a virtual X server and a PulseAudio null sink, plays
# a few seconds, prints the captions and the media information report and saves a snapshot.
#   scripts/demo.sh [FILE]             the Linux library and host
#   scripts/demo.sh --windows [FILE]   Tarquen.dll and tarquen-play.exe, under Wine
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
windows=false
if [ "${1:-}" = "--windows" ]; then windows=true; shift; fi

if $windows; then
  bash "$here/scripts/setup.sh" --windows
  bash "$here/scripts/build.sh" mingw-i686
  play=(bash "$here/windows/tests/run-under-wine.sh" "$here/build-windows/hosts/windows/tarquen-play.exe")
else
  bash "$here/scripts/setup.sh" "$here/build"
  play=("$here/build/hosts/tarquen-play")
fi
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  source "$here/scripts/lib/services.sh"
  trap tq_services_stop EXIT
  tq_services_start
  echo "no display: running headless on a virtual X server ($DISPLAY)"
  play+=(--auto 5)
fi
if $windows && [ $# -eq 0 ]; then
  # The host's sample clip, made here with the host's pipeline: under Wine the host cannot wait
  # for the Linux gst-launch-1.0 itself.
  sample=$here/build-windows/sample.mp4
  if [ ! -s "$sample" ]; then
    echo "making the sample clip $sample"
    mapfile -t pipeline < <("${play[@]:0:3}" --sample-pipeline "$sample.part" | tr -d '\r')
    gst-launch-1.0 "${pipeline[@]}" >/dev/null
    mv "$sample.part" "$sample"
  fi
  set -- "$sample"
fi
"${play[@]}" "$@"
