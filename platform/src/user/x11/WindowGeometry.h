// SPDX-License-Identifier: LGPL-2.1-or-later
// Sizes and positions of X windows in the terms of the window calls.
//
// X window managers draw the real frame around a top-level window, outside the X window: the
// X window is the client area. The frame metrics below are the ones the system computes outer
// sizes from (client + 2 * border, + caption); SetWindowPos takes such an outer size and removes
// the same metrics again, so an outer size built from a client size gives back that client size.
#pragma once

#include <windows.h>
#include <X11/Xlib.h>

namespace tq::x11 {

class WindowGeometry {
public:
    static constexpr int kBorder = 1;    // SM_CXBORDER, SM_CYBORDER
    static constexpr int kCaption = 23;  // SM_CYCAPTION

    // 0, 0, width, height of window. False on an X error. DisplayLock held.
    static bool ClientRectLocked(Display* display, Window window, RECT& rect);
    // Moves, sizes (outer size, see above) and raises window as the flags say. False on an X
    // error. DisplayLock held.
    static bool SetPosLocked(Display* display, Window window, Window insertAfter, int x, int y, int cx, int cy,
                             UINT flags);
    // The value of a system metric; 0 for an unknown index or a screen size without display.
    // Any thread; takes the DisplayLock itself.
    static int Metric(int index);

    // The client size for an outer size.
    static int ClientWidth(int outerWidth) { return outerWidth - 2 * kBorder; }
    static int ClientHeight(int outerHeight) { return outerHeight - kCaption - 2 * kBorder; }
};

}  // namespace tq::x11
