// SPDX-License-Identifier: LGPL-2.1-or-later
// What the window and dialog files of this folder share: handle mapping, atoms and the common
// failure of a window call.
#pragma once

#include <windows.h>
#include <X11/Xlib.h>

#include <cstdint>

namespace tq::x11 {

// A window handle carries the X window id.
inline Window WindowOf(HWND hwnd) { return static_cast<Window>(reinterpret_cast<uintptr_t>(hwnd)); }
inline HWND HandleOf(Window window) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(window)); }

// The atom of a name on the shared connection. Call with a DisplayLock held.
Atom AtomLocked(Display* display, const char* name);

// Sets ERROR_INVALID_WINDOW_HANDLE and answers FALSE: the outcome of every window call on a bad
// window, a destroyed window or without a display.
BOOL FailWindowCall();

// The shared connection and the X window of hwnd when both exist, else nullptr (a null handle
// names no window). Call with a DisplayLock held.
Display* DisplayForLocked(HWND hwnd);

}  // namespace tq::x11
