#!/usr/bin/env bash
# Reliability checks beyond the ctest suites (which already run tests/reliability in the normal
# and the ASan/UBSan trees): the source-resolver fuzzer (libFuzzer, ASan+UBSan, clang; the platform
# sources are compiled into it), the race tests under ThreadSanitizer (build-tsan),
# and with TQ_LONG=1 the long corpus, cycle and race runs in the normal tree.
#   FUZZ_SECONDS (default 30) sets the fuzzing time; the corpus grows in
#   TQ_FUZZ_CORPUS (default /tmp/tarquen-fuzz-corpus)/resolver_fuzz.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${FUZZ_SECONDS:-30}
corpus=${TQ_FUZZ_CORPUS:-/tmp/tarquen-fuzz-corpus}/resolver_fuzz
work=$(mktemp -d /tmp/tarquen-reliability.XXXXXX)
trap 'rm -rf "$work"; [ -n "${started_services:-}" ] && tq_services_stop' EXIT

if [ -z "${DISPLAY:-}" ] || [ -z "${PULSE_SERVER:-}" ]; then
  source "$here/scripts/test-services.sh"
  tq_services_start
  started_services=1
fi
fixtures=${TQ_FIXTURES:-$work/fixtures}
[ -f "$fixtures/h264_aac.mp4" ] || bash "$here/tests/fixtures/make-fixtures.sh" "$fixtures" >/dev/null
export TQ_FIXTURES=$fixtures

status=0

echo "=== reliability: resolver_fuzz (libFuzzer, ASan+UBSan, ${seconds} s)"
# The platform, media information and the ole32 glue are compiled into the fuzzer itself (a shared
# library of sanitized code would need the sanitizer runtimes at its own link).
fuzz_objects=$work/fuzz-objects
mkdir -p "$fuzz_objects"
fuzz_flags=(-std=c++17 -g -O1 -fPIC -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
  -I "$here" -I "$here/include" -I "$here/seam" -I "$here/common" -I "$here/platform/include" -I "$here/platform/src"
  $(pkg-config --cflags gstreamer-1.0 gstreamer-base-1.0 gstreamer-app-1.0 gstreamer-audio-1.0 gstreamer-video-1.0 gstreamer-pbutils-1.0 x11 xext))
export here fuzz_objects
fuzz_sources=$(find "$here/platform/src" -name '*.cpp'; echo "$here/mediainfo/StreamContents.cpp" "$here/mediainfo/AudioFormat.cpp" "$here/api/Ole32Lookup.cpp" "$here/text/AnsiText.cpp")
if printf '%s\n' $fuzz_sources | FUZZ_FLAGS="${fuzz_flags[*]}" xargs -P"$(nproc)" -I{} bash -c \
     'clang++ $FUZZ_FLAGS -c "$1" -o "$fuzz_objects/$(echo "${1#$here/}" | tr / _).o"' _ {} >"$work/fuzz-build.log" 2>&1 &&
   clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
     -I "$here" -I "$here/include" -I "$here/seam" -I "$here/common" -I "$here/platform/include" "$here/fuzz/resolver_fuzz.cpp" "$fuzz_objects"/*.o \
     $(pkg-config --libs gstreamer-1.0 gstreamer-base-1.0 gstreamer-app-1.0 gstreamer-audio-1.0 gstreamer-video-1.0 gstreamer-pbutils-1.0 x11 xext) \
     -lyuv -lpthread -ldl -o "$work/resolver_fuzz" >>"$work/fuzz-build.log" 2>&1; then
  mkdir -p "$corpus"
  for f in "$fixtures"/*; do [ -f "$f" ] && cp -n "$f" "$corpus/" 2>/dev/null; done
  # GStreamer keeps process-wide caches that LeakSanitizer would report at exit.
  if (cd "$work" && GST_DEBUG='*:0' UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=detect_leaks=0 \
        ./resolver_fuzz -max_total_time="$seconds" -max_len=65536 -timeout=30 -print_final_stats=1 \
        -artifact_prefix="$work/resolver_fuzz-" "$corpus"); then
    echo "=== reliability: resolver_fuzz passed"
  else
    echo "=== reliability: resolver_fuzz FAILED"
    for f in "$work"/resolver_fuzz-*; do [ -e "$f" ] && cp "$f" /tmp/ && echo "input kept as /tmp/$(basename "$f")"; done
    status=1
  fi
else
  tail -30 "$work/fuzz-build.log"
  echo "=== reliability: resolver_fuzz build FAILED"
  status=1
fi

echo "=== reliability: races under ThreadSanitizer"
bash "$here/tests/tsan/run-races.sh" || status=1

if [ "${TQ_LONG:-0}" = 1 ]; then
  echo "=== reliability: long runs"
  cmake --build "$here/build" --target tarquen tq_reliability_tests -j"$(nproc)" >/dev/null || status=1
  TQ_LIBRARY="$here/build/libtarquen.so" GST_DEBUG='*:1' "$here/build/tests/tq_reliability_tests" \
    --gtest_filter='Cycles.*:Corpus/*:Races.*' || status=1
fi
exit $status
