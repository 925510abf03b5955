#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Runs the binding's tests against a pip-installed copy in a virtual environment of the build
# tree, from a folder outside the source tree, so that `import tarquen` cannot find the sources.
#   bindings/python/test-installed.sh BUILD_DIR [pytest arguments...]
# TARQUEN_LIBRARY names the library under test.
set -euo pipefail
package=$(cd "$(dirname "$0")" && pwd)
build=${1:?build dir}
shift
venv=$build/python-venv
bash "$package/pip-install.sh" "$venv"
outside=$(mktemp -d /tmp/tarquen-pytest.XXXXXX)
trap 'rm -rf "$outside"' EXIT
cd "$outside"
"$venv/bin/python" -P "$package/check_installed.py" "$venv"
"$venv/bin/python" -m pytest -q -p no:cacheprovider "$package/tests" "$@"
