// SPDX-License-Identifier: LGPL-2.1-or-later
#include "user/x11/X11Window.h"

#include "user/x11/X11Access.h"

namespace tq::x11 {

// Helpers that window calls share: they intern atoms, creating missing ones, set the last error on
// failure, and give a non-null handle the shared connection.
Atom AtomLocked(Display* display, const char* name) { return XInternAtom(display, name, False); }

BOOL FailWindowCall() {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
}

Display* DisplayForLocked(HWND hwnd) {
    if (!hwnd) return nullptr;
    return SharedDisplay();
}

}  // namespace tq::x11
