// SPDX-License-Identifier: LGPL-2.1-or-later
// Turns a decoded frame into 32-bit BGRx pixels at the size they are shown, with libyuv's SIMD
// converters and scalers, reading the decoder's planes in place.
#pragma once

#include "VideoPlacement.h"

#include <gst/video/video.h>

#include <cstdint>
#include <vector>

namespace tq::render {

// The frame formats drawn as they come (the decoders' usual ones, and BGRx for sources of RGB),
// as a caps format list. Others are converted to one of them before the renderer.
extern const char kDrawnFormats[];

// Rows of 32-bit pixels, blue, green, red, pad in memory order; `stride` bytes from a row to the
// one below it (negative for rows stored bottom first).
struct BgrxPixels {
    uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;

    // The part of these pixels inside `r` (which lies within them).
    BgrxPixels Part(const RECT& r) const;
    // Sets every pixel outside `keep` (which lies within them) to 0xFFRRGGBB `pixel`.
    void FillAround(const RECT& keep, uint32_t pixel) const;
};

// Not locked: one owner.
class BgrxScaler {
public:
    // Draws the `source` pixels of the mapped frame scaled (bilinear) to cover all of `out`.
    // False for a format outside kDrawnFormats or an empty rectangle.
    bool Draw(const GstVideoFrame& frame, const PixelRect& source, const BgrxPixels& out);

private:
    // Scaled planes or the converted source picture, and chroma made ready for libyuv's matrix;
    // kept between frames.
    std::vector<uint8_t> scratch_;
    std::vector<uint8_t> chroma_;
};

}  // namespace tq::render
