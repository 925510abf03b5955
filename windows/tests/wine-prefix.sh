#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# The Wine prefix that one test run shares (WINEARCH win32, the default, or win64): "create" makes
# it fresh (no Mono, no Gecko) and keeps its server up, "remove" stops the server and deletes it.
# The Wine tests find it through WINEPREFIX.
#   windows/tests/wine-prefix.sh create|remove PREFIX
set -euo pipefail
action=$1
export WINEPREFIX=$2 WINEARCH=${WINEARCH:-win32} WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
command -v wine >/dev/null || { echo "SKIPPED: wine is not installed (scripts/setup.sh --windows installs it)"; exit 77; }

case $action in
  create)
    [ -d "$WINEPREFIX" ] && { wineserver -k >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX"; }
    mkdir -p "$WINEPREFIX"
    # The server (and with it the prefix's services) stays up for the whole run, until "remove":
    # started anew for each program it costs seconds a test, more on a loaded machine.
    wineserver -p >/dev/null 2>&1
    wineboot -i >/dev/null 2>&1
    echo "made the $WINEARCH prefix $WINEPREFIX"
    ;;
  remove)
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
    ;;
  *)
    echo "usage: wine-prefix.sh create|remove PREFIX" >&2
    exit 2
    ;;
esac
