#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Builds the reference documentation of include/tarquen.h and its main page (docs/mainpage.md) as
# HTML with Doxygen (docs/Doxyfile); an undocumented declaration or a documentation error fails
# the build.
#   scripts/docs.sh [OUTPUT_DIR]      (default build/docs; the pages are OUTPUT_DIR/html)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$here/build/docs}" && cd "${1:-$here/build/docs}" && pwd)
command -v doxygen >/dev/null || { echo "docs: doxygen is missing (scripts/setup.sh installs it)" >&2; exit 1; }
cd "$here"
TQ_DOCS_OUT=$out TQ_VERSION=$(bash scripts/version.sh) doxygen docs/Doxyfile
echo "docs: $out/html/index.html"
