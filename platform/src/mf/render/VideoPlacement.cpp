// SPDX-License-Identifier: LGPL-2.1-or-later
#include "VideoPlacement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tq::render {

namespace {

// Works out, in integer pixels, which part of a frame is shown and where it lands. SourcePixels
// turns a normalized rectangle into frame pixels, PicturePlacement fits that size into the
// destination under the aspect mode, and ClipPlacement cuts the result to the visible area and
// maps the cut edges back to source pixels. Each step takes the result of the one before it. The
// functions keep no state, so they need no lock.
int ClampScaled(float v, int size) {
    if (!(v >= 0.0f)) return 0;  // also NaN
    if (v >= 1.0f) return size;
    return static_cast<int>(std::lround(static_cast<double>(v) * size));
}

// The largest rectangle of aspect aspectN:aspectD that fits in dest, centred.
RECT FitCentred(const RECT& dest, int64_t aspectN, int64_t aspectD) {
    int64_t dw = dest.right - dest.left;
    int64_t dh = dest.bottom - dest.top;
    int64_t w = dw;
    int64_t h = dh;
    // Cross-multiplying compares the two aspects without division. For 4:3 in 1920x1080, 5760 >
    // 4320, so the width becomes 1440 and the picture spans 240 to 1680. The added half divisor
    // rounds to nearest.
    if (dw * aspectD > dh * aspectN) {
        w = (dh * aspectN + aspectD / 2) / aspectD;  // pillarbox
    } else {
        h = (dw * aspectD + aspectN / 2) / aspectN;  // letterbox
    }
    RECT r;
    r.left = static_cast<LONG>(dest.left + (dw - w) / 2);
    r.top = static_cast<LONG>(dest.top + (dh - h) / 2);
    r.right = static_cast<LONG>(r.left + w);
    r.bottom = static_cast<LONG>(r.top + h);
    return r;
}

}  // namespace

PixelRect SourcePixels(const FrameGeometry& frame, const MFVideoNormalizedRect* source) {
    if (!source) return PixelRect{0, 0, frame.width, frame.height};
    int left = ClampScaled(source->left, frame.width);
    int right = ClampScaled(source->right, frame.width);
    int top = ClampScaled(source->top, frame.height);
    int bottom = ClampScaled(source->bottom, frame.height);
    // An inverted rectangle collapses to zero size here, which PicturePlacement then answers with
    // an empty rectangle.
    if (right < left) right = left;
    if (bottom < top) bottom = top;
    return PixelRect{left, top, right - left, bottom - top};
}

RECT PicturePlacement(const PixelRect& source, int parN, int parD, const RECT& destination, DWORD mode) {
    RECT empty{destination.left, destination.top, destination.left, destination.top};
    if (source.width <= 0 || source.height <= 0) return empty;
    if (destination.right <= destination.left || destination.bottom <= destination.top) return empty;
    // A missing or negative ratio counts as square pixels, which also keeps FitCentred from
    // dividing by zero.
    if (parN <= 0 || parD <= 0) parN = parD = 1;
    RECT picture = destination;
    if (mode & MFVideoARMode_PreservePicture) {
        picture = FitCentred(destination, int64_t{source.width} * parN, int64_t{source.height} * parD);
    } else if (mode & MFVideoARMode_PreservePixel) {
        picture = FitCentred(destination, source.width, source.height);
    }
    // Runs after the fit, so only the horizontal edges change: with mode 5 the 240 to 1680 picture
    // above becomes 0 to 1920.
    if (mode & MFVideoARMode_NonLinearStretch) {
        picture.left = destination.left;
        picture.right = destination.right;
    }
    return picture;
}

RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    // Collapsing the far edges keeps widths and heights from going negative in callers that
    // subtract them.
    if (IsEmpty(r)) r.right = r.left, r.bottom = r.top;
    return r;
}

VisiblePart ClipPlacement(const PixelRect& source, const RECT& picture, const RECT& visible) {
    VisiblePart part{source, Intersect(picture, visible)};
    if (IsEmpty(part.shown) || IsEmpty(picture)) return VisiblePart{PixelRect{source.x, source.y, 0, 0}, part.shown};
    // Map the visible edges back into source pixels along each axis.
    auto edge = [](LONG at, LONG from, LONG length, int srcFrom, int srcLength) {
        return srcFrom + static_cast<int>(std::lround(double(at - from) * srcLength / length));
    };
    const LONG pw = picture.right - picture.left;
    const LONG ph = picture.bottom - picture.top;
    // With a 100-pixel source drawn 200 wide and the first 50 hidden, x0 is 25 and x1 is 100, so
    // 75 source pixels remain.
    int x0 = edge(part.shown.left, picture.left, pw, source.x, source.width);
    int x1 = edge(part.shown.right, picture.left, pw, source.x, source.width);
    int y0 = edge(part.shown.top, picture.top, ph, source.y, source.height);
    int y1 = edge(part.shown.bottom, picture.top, ph, source.y, source.height);
    part.source = PixelRect{x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
    return part;
}

// Combined flags such as 5 pass; a word with a bit outside the mask, such as 8, does not.
bool IsSupportedAspectMode(DWORD mode) { return (mode & ~DWORD{MFVideoARMode_Mask}) == 0; }

}  // namespace tq::render
