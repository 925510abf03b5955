#!/usr/bin/env bash
# Sets up and builds Tarquen, then plays FILE (or a sample clip it makes) in the demo host.
# Without a display it runs headless under a virtual X server and a PulseAudio null sink, plays
# a few seconds, prints the captions and the media information report and saves a snapshot.
#   scripts/demo.sh [FILE]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh" "$here/build"
play="$here/build/hosts/tarquen-play"
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$play" "$@"
fi
source "$here/scripts/test-services.sh"
trap tq_services_stop EXIT
tq_services_start
echo "no display: running headless on a virtual X server ($DISPLAY)"
"$play" --auto 5 "$@"
