# SPDX-License-Identifier: LGPL-2.1-or-later
"""Imports tarquen and says where the binding and the library it loaded are; fails unless the
binding lies under BINDING_ROOT, (when given) the library under LIBRARY_ROOT, and the library
answers that there is no player yet.

    python3 -P check_installed.py BINDING_ROOT [LIBRARY_ROOT]
-P keeps this script's folder, which holds the sources, off the import path."""

import sys
from pathlib import Path

import tarquen


def main(binding_root, library_root=None):
    binding = Path(tarquen.__file__).resolve().parent
    library = Path(tarquen.lib._name)
    print(f"tarquen: binding {binding}, library {library}")
    if Path(binding_root).resolve() not in binding.parents:
        return f"the binding is not under {binding_root}"
    if library_root and Path(library_root).resolve() not in library.resolve().parents:
        return f"the library is not under {library_root}"
    state = tarquen.lib.Tarquen_GetState()
    print(f"tarquen: state without a player {state}")
    return 0 if state == tarquen.State.NO_PLAYER else f"the state without a player is {state}, not 8"


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
