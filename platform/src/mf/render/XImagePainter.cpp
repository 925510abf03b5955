#include "XImagePainter.h"

#include "user/x11/WindowGeometry.h"
#include "user/x11/X11Access.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace tq::render {

namespace {

int LowestBit(unsigned long mask) { return mask ? __builtin_ctzl(mask) : 0; }

// The pixel value of an RGB colour in a TrueColor visual.
unsigned long PixelOf(const Visual* visual, COLORREF color) {
    auto channel = [](unsigned long mask, unsigned value) -> unsigned long {
        if (!mask) return 0;
        int shift = LowestBit(mask);
        unsigned long max = mask >> shift;
        return ((value * max + 127) / 255) << shift;
    };
    return channel(visual->red_mask, color & 0xFF) | channel(visual->green_mask, (color >> 8) & 0xFF) |
           channel(visual->blue_mask, (color >> 16) & 0xFF);
}

// Memory position (0..3) of an 8-bit channel in a 32-bit pixel of the image; -1 if the mask is
// not one whole byte.
int BytePosition(unsigned long mask, int byteOrder) {
    int shift = LowestBit(mask);
    if (shift % 8 != 0 || (mask >> shift) != 0xFF || shift > 24) return -1;
    return byteOrder == LSBFirst ? shift / 8 : 3 - shift / 8;
}

GstVideoFormat FormatOf(const XImage* image, const Visual* visual) {
    if (image->bits_per_pixel != 32) return GST_VIDEO_FORMAT_UNKNOWN;  // FIXME: 16/24-bit visuals
    int r = BytePosition(visual->red_mask, image->byte_order);
    int g = BytePosition(visual->green_mask, image->byte_order);
    int b = BytePosition(visual->blue_mask, image->byte_order);
    if (b == 0 && g == 1 && r == 2) return GST_VIDEO_FORMAT_BGRx;
    if (r == 0 && g == 1 && b == 2) return GST_VIDEO_FORMAT_RGBx;
    if (r == 1 && g == 2 && b == 3) return GST_VIDEO_FORMAT_xRGB;
    if (b == 1 && g == 2 && r == 3) return GST_VIDEO_FORMAT_xBGR;
    return GST_VIDEO_FORMAT_UNKNOWN;
}

GstBuffer* WrapMemory(void* data, size_t size) {
    return gst_buffer_new_wrapped_full(GstMemoryFlags(0), data, size, 0, size, nullptr, nullptr);
}

// Linear scaling costs far less than the default cubic one when a large frame is drawn small,
// and looks the same at video sizes. Threads only pay off for large pictures: below about 720p
// their hand-offs cost more CPU time than they save.
guint ConverterThreads(int width, int height) {
    if (1LL * width * height <= 1280LL * 720) return 1;
    return std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
}

}  // namespace

XImagePainter::~XImagePainter() { Release(); }

bool XImagePainter::ClientRect(Window window, RECT* client) {
    Display* display = x11::SharedDisplay();
    if (!display || !window) return false;
    x11::DisplayLock lock;
    return x11::WindowGeometry::ClientRectLocked(display, window, *client);
}

HRESULT XImagePainter::Paint(Window window, const VideoFrame& frame, const MFVideoNormalizedRect* source,
                             const RECT* destination, DWORD mode, COLORREF border) {
    Display* display = x11::SharedDisplay();
    if (!display) return S_FALSE;
    x11::DisplayLock lock;
    HRESULT hr = E_HANDLE;
    bool clean = x11::Trapped([&] { hr = PaintLocked(display, window, frame, source, destination, mode, border); });
    return clean ? hr : E_HANDLE;
}

HRESULT XImagePainter::PaintLocked(Display* display, Window window, const VideoFrame& frame,
                                   const MFVideoNormalizedRect* source, const RECT* destination, DWORD mode,
                                   COLORREF border) {
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(display, window, &attrs)) return E_HANDLE;
    if (attrs.visual->c_class != TrueColor && attrs.visual->c_class != DirectColor) return E_FAIL;
    UseWindowLocked(display, window);

    const RECT client{0, 0, attrs.width, attrs.height};
    const RECT dest = destination ? *destination : client;
    const RECT visible = Intersect(dest, client);
    if (IsEmpty(visible)) return S_OK;
    const PixelRect src = SourcePixels(FrameGeometry{frame.width, frame.height, frame.parN, frame.parD}, source);
    const RECT picture = PicturePlacement(src, frame.parN, frame.parD, dest, mode);
    const VisiblePart part = ClipPlacement(src, picture, visible);
    const int width = visible.right - visible.left;
    const int height = visible.bottom - visible.top;
    if (IsEmpty(part.shown)) {
        XSetForeground(display, gc_, PixelOf(attrs.visual, border));
        XFillRectangle(display, window, gc_, visible.left, visible.top, width, height);
        return S_OK;
    }
    if (!EnsureImageLocked(display, attrs.visual, attrs.depth, width, height)) return E_FAIL;
    const RECT at{part.shown.left - visible.left, part.shown.top - visible.top, part.shown.right - visible.left,
                  part.shown.bottom - visible.top};
    if (!ConvertLocked(frame, part.source, at, border)) return E_FAIL;
    PutLocked(display, visible.left, visible.top);
    return S_OK;
}

void XImagePainter::UseWindowLocked(Display* display, Window window) {
    if (window == window_ && gc_) return;
    if (gc_) XFreeGC(display, gc_);
    window_ = window;
    gc_ = XCreateGC(display, window, 0, nullptr);
}

bool XImagePainter::EnsureImageLocked(Display* display, Visual* visual, int depth, int width, int height) {
    if (image_ && visual == visual_ && depth == depth_ && image_->width == width && image_->height == height)
        return imageFormat_ != GST_VIDEO_FORMAT_UNKNOWN;
    DropImageLocked(display);
    visual_ = visual;
    depth_ = depth;
    if (shmRefused_ || !XShmQueryExtension(display) || !MakeShmImageLocked(display, visual, depth, width, height)) {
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
    imageFormat_ = FormatOf(image_, visual);
    return imageFormat_ != GST_VIDEO_FORMAT_UNKNOWN;
}

bool XImagePainter::MakeShmImageLocked(Display* display, Visual* visual, int depth, int width, int height) {
    XImage* image = XShmCreateImage(display, visual, depth, ZPixmap, nullptr, &shm_, width, height);
    if (!image) return false;
    shm_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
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
        image->data = nullptr;
        XDestroyImage(image);
        shmRefused_ = true;
        return false;
    }
    image_ = image;
    shmImage_ = true;
    return true;
}

void XImagePainter::DropImageLocked(Display* display) {
    if (converter_) gst_video_converter_free(converter_);
    converter_ = nullptr;
    if (!image_) return;
    if (shmImage_) {
        if (display) XShmDetach(display, &shm_);
        shmdt(shm_.shmaddr);
        image_->data = nullptr;
        shmImage_ = false;
    }
    XDestroyImage(image_);
    image_ = nullptr;
}

bool XImagePainter::ConvertLocked(const VideoFrame& frame, const PixelRect& source, const RECT& at, COLORREF border) {
    const guint argb = 0xFF000000u | ((border & 0xFF) << 16) | (border & 0xFF00) | ((border >> 16) & 0xFF);
    const GstVideoInfo& in = frame.info;
    const GstVideoColorimetry& colour = in.colorimetry;
    const ConverterKey key{frame.width, frame.height, int(GST_VIDEO_INFO_FORMAT(&in)), int(colour.range),
                         int(colour.matrix), int(colour.transfer), int(colour.primaries), int(in.chroma_site),
                         source.x, source.y, source.width, source.height, int(at.left), int(at.top), int(at.right),
                         int(at.bottom), int(argb)};
    GstVideoInfo out;
    gst_video_info_set_format(&out, imageFormat_, image_->width, image_->height);
    MatchTiming(in, &out);
    out.stride[0] = image_->bytes_per_line;
    out.size = static_cast<gsize>(image_->bytes_per_line) * image_->height;
    if (!converter_ || key != converterKey_) {
        if (converter_) gst_video_converter_free(converter_);
        GstStructure* config = gst_structure_new(
            "GstVideoConverter", GST_VIDEO_CONVERTER_OPT_SRC_X, G_TYPE_INT, source.x, GST_VIDEO_CONVERTER_OPT_SRC_Y,
            G_TYPE_INT, source.y, GST_VIDEO_CONVERTER_OPT_SRC_WIDTH, G_TYPE_INT, source.width,
            GST_VIDEO_CONVERTER_OPT_SRC_HEIGHT, G_TYPE_INT, source.height, GST_VIDEO_CONVERTER_OPT_DEST_X, G_TYPE_INT,
            int(at.left), GST_VIDEO_CONVERTER_OPT_DEST_Y, G_TYPE_INT, int(at.top), GST_VIDEO_CONVERTER_OPT_DEST_WIDTH,
            G_TYPE_INT, int(at.right - at.left), GST_VIDEO_CONVERTER_OPT_DEST_HEIGHT, G_TYPE_INT,
            int(at.bottom - at.top), GST_VIDEO_CONVERTER_OPT_FILL_BORDER, G_TYPE_BOOLEAN, TRUE,
            GST_VIDEO_CONVERTER_OPT_BORDER_ARGB, G_TYPE_UINT, argb, GST_VIDEO_CONVERTER_OPT_RESAMPLER_METHOD,
            GST_TYPE_VIDEO_RESAMPLER_METHOD, GST_VIDEO_RESAMPLER_METHOD_LINEAR, GST_VIDEO_CONVERTER_OPT_THREADS,
            G_TYPE_UINT, ConverterThreads(image_->width, image_->height), nullptr);
        converter_ = gst_video_converter_new(const_cast<GstVideoInfo*>(&in), &out, config);
        if (!converter_) return false;
        converterKey_ = key;
    }
    GstBuffer* outBuffer = WrapMemory(image_->data, out.size);
    GstVideoFrame inFrame, outFrame;
    // The decoder's own buffer, read in place: the frame is converted and scaled in one pass.
    bool mapped = gst_video_frame_map(&inFrame, const_cast<GstVideoInfo*>(&in), frame.Buffer(), GST_MAP_READ);
    if (mapped && !gst_video_frame_map(&outFrame, &out, outBuffer, GST_MAP_WRITE)) {
        gst_video_frame_unmap(&inFrame);
        mapped = false;
    }
    if (mapped) {
        gst_video_converter_frame(converter_, &inFrame, &outFrame);
        gst_video_frame_unmap(&outFrame);
        gst_video_frame_unmap(&inFrame);
    }
    gst_buffer_unref(outBuffer);
    return mapped;
}

void XImagePainter::PutLocked(Display* display, int x, int y) {
    if (shmImage_) {
        // The trap's XSync after this makes sure the server has read the segment before the
        // next frame overwrites it.
        XShmPutImage(display, window_, gc_, image_, 0, 0, x, y, image_->width, image_->height, False);
    } else {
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
    x11::Trapped([&] {
        DropImageLocked(display);
        if (gc_) XFreeGC(display, gc_);
    });
    gc_ = nullptr;
    window_ = 0;
}

}  // namespace tq::render
