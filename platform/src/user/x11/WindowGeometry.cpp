// SPDX-License-Identifier: LGPL-2.1-or-later
#include "user/x11/WindowGeometry.h"

#include "user/x11/X11Access.h"

#include <algorithm>

namespace tq::x11 {

bool WindowGeometry::ClientRectLocked(Display* display, Window window, RECT& rect) {
    XWindowAttributes attributes{};
    Status status = 0;
    bool ok = Trapped([&] { status = XGetWindowAttributes(display, window, &attributes); });
    // Both results count: the trap's and Xlib's own status, which starts at 0. On failure rect
    // keeps its old contents.
    if (!ok || !status) return false;
    rect = RECT{0, 0, attributes.width, attributes.height};
    return true;
}

bool WindowGeometry::SetPosLocked(Display* display, Window window, Window insertAfter, int x, int y, int cx, int cy,
                                  UINT flags) {
    return Trapped([&] {
        // X refuses a zero size; the smallest client area is one pixel.
        if (!(flags & SWP_NOSIZE))
            XResizeWindow(display, window, static_cast<unsigned>(std::max(1, ClientWidth(cx))),
                          static_cast<unsigned>(std::max(1, ClientHeight(cy))));
        if (!(flags & SWP_NOMOVE)) XMoveWindow(display, window, x, y);
        // Leaves only the lambda; the resize and move above still take effect.
        if (flags & SWP_NOZORDER) return;
        if (insertAfter == None) {
            XRaiseWindow(display, window);
        } else {
            XWindowChanges changes{};
            changes.sibling = insertAfter;
            // Places the window directly beneath insertAfter, which X accepts only if the two are
            // siblings.
            changes.stack_mode = Below;
            XConfigureWindow(display, window, CWSibling | CWStackMode, &changes);
        }
    });
}

int WindowGeometry::Metric(int index) {
    switch (index) {
        case SM_CXBORDER:
        case SM_CYBORDER: return kBorder;
        case SM_CYCAPTION: return kCaption;
        case SM_CXSCREEN:
        case SM_CYSCREEN: {
            DisplayLock lock;
            Display* display = SharedDisplay();
            if (!display) return 0;
            Screen* screen = DefaultScreenOfDisplay(display);
            return index == SM_CXSCREEN ? WidthOfScreen(screen) : HeightOfScreen(screen);
        }
        default: return 0;
    }
}

}  // namespace tq::x11
