// SPDX-License-Identifier: LGPL-2.1-or-later
// Reads small rectangles of a window's pixels on a connection of the probe's own, through shared
// memory (XShm) where the server offers it, else through XGetImage. The window may belong to
// another client: what is read is what the server shows. One thread at a time.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <list>
#include <vector>

class PixelProbe {
public:
    explicit PixelProbe(Display* display);
    ~PixelProbe();
    PixelProbe(const PixelProbe&) = delete;
    PixelProbe& operator=(const PixelProbe&) = delete;

    // The pixels 0x..RRGGBB of the rectangle at (x, y), width x height, of window, row by row,
    // into `pixels`; false when the rectangle could not be read (window gone or too small).
    bool Read(Window window, int x, int y, int width, int height, std::vector<uint32_t>* pixels);

private:
    struct Shared {
        XImage* image = nullptr;
        XShmSegmentInfo segment{};
    };
    Shared* SharedImage(int width, int height);

    Display* display_;
    bool shm_;
    // One image per size read, made on its first read; in place, for the image keeps the address
    // of its segment's description.
    std::list<Shared> shared_;
};
