#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# One race run of the ThreadSanitizer tree (ctest -L tsan): runs SUITE's tests that FILTER names,
# with the suppressions of GStreamer, GLib, Xlib and PulseAudio internals beside this script, and
# fails when TSan reports a race in our code. The suite's own verdicts, timed for an
# uninstrumented build, are printed but not counted. Needs DISPLAY and PULSE_SERVER and the
# environment of the suites (TQ_FIXTURES, TQ_LIBRARY), which ctest gives it.
#   count-races.sh SOURCE_DIR SUITE FILTER
set -uo pipefail
root=${1:?source dir} suite=${2:?suite} filter=${3:?gtest filter}
here=$(cd "$(dirname "$0")" && pwd)
log=$(mktemp /tmp/tarquen-tsan.XXXXXX)
trap 'rm -f "$log"' EXIT
TSAN_OPTIONS="suppressions=$here/suppressions.txt halt_on_error=0 report_signal_unsafe=0 second_deadlock_stack=1" \
  "$suite" --gtest_filter="$filter" >"$log" 2>&1
echo "$(basename "$suite") $filter: exit $?"
# A report counts when the top frame (past the sanitizer's own interceptors) of one of its two
# accesses is in our sources; those are listed as "first access <-> second access".
ours=$(awk -v root="$root" '
  function mine(frame) {
    return index(frame, root "/platform/") || index(frame, root "/MF_Unit/") || index(frame, root "/api/") ||
           index(frame, root "/mediainfo/") || index(frame, root "/text/") || index(frame, root "/common/") ||
           index(frame, root "/seam/")
  }
  /WARNING: ThreadSanitizer/ { n = 0; first = ""; second = "" }
  /^  (Write|Read|Atomic|Previous|Mutex)/ { n++; want = 1; next }
  want && /^ *#[0-9]+ / {
    if ($0 ~ /libsanitizer|tsan_/) next
    frame = $0; sub(/^ *#[0-9]+ /, "", frame); sub(/ \(.*$/, "", frame)
    if (n == 1) first = frame; else if (n == 2) second = frame
    want = 0
  }
  want && !/^ *#[0-9]+ / { want = 0 }
  /^SUMMARY: ThreadSanitizer/ { if (mine(first) || mine(second)) print first "  <->  " second }' "$log" |
  sed "s|$root/||g" | sort | uniq -c | sort -rn)
reports=$(printf '%s' "$ours" | grep -c . || true)
echo "tsan reports in our code: $reports"
if [ "$reports" != 0 ]; then
  printf '%s\n' "$ours"
  # The whole log of a failing run, for the reports' stacks.
  cat "$log"
  exit 1
fi
