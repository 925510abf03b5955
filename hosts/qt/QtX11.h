// SPDX-License-Identifier: LGPL-2.1-or-later
// Qt's own X connection, as the host needs it beside the library's. The library reads and draws
// into Qt's windows through a connection of its own, so what Qt asked of the X server (a window
// created, moved or resized) must be done before the library looks.
#pragma once

// Xlib's display type, kept opaque: Xlib's macros clash with Qt's headers.
struct _XDisplay;

// Qt's Xlib display; nullptr when Qt does not run on X11 (the library needs X11 windows).
_XDisplay* QtDisplay();

// Returns once the X server has carried out every request Qt made so far.
void WaitForXServer();
