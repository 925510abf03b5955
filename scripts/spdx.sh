#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Puts the licence's SPDX line at the top of every source file of the repository (the files git
# tracks), in the comment syntax of its kind: after a "#!" line, else as the first line. A file
# that has the line in its first five lines is left alone, so running it again changes nothing.
# With --check it changes nothing and fails, naming them, when files lack the line.
#   scripts/spdx.sh [--check]
# Not source, and left alone: documentation (Markdown, README.txt), LICENSE, Debian's control
# files (debian/copyright covers them), pictures, .gitignore.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
check=0
[ "${1:-}" = --check ] && check=1
identifier="SPDX-License-Identifier: LGPL-2.1-or-later"

# The comment that carries the identifier in a file, or nothing for a file that is not source.
comment_for() {
  case $1 in
    include/*.h | *.c | *.S | *.map) echo "/* $identifier */" ;;
    *.h | *.cpp | *.rc | *.rc.in) echo "// $identifier" ;;
    CMakeLists.txt | */CMakeLists.txt | *.cmake | *.cmake.in | *.sh | *.py | *.toml | *.pc.in | \
      *.supp | *suppressions.txt | docs/Doxyfile | debian/rules | .ci/run) echo "# $identifier" ;;
    *.def) echo "; $identifier" ;;
    *.[1-8]) echo ".\\\" $identifier" ;;
  esac
}

# One function, read whole before it runs: the script also puts the line into itself.
main() {
  local file comment lines_before missing=()
  scratch=$(mktemp)
  trap 'rm -f "$scratch"' EXIT
  cd "$here"
  while IFS= read -r file; do
    comment=$(comment_for "$file")
    [ -n "$comment" ] || continue
    head -n 5 "$file" | grep -qF "$identifier" && continue
    missing+=("$file")
    [ "$check" = 1 ] && continue
    lines_before=0
    head -n 1 "$file" | grep -q '^#!' && lines_before=1
    { head -n "$lines_before" "$file"; printf '%s\n' "$comment"; tail -n +"$((lines_before + 1))" "$file"; } >"$scratch"
    cat "$scratch" >"$file"  # keeps the file's mode
  done < <(git ls-files)

  if [ "$check" = 1 ]; then
    for file in "${missing[@]}"; do echo "spdx: no SPDX line in $file"; done
    [ ${#missing[@]} -eq 0 ] && echo "spdx: every source file carries the SPDX line"
    [ ${#missing[@]} -eq 0 ]
  else
    echo "spdx: added the SPDX line to ${#missing[@]} files"
  fi
}
main; exit
