#!/usr/bin/env bash
# Builds Tarquen.dll and the suites built as Windows programs (scripts/build-windows.sh, which
# also runs the build machine's checks, label mingw), makes the build's archive
# (scripts/package-windows.sh), then runs the tests under Wine (label wine)
# in one Wine prefix for the run (wine32; with --64 the 64-bit DLL in a win64 prefix). Starts the
# test services unless the caller already has.
#   scripts/test-windows.sh [--64] [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
arch=() build=$here/build-windows
if [ "${1:-}" = --64 ]; then
  arch=(--64) build=$here/build-windows64
  shift
fi
build=${1:-$build}

bash "$here/scripts/build-windows.sh" "${arch[@]}" "$build"
# The archive of this build, which one of the Wine tests uses.
bash "$here/scripts/package-windows.sh" "$build"
if [ -z "${TQ_SERVICES_DIR:-}" ]; then
  source "$here/scripts/test-services.sh"
  trap tq_services_stop EXIT
  tq_services_start
fi
# One at a time: Wine's media framework, several sessions at once on a loaded machine, now and
# then leaves a load or a shutdown waiting until the test's time-out. A test that fails is run
# once more: Wine 8's renderer and session now and then stall a video for good (GetCurrentImage
# that never returns, a start that never comes), which the library bounds but a row cannot pass;
# a test that fails twice fails the run.
cd "$build" && ctest -L wine --output-on-failure -j1 --timeout 300 --repeat until-pass:2
