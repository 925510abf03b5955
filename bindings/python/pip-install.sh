#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Installs the binding with pip into a virtual environment (made when missing, with Debian's
# python3 and its site packages), offline, from a copy of the package so that the source tree
# stays clean.
#   bindings/python/pip-install.sh VENV
set -euo pipefail
package=$(cd "$(dirname "$0")" && pwd)
venv=${1:?virtual environment}
[ -x "$venv/bin/python" ] || /usr/bin/python3 -m venv --system-site-packages "$venv"
copy=$(mktemp -d /tmp/tarquen-pip.XXXXXX)
trap 'rm -rf "$copy"' EXIT
cp -r "$package/pyproject.toml" "$package/tarquen" "$copy/"
"$venv/bin/pip" install -q --no-build-isolation --no-index --no-deps --force-reinstall "$copy"
