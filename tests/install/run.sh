#!/usr/bin/env bash
# Installs the build into a fresh prefix, builds tests/install/host.c against it with
# pkg-config, and plays a fixture through it.
set -euo pipefail
build=${1:?build dir}; fixtures=${2:?fixtures dir}
prefix=$(mktemp -d /tmp/tarquen-install.XXXXXX)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig:$prefix/lib/x86_64-linux-gnu/pkgconfig
# shellcheck disable=SC2046
cc -std=c11 -Wall -Werror -o "$prefix/host" "$(dirname "$0")/host.c" $(pkg-config --cflags --libs tarquen)
"$prefix/host" "$fixtures/h264_aac.mp4"
