#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Makes docs/screenshot.png: the demo host playing its sample clip on a virtual X server, under a
# plain window manager so that the caption (the library's status line) shows. Needs twm and
# ImageMagick (apt-get install twm imagemagick); not part of the tests.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/lib/services.sh"
trap tq_services_stop EXIT
tq_services_start
# Windows go where they ask to be, without the user placing them.
printf 'RandomPlacement\nUsePPosition "on"\nNoGrabServer\n' > "$TQ_SERVICES_DIR/twmrc"
twm -f "$TQ_SERVICES_DIR/twmrc" >/dev/null 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null; tq_services_stop' EXIT
sleep 0.5
"${TQ_BUILD:-$here/build}/hosts/tarquen-play" --auto 5 >/dev/null &
player=$!
# Until the status line says so (the first run also makes the sample clip), then a moment more.
for _ in $(seq 300); do xwininfo -root -tree 2>/dev/null | grep -q '"PLAYING..."' && break; sleep 0.1; done
sleep 1.5
import -window root -crop 700x540+0+0 +repage "$here/docs/screenshot.png"
wait $player || true
echo "docs/screenshot.png written"
