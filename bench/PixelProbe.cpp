// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PixelProbe.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <X11/Xutil.h>

namespace {

// A failed read of a vanished window raises BadMatch or BadDrawable, which only makes that read
// fail here.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// Expects 32 bits per pixel. Rows are found through bytes_per_line, since a row may be padded
// beyond its pixels. The mask clears the top byte, which holds no colour: 0xFF102030 is stored as
// 0x102030.
void CopyOut(XImage* image, int width, int height, std::vector<uint32_t>* pixels) {
    pixels->resize(size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image->data + y * image->bytes_per_line);
        for (int x = 0; x < width; ++x) (*pixels)[size_t(y) * width + x] = row[x] & 0xFFFFFF;
    }
}

}  // namespace

PixelProbe::PixelProbe(Display* display) : display_(display), shm_(XShmQueryExtension(display)) {
    // Xlib keeps one error handler for the whole process, so this one also serves the process's
    // other connections, and it stays after the probe is gone.
    XSetErrorHandler(IgnoreError);
}

PixelProbe::~PixelProbe() {
    // The display must still be open here. XDestroyImage does not release shared memory, so the
    // segment is unmapped separately, through the address kept in its description.
    for (Shared& s : shared_) {
        XShmDetach(display_, &s.segment);
        XDestroyImage(s.image);
        shmdt(s.segment.shmaddr);
    }
}

// Only an exact match of both sides is reused. Each new size adds a segment that lives until the
// destructor, so callers do best with few different sizes.
PixelProbe::Shared* PixelProbe::SharedImage(int width, int height) {
    for (Shared& s : shared_)
        if (s.image->width == width && s.image->height == height) return &s;
    // The entry goes into the list before the image is made, because XShmCreateImage keeps the
    // address of its segment member; a failure takes the entry out again.
    Shared& s = shared_.emplace_back();
    const int screen = DefaultScreen(display_);
    s.image = XShmCreateImage(display_, DefaultVisual(display_, screen), DefaultDepth(display_, screen), ZPixmap,
                              nullptr, &s.segment, width, height);
    if (!s.image) {
        shared_.pop_back();
        return nullptr;
    }
    s.segment.shmid = shmget(IPC_PRIVATE, size_t(s.image->bytes_per_line) * height, IPC_CREAT | 0600);
    s.segment.shmaddr = s.image->data = static_cast<char*>(shmat(s.segment.shmid, nullptr, 0));
    s.segment.readOnly = False;
    XShmAttach(display_, &s.segment);
    // Waits until the server has handled the attach, so that it finds the segment before the next
    // line marks it for removal.
    XSync(display_, False);
    shmctl(s.segment.shmid, IPC_RMID, nullptr);  // gone once both sides detach
    return &s;
}

bool PixelProbe::Read(Window window, int x, int y, int width, int height, std::vector<uint32_t>* pixels) {
    if (shm_) {
        Shared* s = SharedImage(width, height);
        if (s && XShmGetImage(display_, window, s->image, x, y, AllPlanes)) {
            CopyOut(s->image, width, height, pixels);
            return true;
        }
        // With shared memory on offer, a failed read is final: XGetImage is not tried as a second
        // way.
        return false;
    }
    XImage* image = XGetImage(display_, window, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image) return false;
    CopyOut(image, width, height, pixels);
    XDestroyImage(image);
    return true;
}
