#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Sets up, builds and runs Tarquen's tests under a virtual X server and a PulseAudio null sink
# (scripts/lib/services.sh), as root on Debian 12 (scripts/setup.sh installs what is missing).
#   scripts/test.sh            every tree of CMakePresets.json with its suites: default, asan, tsan
#                              (the race runs), fuzz, and Tarquen.dll's mingw-i686 and mingw-x86_64
#                              under Wine, with their archives (scripts/package-windows.sh); then
#                              the Debian packages (scripts/packages.sh) and the benchmarks once
#                              in their short form, so that they keep working
#   scripts/test.sh TREE...    those trees only, e.g. scripts/test.sh mingw-x86_64
# The suites' labels and what each needs: tests/README.md. TQ_JOBS (default: the processors) caps
# the jobs of the builds and of the suites that run in parallel.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=${TQ_JOBS:-$(nproc)}
export TQ_JOBS=$jobs
everything=false
trees=("$@")
if [ $# -eq 0 ]; then
  everything=true
  trees=(default asan tsan fuzz mingw-i686 mingw-x86_64)
fi

windows=()
for tree in "${trees[@]}"; do
  case $tree in mingw-*) windows=(--windows) ;; esac
done
bash "$here/scripts/setup.sh" "${windows[@]}"

if [ -z "${TQ_SERVICES_DIR:-}" ]; then
  source "$here/scripts/lib/services.sh"
  trap tq_services_stop EXIT
  tq_services_start
fi

cd "$here"
status=0
for tree in "${trees[@]}"; do
  echo "=== tests: $tree"
  bash scripts/build.sh "$tree" || { status=1; continue; }
  # The Windows trees' preset runs their tests one at a time; their archive, which one of the
  # Wine tests uses, is made from what the tree built.
  parallel=(-j"$jobs")
  case $tree in
    mingw-i686) parallel=(); bash scripts/package-windows.sh build-windows || status=1 ;;
    mingw-x86_64) parallel=(); bash scripts/package-windows.sh build-windows64 || status=1 ;;
  esac
  ctest --preset "$tree" "${parallel[@]}" || status=1
done
if $everything; then
  # The Debian packages of the committed tree, checked by lintian and used from a dpkg -x root.
  echo "=== packages"
  TQ_FIXTURES="$here/build/fixtures" bash scripts/packages.sh || status=1
  echo "=== bench (short)"
  TQ_BUILD="$here/build" bash bench/run.sh --short || status=1
fi
exit $status
