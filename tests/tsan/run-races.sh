#!/usr/bin/env bash
# Builds the library and the reliability suite with ThreadSanitizer (build-tsan) and runs the
# race tests there, known faults included, with the suppressions of GStreamer, GLib, Xlib and
# PulseAudio internals beside this script. Needs DISPLAY and PULSE_SERVER (scripts/test-services.sh)
# and the fixtures in TQ_FIXTURES. Exits non-zero when TSan reports a race in our code.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
tree=${TQ_TSAN_TREE:-$here/build-tsan}
cmake -S "$here" -B "$tree" -DTQ_TSAN=ON >/dev/null || exit 1
cmake --build "$tree" --target tarquen tq_reliability_tests -j"$(nproc)" >"$tree/tsan-build.log" 2>&1 \
  || { tail -30 "$tree/tsan-build.log"; exit 1; }
log=$tree/tsan-races.log
status=0
for test in Races.OneLoaderThreeCallers Races.FourThreadsLoadAndCall; do
  echo "--- tsan: $test"
  TQ_RUN_KNOWN=1 TQ_LIBRARY="$tree/libtarquen.so" GST_DEBUG='*:1' \
    TSAN_OPTIONS="suppressions=$here/tests/tsan/suppressions.txt halt_on_error=0 report_signal_unsafe=0 second_deadlock_stack=1" \
    timeout 600 "$tree/tests/tq_reliability_tests" --gtest_filter="$test" >"$log.$test" 2>&1
  echo "exit $?"
  # A report counts when one of its frames is in our sources.
  reports=$(awk -v root="$here" '
    /WARNING: ThreadSanitizer/ { inside = 1; ours = 0 }
    inside && (index($0, root "/platform/") || index($0, root "/MF_Unit/") || index($0, root "/api/") ||
               index($0, root "/mediainfo/") || index($0, root "/text/")) { ours = 1 }
    /^SUMMARY: ThreadSanitizer/ { if (ours) n++; inside = 0 }
    END { print n + 0 }' "$log.$test")
  echo "tsan reports touching our code: $reports (log $log.$test)"
  grep -E '^SUMMARY: ThreadSanitizer' "$log.$test" | sort | uniq -c | sort -rn | head -20
  [ "$reports" = 0 ] || status=1
done
exit $status
