#!/usr/bin/env bash
# Builds the library and the suites below with ThreadSanitizer (build-tsan) and runs their race
# tests there, with the suppressions of GStreamer, GLib, Xlib and PulseAudio internals beside
# this script: the reliability races, and the request sequences through the session and through
# the exports. Needs DISPLAY and PULSE_SERVER (scripts/test-services.sh) and the fixtures in
# TQ_FIXTURES. Exits non-zero when TSan reports a race in our code; the tests' own verdicts, timed
# for an uninstrumented build, are printed but not counted.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
tree=${TQ_TSAN_TREE:-$here/build-tsan}
cmake -S "$here" -B "$tree" -DTQ_TSAN=ON >/dev/null || exit 1
# Each run: a suite and the filter of its race tests.
runs=(
  "tq_reliability_tests Races.OneLoaderThreeCallers"
  "tq_reliability_tests Races.FourThreadsLoadAndCall"
  "tq_mf_session_tests Sequences/SessionSequenceTest.*"
  "tq_e2e_tests Sequences/E2eSequence.*"
)
suites=$(printf '%s\n' "${runs[@]}" | cut -d' ' -f1 | sort -u)
# shellcheck disable=SC2086
cmake --build "$tree" --target tarquen $suites -j"$(nproc)" >"$tree/tsan-build.log" 2>&1 \
  || { tail -30 "$tree/tsan-build.log"; exit 1; }
log=$tree/tsan-races.log
status=0
for run in "${runs[@]}"; do
  suite=${run%% *} test=${run#* }
  echo "--- tsan: $suite $test"
  out=$log.$(printf '%s' "$test" | tr -c 'A-Za-z0-9.' '_')
  TQ_RACE_SECONDS=${TQ_RACE_SECONDS:-30} TQ_LIBRARY="$tree/libtarquen.so" GST_DEBUG='*:1' \
    TSAN_OPTIONS="suppressions=$here/tests/tsan/suppressions.txt halt_on_error=0 report_signal_unsafe=0 second_deadlock_stack=1" \
    timeout 600 "$tree/tests/$suite" --gtest_filter="$test" >"$out" 2>&1
  echo "exit $?"
  # A report counts when the top frame (past the sanitizer's own interceptors) of one of its two
  # accesses is in our sources; those are listed as "first access <-> second access".
  ours=$(awk -v root="$here" '
    function mine(frame) {
      return index(frame, root "/platform/") || index(frame, root "/MF_Unit/") || index(frame, root "/api/") ||
             index(frame, root "/mediainfo/") || index(frame, root "/text/")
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
    /^SUMMARY: ThreadSanitizer/ { if (mine(first) || mine(second)) print first "  <->  " second }' "$out" |
    sed "s|$here/||g" | sort | uniq -c | sort -rn)
  reports=$(printf '%s' "$ours" | grep -c . || true)
  echo "tsan reports in our code: $reports (log $out)"
  [ -n "$ours" ] && printf '%s\n' "$ours"
  [ "$reports" = 0 ] || status=1
done
exit $status
