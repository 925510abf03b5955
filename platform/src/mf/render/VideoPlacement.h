// SPDX-License-Identifier: LGPL-2.1-or-later
// Where the video renderer puts the picture: pure geometry, no X or GStreamer.
#pragma once

#include <evr.h>

namespace tq::render {

// A frame's stored size and pixel aspect ratio (parN:parD, 1:1 for square pixels).
struct FrameGeometry {
    int width = 0;
    int height = 0;
    int parN = 1;
    int parD = 1;
};

// The part of the frame shown, in frame pixels.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The source rectangle in frame pixels for a normalized source rectangle (null: the whole
// frame). Out-of-range or inverted values are clamped to the frame. Any thread.
PixelRect SourcePixels(const FrameGeometry& frame, const MFVideoNormalizedRect* source);

// The rectangle (client coordinates) the picture covers inside `destination` for an
// aspect-ratio mode, a word of the framework's flags 1, 2 and 4, each flag with one meaning:
//   1 (preserve picture): the source's display aspect ratio (size x pixel aspect ratio), centred,
//     letterboxed or pillarboxed.
//   2 (preserve pixel): alone, the source's stored pixel grid proportions (size only, no pixel
//     aspect correction), centred. Beside 1 it is the framework's correction for a display whose
//     pixels are not square; X pixels count as square, so 3 draws as 1, as the framework's own
//     renderer, which ignores the flag.
//   4 (non-linear stretch): the picture that 1 or 2 keep is widened to the whole width of the
//     destination instead of being pillarboxed; it is still letterboxed, the stretch being
//     horizontal only. We have no non-linear scaler: the widening is a linear stretch.
//   No flag that keeps an aspect (0, 4): the whole destination.
// An empty source or destination gives an empty rectangle. Any thread.
RECT PicturePlacement(const PixelRect& source, int parN, int parD, const RECT& destination, DWORD mode);

// What of a placed picture lies inside `visible` (the part of the destination within the
// window): the source pixels that land there and the rectangle they cover. `shown` is empty when
// nothing of the picture is visible. Any thread.
struct VisiblePart {
    PixelRect source;
    RECT shown;
};
VisiblePart ClipPlacement(const PixelRect& source, const RECT& picture, const RECT& visible);

// The intersection of two rectangles; empty (right <= left or bottom <= top) when they do not meet.
RECT Intersect(const RECT& a, const RECT& b);
inline bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// True for the aspect-ratio modes the renderer accepts: every word of the flags within
// MFVideoARMode_Mask (0 to 7).
bool IsSupportedAspectMode(DWORD mode);

}  // namespace tq::render
