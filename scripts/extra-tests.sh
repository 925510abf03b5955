#!/usr/bin/env bash
# Extra checks run after the ctest suites: fuzzing of the text coders (UTF-7, UTF-8) with
# libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer, built with clang from the
# coders' own sources, which need no platform call. Exits non-zero when a build fails or a
# fuzzer finds a crash.
#   FUZZ_SECONDS (default 20) sets how long each fuzzer runs; the corpora grow across runs in
#   TQ_FUZZ_CORPUS (default /tmp/tarquen-fuzz-corpus/<target>).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${FUZZ_SECONDS:-20}
corpus_root=${TQ_FUZZ_CORPUS:-/tmp/tarquen-fuzz-corpus}
work=$(mktemp -d /tmp/tarquen-fuzz.XXXXXX)
trap 'rm -rf "$work"' EXIT

# fuzz_target NAME SOURCE... : builds fuzz/NAME.cpp with the sources and runs it.
fuzz_target() {
  local name=$1; shift
  local corpus=$corpus_root/$name
  echo "=== extra: $name (libFuzzer, ASan+UBSan, ${seconds} s)"
  echo "--- building $work/$name from fuzz/$name.cpp $*"
  local sources=()
  for s in "$@"; do sources+=("$here/$s"); done
  clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I "$here" -I "$here/seam" -I "$here/common" -I "$here/platform/include" "$here/fuzz/$name.cpp" "${sources[@]}" -o "$work/$name"
  mkdir -p "$corpus"
  seed_$name "$corpus"
  echo "--- running $name for ${seconds} s (corpus $corpus)"
  if ! (cd "$work" && UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=detect_leaks=1 \
        "./$name" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 -artifact_prefix="$work/$name-" "$corpus"); then
    echo "=== extra: $name FAILED"
    for f in "$work/$name"-crash-* "$work/$name"-leak-* "$work/$name"-timeout-*; do
      [ -e "$f" ] && cp "$f" /tmp/ && echo "crash input kept as /tmp/$(basename "$f")"
    done
    return 1
  fi
  echo "=== extra: $name passed"
}

seed_utf7_fuzz() {
  printf '\x00+AKM-1' >"$1/pound"
  printf '\x01+-+-' >"$1/plus"
  printf '\x03+ZeVnLIqe' >"$1/run"
  printf '\x02A\x00+\x00\xa3\x00\x3d\xd8\x00\xde' >"$1/wide"
}
seed_utf8_fuzz() {
  printf 'caf\xc3\xa9 \xe6\x80\xbb\xf0\x9f\x98\x80' >"$1/valid"
  printf '\xc0\xaf\xe0\x80\xed\xa0\x80\xf4\x90\x80\x80\xe4\xb8' >"$1/malformed"
}

status=0
fuzz_target utf7_fuzz text/Utf7Coder.cpp || status=1
fuzz_target utf8_fuzz text/Utf8Text.cpp || status=1
bash "$here/scripts/reliability.sh" || status=1
exit $status
