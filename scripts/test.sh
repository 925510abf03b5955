#!/usr/bin/env bash
# Sets up, builds and runs every test: a normal build and one with AddressSanitizer and
# UndefinedBehaviorSanitizer, then the Windows builds (32- and 64-bit), their archives
# (scripts/package-windows.sh) and their tests under Wine, the archives' test among them, all
# under a virtual X server and a PulseAudio null sink.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

bash "$here/scripts/setup.sh" "$here/build"
bash "$here/scripts/setup.sh" "$here/build-asan" -DTQ_SANITIZE=ON

source "$here/scripts/test-services.sh"
trap tq_services_stop EXIT
tq_services_start

status=0
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for tree in build build-asan; do
  echo "=== tests: $tree"
  (cd "$here/$tree" && ctest --output-on-failure -j"$jobs" --timeout 300) || status=1
done
echo "=== tests: build-windows"
bash "$here/scripts/test-windows.sh" "$here/build-windows" || status=1
echo "=== tests: build-windows64"
bash "$here/scripts/test-windows.sh" --64 "$here/build-windows64" || status=1
# The Debian packages of the committed tree, checked by lintian and used from a dpkg -x root.
echo "=== packages"
TQ_FIXTURES="$here/build/fixtures" bash "$here/scripts/test-packages.sh" || status=1
# The reliability steps use the fixtures the normal tree's tests made.
TQ_FIXTURES="$here/build/fixtures" bash "$here/scripts/extra-tests.sh" || status=1
# The benchmarks once in their short form, so that they keep working; their figures are not checked.
echo "=== bench (short)"
TQ_BUILD="$here/build" bash "$here/bench/run.sh" --short || status=1
exit $status
