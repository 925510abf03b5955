#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Installs the build into a fresh prefix, builds tests/install/host.c against it with
# pkg-config and plays a fixture through it; then pip-installs the Python binding into that
# prefix and checks that it finds the library there by itself.
set -euo pipefail
build=${1:?build dir}; fixtures=${2:?fixtures dir}
prefix=$(mktemp -d /tmp/tarquen-install.XXXXXX)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig:$prefix/lib/x86_64-linux-gnu/pkgconfig
# shellcheck disable=SC2046
cc -std=c11 -Wall -Werror -o "$prefix/host" "$(dirname "$0")/host.c" $(pkg-config --cflags --libs tarquen x11)
"$prefix/host" "$fixtures/h264_aac.mp4"

binding=$(cd "$(dirname "$0")/../../bindings/python" && pwd)
bash "$binding/pip-install.sh" "$prefix"
(cd "$prefix" && env -u TARQUEN_LIBRARY "$prefix/bin/python" -P "$binding/check_installed.py" "$prefix" "$prefix")
