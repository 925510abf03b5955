// SPDX-License-Identifier: LGPL-2.1-or-later
// Draws the video renderer's frame into an X window: converted from its native format at the size
// shown (BgrxScaler) into an XImage (shared memory when the server offers it, kept from frame to
// frame while the size holds) and put inside the destination rectangle, with the border colour
// where the picture does not cover it.
#pragma once

#include "BgrxScaler.h"
#include "VideoFrameStore.h"
#include "VideoPlacement.h"

#include <evr.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace tq::render {

// Not locked: its owner serialises every call. Lock order: the owner's lock, then DisplayLock
// (taken here).
class XImagePainter {
public:
    XImagePainter() = default;
    ~XImagePainter();
    XImagePainter(const XImagePainter&) = delete;
    XImagePainter& operator=(const XImagePainter&) = delete;

    // Draws the `source` part of `frame` (null: the whole frame), placed by the aspect-ratio
    // mode in `destination` (client coordinates; null: the whole client area), and nothing
    // outside the destination. S_OK when drawn, S_FALSE without a display, E_HANDLE when the
    // window is gone or X refused a request, E_FAIL for a visual we cannot draw into.
    HRESULT Paint(Window window, const VideoFrame& frame, const MFVideoNormalizedRect* source, const RECT* destination,
                  DWORD mode, COLORREF border);
    // Draws as Paint does but leaves the picture in the image, for PutPrepared to put on screen;
    // results as Paint's.
    HRESULT Prepare(Window window, const VideoFrame& frame, const MFVideoNormalizedRect* source,
                    const RECT* destination, DWORD mode, COLORREF border);
    // Puts what Prepare drew, unless anything was drawn since: S_OK when put, S_FALSE when there
    // was nothing to put, E_HANDLE as Paint's.
    HRESULT PutPrepared();

    // The window's client rectangle (0, 0, width, height); false when it cannot be read.
    static bool ClientRect(Window window, RECT* client);

    // Gives up the X resources (image, shared memory, GC); the next Paint makes them anew.
    void Release();

    // How BGRx pixels are put into the order of an image's pixels.
    struct PixelOrder {
        bool drawable = false;             // a 32-bit image with one byte per colour
        const uint8_t* shuffle = nullptr;  // from BGRx (an ARGBShuffle mask); null for BGRx itself
    };

private:
    // Paint (put true) or Prepare (put false), under the display's lock and an error trap.
    HRESULT PaintTrapped(Window window, const VideoFrame& frame, const MFVideoNormalizedRect* source,
                         const RECT* destination, DWORD mode, COLORREF border, bool put);
    // Draws as Paint does; with `put` false the picture stays in the image, pending_ set when
    // there is one to put.
    HRESULT PaintLocked(Display* display, Window window, const VideoFrame& frame, const MFVideoNormalizedRect* source,
                        const RECT* destination, DWORD mode, COLORREF border, bool put);
    void UseWindowLocked(Display* display, Window window);
    bool EnsureImageLocked(Display* display, Visual* visual, int depth, int width, int height);
    bool MakeShmImageLocked(Display* display, Visual* visual, int depth, int width, int height);
    void DropImageLocked(Display* display);
    bool DrawLocked(const VideoFrame& frame, const PixelRect& source, const RECT& at, COLORREF border);
    void PutLocked(Display* display, int x, int y);

    // The window drawn into and its GC.
    Window window_ = 0;
    GC gc_ = nullptr;
    // The image covering the visible destination, and how it was made.
    XImage* image_ = nullptr;
    XShmSegmentInfo shm_{};
    bool shmImage_ = false;
    bool shmRefused_ = false;  // the server would not attach our segment: plain images from now on
    Visual* visual_ = nullptr;
    int depth_ = 0;
    PixelOrder order_;
    BgrxScaler scaler_;
    // A picture drawn by Prepare and not put yet, and where it goes.
    bool pending_ = false;
    int pendingX_ = 0, pendingY_ = 0;
};

}  // namespace tq::render
