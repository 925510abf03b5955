// SPDX-License-Identifier: LGPL-2.1-or-later
// The work area of the screen: the part that the window manager's panels and docks leave free,
// where the framework centres dialog boxes (DS_CENTER).
#pragma once

#include <windows.h>
#include <X11/Xlib.h>

namespace tq::x11 {

// The work area of the default screen in root coordinates: _NET_WORKAREA of the root window for
// the current desktop (_NET_CURRENT_DESKTOP, else the first), clipped to the screen, when a
// window manager set it; else the whole screen. The platform links no monitor extension
// (Xinerama, RandR), so the screen is one monitor. DisplayLock held; X errors trapped by the caller.
RECT WorkAreaLocked(Display* display);

}  // namespace tq::x11
