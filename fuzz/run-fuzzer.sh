#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Runs one fuzzer of the fuzz tree (ctest -L fuzz) for FUZZ_SECONDS (default 30) on its corpus,
# which grows across runs in TQ_FUZZ_CORPUS (default /tmp/tarquen-fuzz-corpus)/NAME and is seeded
# here first: byte strings for the text coders, the generated media fixtures (TQ_FIXTURES) for
# the source resolver. Fails when the fuzzer finds a crash, a leak or a sanitizer report; the
# input is kept in /tmp.
#   run-fuzzer.sh FUZZER
set -euo pipefail
fuzzer=${1:?fuzzer executable}
name=$(basename "$fuzzer")
seconds=${FUZZ_SECONDS:-30}
corpus=${TQ_FUZZ_CORPUS:-/tmp/tarquen-fuzz-corpus}/$name
work=$(mktemp -d /tmp/tarquen-fuzz.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$corpus"

options=(-max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$work/$name-")
case $name in
utf7_fuzz)
  printf '\x00+AKM-1' >"$corpus/pound"
  printf '\x01+-+-' >"$corpus/plus"
  printf '\x03+ZeVnLIqe' >"$corpus/run"
  printf '\x02A\x00+\x00\xa3\x00\x3d\xd8\x00\xde' >"$corpus/wide"
  options+=(-max_len=4096)
  leaks=1
  ;;
utf8_fuzz)
  printf 'caf\xc3\xa9 \xe6\x80\xbb\xf0\x9f\x98\x80' >"$corpus/valid"
  printf '\xc0\xaf\xe0\x80\xed\xa0\x80\xf4\x90\x80\x80\xe4\xb8' >"$corpus/malformed"
  options+=(-max_len=4096)
  leaks=1
  ;;
resolver_fuzz)
  for f in "${TQ_FIXTURES:?the media fixtures}"/*; do [ -f "$f" ] && cp -n "$f" "$corpus/"; done
  options+=(-max_len=65536 -timeout=30)
  # GStreamer keeps process-wide caches that LeakSanitizer would report at exit.
  leaks=0
  export GST_DEBUG='*:0'
  ;;
*)
  echo "run-fuzzer: no seeds for $name" >&2
  exit 1
  ;;
esac

echo "fuzzing $name for $seconds s (corpus $corpus)"
if ! (cd "$work" && UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=detect_leaks=$leaks \
      "$fuzzer" "${options[@]}" "$corpus"); then
  for f in "$work/$name"-*; do
    [ -e "$f" ] && cp "$f" /tmp/ && echo "input kept as /tmp/$(basename "$f")"
  done
  exit 1
fi
