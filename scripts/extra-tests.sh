#!/usr/bin/env bash
# Extra checks run after the ctest suites: fuzzing of the UTF-7 coder with libFuzzer under
# AddressSanitizer and UndefinedBehaviorSanitizer, built with clang from the coder's sources.
# Exits non-zero when a step fails or the fuzzer finds a crash.
#   FUZZ_SECONDS (default 20) sets how long the fuzzer runs; the corpus grows across runs in
#   TQ_FUZZ_CORPUS (default /tmp/tarquen-utf7-corpus).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${FUZZ_SECONDS:-20}
corpus=${TQ_FUZZ_CORPUS:-/tmp/tarquen-utf7-corpus}
work=$(mktemp -d /tmp/tarquen-fuzz.XXXXXX)
trap 'rm -rf "$work"' EXIT

echo "=== extra: UTF-7 coder fuzzing (libFuzzer, ASan+UBSan, ${seconds} s)"
echo "--- building $work/utf7_fuzz from fuzz/utf7_fuzz.cpp text/Utf7Coder.cpp"
clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I "$here" -I "$here/platform/include" \
  "$here/fuzz/utf7_fuzz.cpp" "$here/text/Utf7Coder.cpp" -o "$work/utf7_fuzz"

mkdir -p "$corpus"
printf '\x00+AKM-1' >"$corpus/pound"
printf '\x01+-+-' >"$corpus/plus"
printf '\x03+ZeVnLIqe' >"$corpus/run"
printf '\x02A\x00+\x00\xa3\x00\x3d\xd8\x00\xde' >"$corpus/wide"

echo "--- running the fuzzer for ${seconds} s (corpus $corpus)"
if ! (cd "$work" && UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=detect_leaks=1 \
      ./utf7_fuzz -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 -artifact_prefix="$work/" "$corpus"); then
  echo "=== extra: UTF-7 fuzzing FAILED (crash input kept as:)"
  ls "$work"/crash-* "$work"/leak-* "$work"/timeout-* 2>/dev/null || true
  for f in "$work"/crash-* "$work"/leak-* "$work"/timeout-*; do
    [ -e "$f" ] && cp "$f" /tmp/ && echo "copied to /tmp/$(basename "$f")"
  done
  exit 1
fi
echo "=== extra: UTF-7 fuzzing passed"
