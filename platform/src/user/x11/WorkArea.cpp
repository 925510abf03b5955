// SPDX-License-Identifier: LGPL-2.1-or-later
#include "user/x11/WorkArea.h"

#include "user/x11/X11Window.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <vector>

namespace tq::x11 {

namespace {

// The 32-bit CARDINAL values of a property of the root window; empty when it is absent or of
// another type or format. Xlib hands 32-bit items over as longs.
std::vector<long> RootCardinalsLocked(Display* display, const char* name) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(display, DefaultRootWindow(display), AtomLocked(display, name), 0, 1 << 12, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        type == XA_CARDINAL && format == 32 && data) {
        const long* items = reinterpret_cast<const long*>(data);
        values.assign(items, items + count);
    }
    if (data) XFree(data);
    return values;
}

}  // namespace

RECT WorkAreaLocked(Display* display) {
    Screen* screen = DefaultScreenOfDisplay(display);
    const RECT whole{0, 0, WidthOfScreen(screen), HeightOfScreen(screen)};
    const std::vector<long> areas = RootCardinalsLocked(display, "_NET_WORKAREA");  // x, y, width, height per desktop
    const std::vector<long> current = RootCardinalsLocked(display, "_NET_CURRENT_DESKTOP");
    size_t desktop = current.empty() ? 0 : static_cast<size_t>(current[0]);
    if (desktop >= areas.size() / 4) desktop = 0;
    if (areas.size() < 4) return whole;
    const long* area = &areas[desktop * 4];
    // What a window manager says is clipped to the screen; an area outside it counts as none.
    RECT out{static_cast<LONG>(std::max<long>(area[0], whole.left)),
             static_cast<LONG>(std::max<long>(area[1], whole.top)),
             static_cast<LONG>(std::min<long>(area[0] + area[2], whole.right)),
             static_cast<LONG>(std::min<long>(area[1] + area[3], whole.bottom))};
    return out.left < out.right && out.top < out.bottom ? out : whole;
}

}  // namespace tq::x11
