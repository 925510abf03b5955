// SPDX-License-Identifier: LGPL-2.1-or-later
#include "XImagePainter.h"

#include "user/x11/WindowGeometry.h"
#include "user/x11/X11Access.h"

#include <libyuv/planar_functions.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>

namespace tq::render {

namespace {

// Converts a frame to BGRx at the drawn size in a client-side X image and puts that image in a
// window. Paint and Prepare share one path: PaintTrapped takes the display lock and an error trap,
// then PaintLocked computes the placement, readies the image and draws into it. Paint puts the
// image at once, while Prepare leaves it pending for PutPrepared. The image and graphics context
// are kept between frames and remade only when the window, visual, depth or size changes.
// Functions ending in Locked expect the display lock to be held.
int LowestBit(unsigned long mask) { return mask ? __builtin_ctzl(mask) : 0; }

// The pixel value of an RGB colour in a TrueColor visual.
unsigned long PixelOf(const Visual* visual, COLORREF color) {
    // Scales 0..255 to the channel's width with rounding, then moves it into place. For mask
    // 0xF800, shift is 11 and max 31, so 128 becomes 16 and the result is 0x8000.
    auto channel = [](unsigned long mask, unsigned value) -> unsigned long {
        if (!mask) return 0;
        int shift = LowestBit(mask);
        unsigned long max = mask >> shift;
        return ((value * max + 127) / 255) << shift;
    };
    // A COLORREF holds red in its low byte and blue in its third.
    return channel(visual->red_mask, color & 0xFF) | channel(visual->green_mask, (color >> 8) & 0xFF) |
           channel(visual->blue_mask, (color >> 16) & 0xFF);
}

// Memory position (0..3) of an 8-bit channel in a 32-bit pixel of the image; -1 if the mask is
// not one whole byte.
int BytePosition(unsigned long mask, int byteOrder) {
    int shift = LowestBit(mask);
    // A zero mask fails here too, as 0 is not 0xFF. Mask 0xFF0000 has shift 16 and gives position
    // 2 in an LSBFirst image, 1 otherwise.
    if (shift % 8 != 0 || (mask >> shift) != 0xFF || shift > 24) return -1;
    return byteOrder == LSBFirst ? shift / 8 : 3 - shift / 8;
}

// Four pixels' byte shuffles (libyuv's ARGBShuffle masks) from BGRx into the image's order.
constexpr uint8_t kToRgbx[16] = {2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15};
// Each entry names the source byte for that output byte: here the pad comes first, then red (2),
// green (1) and blue (0).
constexpr uint8_t kToXrgb[16] = {3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12};
constexpr uint8_t kToXbgr[16] = {3, 0, 1, 2, 7, 4, 5, 6, 11, 8, 9, 10, 15, 12, 13, 14};

// The image's pixel layout: drawable (BGRx, or an order reached from it by `shuffle`) or not.
XImagePainter::PixelOrder OrderOf(const XImage* image, const Visual* visual) {
    if (image->bits_per_pixel != 32) return {};  // FIXME: 16/24-bit visuals
    int r = BytePosition(visual->red_mask, image->byte_order);
    int g = BytePosition(visual->green_mask, image->byte_order);
    int b = BytePosition(visual->blue_mask, image->byte_order);
    // The scaler's own order, so no shuffle pass is needed.
    if (b == 0 && g == 1 && r == 2) return {true, nullptr};
    if (r == 0 && g == 1 && b == 2) return {true, kToRgbx};
    if (r == 1 && g == 2 && b == 3) return {true, kToXrgb};
    if (b == 1 && g == 2 && r == 3) return {true, kToXbgr};
    // Not drawable: EnsureImageLocked then returns false and the paint ends with E_FAIL.
    return {};
}

}  // namespace

XImagePainter::~XImagePainter() { Release(); }

bool XImagePainter::ClientRect(Window window, RECT* client) {
    Display* display = x11::SharedDisplay();
    // Checked before locking, so without a display or window the caller's rectangle is left
    // untouched.
    if (!display || !window) return false;
    x11::DisplayLock lock;
    return x11::WindowGeometry::ClientRectLocked(display, window, *client);
}

HRESULT XImagePainter::Paint(Window window, const VideoFrame& frame, const MFVideoNormalizedRect* source,
                             const RECT* destination, DWORD mode, COLORREF border) {
    return PaintTrapped(window, frame, source, destination, mode, border, true);
}

HRESULT XImagePainter::Prepare(Window window, const VideoFrame& frame, const MFVideoNormalizedRect* source,
                               const RECT* destination, DWORD mode, COLORREF border) {
    return PaintTrapped(window, frame, source, destination, mode, border, false);
}

HRESULT XImagePainter::PaintTrapped(Window window, const VideoFrame& frame, const MFVideoNormalizedRect* source,
                                    const RECT* destination, DWORD mode, COLORREF border, bool put) {
    Display* display = x11::SharedDisplay();
    if (!display) return S_FALSE;
    x11::DisplayLock lock;
    HRESULT hr = E_HANDLE;
    bool clean =
        x11::Trapped([&] { hr = PaintLocked(display, window, frame, source, destination, mode, border, put); });
    // X reports errors asynchronously, so a paint that returned S_OK may still have been refused;
    // the trap's verdict overrides hr.
    return clean ? hr : E_HANDLE;
}

HRESULT XImagePainter::PutPrepared() {
    Display* display = x11::SharedDisplay();
    if (!display || !pending_) return S_FALSE;
    // Cleared before the put, so a prepared image is shown at most once, even if the put fails.
    pending_ = false;
    x11::DisplayLock lock;
    return x11::Trapped([&] { PutLocked(display, pendingX_, pendingY_); }) ? S_OK : E_HANDLE;
}

HRESULT XImagePainter::PaintLocked(Display* display, Window window, const VideoFrame& frame,
                                   const MFVideoNormalizedRect* source, const RECT* destination, DWORD mode,
                                   COLORREF border, bool put) {
    // The image may be redrawn or replaced below, so an earlier prepared picture is no longer
    // valid.
    pending_ = false;
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(display, window, &attrs)) return E_HANDLE;
    if (attrs.visual->c_class != TrueColor && attrs.visual->c_class != DirectColor) return E_FAIL;
    // Must precede the drawing calls, which use gc_ and window_.
    UseWindowLocked(display, window);

    const RECT client{0, 0, attrs.width, attrs.height};
    const RECT dest = destination ? *destination : client;
    const RECT visible = Intersect(dest, client);
    // A destination wholly outside the window needs no drawing and is not an error.
    if (IsEmpty(visible)) return S_OK;
    const PixelRect src = SourcePixels(FrameGeometry{frame.width, frame.height, frame.parN, frame.parD}, source);
    const RECT picture = PicturePlacement(src, frame.parN, frame.parD, dest, mode);
    const VisiblePart part = ClipPlacement(src, picture, visible);
    // The image covers the whole visible part of the destination, bars included, so picture and
    // border appear in one put without flicker.
    const int width = visible.right - visible.left;
    const int height = visible.bottom - visible.top;
    // No picture pixel is visible, so the server fills the area and no image is needed.
    if (IsEmpty(part.shown)) {
        XSetForeground(display, gc_, PixelOf(attrs.visual, border));
        XFillRectangle(display, window, gc_, visible.left, visible.top, width, height);
        return S_OK;
    }
    if (!EnsureImageLocked(display, attrs.visual, attrs.depth, width, height)) return E_FAIL;
    // From window to image coordinates: with the visible part starting at 100 and the picture at
    // 150, the picture starts at column 50 of the image.
    const RECT at{part.shown.left - visible.left, part.shown.top - visible.top, part.shown.right - visible.left,
                  part.shown.bottom - visible.top};
    if (!DrawLocked(frame, part.source, at, border)) return E_FAIL;
    if (put) {
        PutLocked(display, visible.left, visible.top);
    } else {
        pending_ = true;
        pendingX_ = visible.left;
        pendingY_ = visible.top;
    }
    return S_OK;
}

void XImagePainter::UseWindowLocked(Display* display, Window window) {
    // The graphics context is made for one window, so it is reused only while that window stays
    // the same.
    if (window == window_ && gc_) return;
    if (gc_) XFreeGC(display, gc_);
    window_ = window;
    gc_ = XCreateGC(display, window, 0, nullptr);
}

bool XImagePainter::EnsureImageLocked(Display* display, Visual* visual, int depth, int width, int height) {
    // The usual case between frames: same visual, depth and size, so the memory is reused and
    // order_ still applies.
    if (image_ && visual == visual_ && depth == depth_ && image_->width == width && image_->height == height)
        return order_.drawable;
    DropImageLocked(display);
    visual_ = visual;
    depth_ = depth;
    // Shared memory is tried first; a plain image takes over if it was refused before, the
    // extension is missing or the setup fails.
    if (shmRefused_ || !XShmQueryExtension(display) || !MakeShmImageLocked(display, visual, depth, width, height)) {
        // Created without data so that Xlib computes bytes_per_line, which then gives the size to
        // allocate.
        image_ = XCreateImage(display, visual, depth, ZPixmap, 0, nullptr, width, height, 32, 0);
        if (!image_) return false;
        // XDestroyImage frees the data with free().
        image_->data = static_cast<char*>(std::malloc(static_cast<size_t>(image_->bytes_per_line) * height));
        if (!image_->data) {
            XDestroyImage(image_);
            image_ = nullptr;
            return false;
        }
    }
    order_ = OrderOf(image_, visual);
    return order_.drawable;
}

bool XImagePainter::MakeShmImageLocked(Display* display, Visual* visual, int depth, int width, int height) {
    XImage* image = XShmCreateImage(display, visual, depth, ZPixmap, nullptr, &shm_, width, height);
    if (!image) return false;
    // Sized from the stride X chose: a 640x360 image at 32 bits takes 2560 x 360 = 921,600 bytes.
    // Mode 0600 limits access to the same user.
    shm_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
    // shmat signals failure with -1, not null, hence the comparisons below.
    void* at = shm_.shmid >= 0 ? shmat(shm_.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
    bool attached = false;
    if (at != reinterpret_cast<void*>(-1)) {
        shm_.shmaddr = image->data = static_cast<char*>(at);
        shm_.readOnly = False;
        // A refusal (a server on another machine) also fails the paint around us, once: from
        // then on plain images are used.
        attached = x11::Trapped([&] { XShmAttach(display, &shm_); });
    }
    // Marked for removal now: it goes away by itself once both sides have detached.
    if (shm_.shmid >= 0) shmctl(shm_.shmid, IPC_RMID, nullptr);
    if (!attached) {
        if (at != reinterpret_cast<void*>(-1)) shmdt(at);
        // Cleared so that the image no longer points at the detached segment when it is destroyed.
        image->data = nullptr;
        XDestroyImage(image);
        // Remembered for this painter's lifetime, so later size changes go straight to plain
        // images.
        shmRefused_ = true;
        return false;
    }
    image_ = image;
    shmImage_ = true;
    return true;
}

void XImagePainter::DropImageLocked(Display* display) {
    pending_ = false;
    if (!image_) return;
    if (shmImage_) {
        // The server's side goes first, then ours; with both detached, the segment already marked
        // for removal disappears. Without a display only our side is left to undo.
        if (display) XShmDetach(display, &shm_);
        shmdt(shm_.shmaddr);
        // The pixels belong to the segment, not to malloc, so XDestroyImage must not see them.
        image_->data = nullptr;
        shmImage_ = false;
    }
    XDestroyImage(image_);
    image_ = nullptr;
}

bool XImagePainter::DrawLocked(const VideoFrame& frame, const PixelRect& source, const RECT& at, COLORREF border) {
    GstVideoFrame mapped;
    // The decoder's own buffer, read in place.
    if (!frame.Buffer() || !gst_video_frame_map(&mapped, &frame.info, frame.Buffer(), GST_MAP_READ)) return false;
    const BgrxPixels image{reinterpret_cast<uint8_t*>(image_->data), image_->width, image_->height,
                           image_->bytes_per_line};
    // The frame is scaled straight into its place in the image; Part(at) limits the drawing to the
    // picture's rectangle.
    const bool drawn = scaler_.Draw(mapped, source, image.Part(at));
    gst_video_frame_unmap(&mapped);
    if (!drawn) return false;
    // Reorders the COLORREF for BGRx and sets the pad byte: 0x00112233 becomes 0xFF332211.
    image.FillAround(at, 0xFF000000u | ((border & 0xFF) << 16) | (border & 0xFF00) | ((border >> 16) & 0xFF));
    // Runs in place over the whole image after the fill, so picture and bars are converted
    // together.
    if (order_.shuffle)
        libyuv::ARGBShuffle(image.data, image.stride, image.data, image.stride, order_.shuffle, image.width,
                            image.height);
    return true;
}

void XImagePainter::PutLocked(Display* display, int x, int y) {
    if (shmImage_) {
        // The trap's XSync after this makes sure the server has read the segment before the
        // next frame overwrites it.
        XShmPutImage(display, window_, gc_, image_, 0, 0, x, y, image_->width, image_->height, False);
    } else {
        // Xlib copies the pixels into the request, so the image can be overwritten once this
        // returns.
        XPutImage(display, window_, gc_, image_, 0, 0, x, y, image_->width, image_->height);
    }
}

void XImagePainter::Release() {
    Display* display = x11::SharedDisplay();
    if (!display) {
        DropImageLocked(nullptr);  // client-side memory only; the connection is gone
        gc_ = nullptr;
        window_ = 0;
        return;
    }
    x11::DisplayLock lock;
    // The window may already be destroyed, so X errors are trapped and the result is ignored.
    x11::Trapped([&] {
        DropImageLocked(display);
        if (gc_) XFreeGC(display, gc_);
    });
    // With these cleared and the image gone, a second Release, such as the destructor's after
    // Detach, finds nothing to free.
    gc_ = nullptr;
    window_ = 0;
}

}  // namespace tq::render
