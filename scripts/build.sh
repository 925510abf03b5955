#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Configures and builds one tree of CMakePresets.json: default (build/), asan (build-asan/), tsan
# (build-tsan/), fuzz (build-fuzz/), mingw-i686 (build-windows/) or mingw-x86_64
# (build-windows64/). BUILD_DIR puts the tree elsewhere. Installs nothing: scripts/setup.sh does
# (with --windows for the mingw trees). TQ_JOBS (default: the processors) caps the build's jobs.
#   scripts/build.sh [PRESET [BUILD_DIR [extra cmake arguments...]]]
# Tarquen.dll is build-windows/windows/Tarquen.dll, its import library libTarquen.dll.a beside it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
preset=${1:-default}
shift || true
tree=()
if [ $# -gt 0 ]; then
  tree=(-B "$1")
  shift
fi
cd "$here"
cmake --preset "$preset" "${tree[@]}" "$@" >/dev/null
if [ ${#tree[@]} -gt 0 ]; then
  cmake --build "${tree[1]}" -j"${TQ_JOBS:-$(nproc)}"
else
  cmake --build --preset "$preset" -j"${TQ_JOBS:-$(nproc)}"
fi
