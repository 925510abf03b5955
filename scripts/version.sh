#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# The project's version, which project(VERSION) in CMakeLists.txt defines and everything else
# follows: the libraries, tarquen.pc and the CMake packages, the resource script's version block
# and About box, the Windows archives' names and the reference documentation take it from there;
# the files that cannot read it carry it as text and are checked.
#   scripts/version.sh            prints it (0.1.0.1)
#   scripts/version.sh --check    fails, naming them, when debian/changelog or the Python
#                                 package's metadata carry another version
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
version=$(sed -n 's/^project(Tarquen VERSION \([0-9.]*\) .*/\1/p' "$here/CMakeLists.txt")
[ -n "$version" ] || { echo "version: no project(Tarquen VERSION ...) in CMakeLists.txt" >&2; exit 1; }
if [ "${1:-}" != --check ]; then
  echo "$version"
  exit 0
fi

status=0
follows() {  # follows WHAT VERSION_FOUND
  if [ "$2" = "$version" ]; then
    echo "version: $1 has $version"
  else
    echo "version: $1 has '$2', not the project's $version (CMakeLists.txt)"
    status=1
  fi
}
follows debian/changelog "$(sed -n '1s/^tarquen (\([^)]*\)).*/\1/p' "$here/debian/changelog")"
follows bindings/python/pyproject.toml "$(sed -n 's/^version = "\(.*\)"$/\1/p' "$here/bindings/python/pyproject.toml")"
exit $status
