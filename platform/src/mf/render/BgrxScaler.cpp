// SPDX-License-Identifier: LGPL-2.1-or-later
#include "BgrxScaler.h"

#include <libyuv/convert_argb.h>
#include <libyuv/planar_functions.h>
#include <libyuv/scale.h>
#include <libyuv/scale_argb.h>

#include <algorithm>

namespace tq::render {

const char kDrawnFormats[] = "{BGRx,BGRA,I420,YV12,NV12,NV21,Y42B,Y444}";

namespace {

using PlanarToBgrx = int (*)(const uint8_t*, int, const uint8_t*, int, const uint8_t*, int, uint8_t*, int,
                             const libyuv::YuvConstants*, int, int);
using PlanarScale = int (*)(const uint8_t*, int, const uint8_t*, int, const uint8_t*, int, int, int, uint8_t*, int,
                            uint8_t*, int, uint8_t*, int, int, int, libyuv::FilterMode);
using SemiPlanarToBgrx = int (*)(const uint8_t*, int, const uint8_t*, int, uint8_t*, int, const libyuv::YuvConstants*,
                                 int, int);

// How libyuv reads a format: three planes, luma and interleaved chroma (scaled with NV12Scale,
// which keeps the chroma order), or neither: 32-bit pixels that are drawn as they are (libyuv's
// ARGB is blue, green, red, alpha in memory).
struct Layout {
    GstVideoFormat format;
    PlanarToBgrx planar;
    PlanarScale planarScale;
    SemiPlanarToBgrx semiPlanar;
};

constexpr Layout kLayouts[] = {
    {GST_VIDEO_FORMAT_BGRx, nullptr, nullptr, nullptr},
    {GST_VIDEO_FORMAT_BGRA, nullptr, nullptr, nullptr},
    {GST_VIDEO_FORMAT_I420, libyuv::I420ToARGBMatrix, libyuv::I420Scale, nullptr},
    {GST_VIDEO_FORMAT_YV12, libyuv::I420ToARGBMatrix, libyuv::I420Scale, nullptr},  // planes found by component
    {GST_VIDEO_FORMAT_Y42B, libyuv::I422ToARGBMatrix, libyuv::I422Scale, nullptr},
    {GST_VIDEO_FORMAT_Y444, libyuv::I444ToARGBMatrix, libyuv::I444Scale, nullptr},
    {GST_VIDEO_FORMAT_NV12, nullptr, nullptr, libyuv::NV12ToARGBMatrix},
    {GST_VIDEO_FORMAT_NV21, nullptr, nullptr, libyuv::NV21ToARGBMatrix},
};

const Layout* LayoutOf(GstVideoFormat format) {
    for (const Layout& layout : kLayouts)
        if (layout.format == format) return &layout;
    return nullptr;
}

// libyuv's matrix for the frame's colours, and how far U must be moved from 128 (in 1/1024 of its
// distance) for blue to come out right: libyuv's SIMD rows hold the weight of U in blue to 2.0
// (an 8-bit coefficient), where studio-range BT.709 has 2.112 and BT.2020 2.142. Green, which U
// feeds with a far smaller weight, moves by about a level at most.
struct Matrix {
    const libyuv::YuvConstants* constants;
    int blueGain;
};

Matrix MatrixOf(const GstVideoColorimetry& colour) {
    const bool full = colour.range == GST_VIDEO_COLOR_RANGE_0_255;
    switch (colour.matrix) {
        case GST_VIDEO_COLOR_MATRIX_BT709:
            return full ? Matrix{&libyuv::kYuvF709Constants, 0} : Matrix{&libyuv::kYuvH709Constants, 58};
        case GST_VIDEO_COLOR_MATRIX_BT2020:
            return full ? Matrix{&libyuv::kYuvV2020Constants, 0} : Matrix{&libyuv::kYuv2020Constants, 73};
        default: return Matrix{full ? &libyuv::kYuvJPEGConstants : &libyuv::kYuvI601Constants, 0};
    }
}

// A picture as libyuv takes it: luma (or the packed pixels), then U and V, or the interleaved
// chroma alone in plane 1.
struct Planes {
    const uint8_t* data[3] = {};
    int stride[3] = {};
    int width = 0;
    int height = 0;
};

// The frame's planes from the source rectangle's corner on, in Y, U, V order whatever order
// they are stored in.
Planes PlanesOf(const GstVideoFrame& frame, const Layout& layout, const PixelRect& source) {
    const GstVideoFormatInfo* info = frame.info.finfo;
    Planes planes;
    planes.width = source.width;
    planes.height = source.height;
    // Component `comp`'s samples in plane `plane`, `bytes` apart, from `start` (its first sample);
    // a subsampled component from the sample that covers the corner.
    auto take = [&](int c, int plane, int comp, const void* start, int bytes) {
        const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, plane);
        planes.data[c] = static_cast<const uint8_t*>(start) +
                         ptrdiff_t{source.y >> GST_VIDEO_FORMAT_INFO_H_SUB(info, comp)} * stride +
                         ptrdiff_t{source.x >> GST_VIDEO_FORMAT_INFO_W_SUB(info, comp)} * bytes;
        planes.stride[c] = stride;
    };
    if (layout.planar) {
        for (int c = 0; c < 3; ++c)
            take(c, GST_VIDEO_FORMAT_INFO_PLANE(info, c), c, GST_VIDEO_FRAME_COMP_DATA(&frame, c), 1);
    } else if (layout.semiPlanar) {
        take(0, 0, 0, GST_VIDEO_FRAME_PLANE_DATA(&frame, 0), 1);
        take(1, 1, 1, GST_VIDEO_FRAME_PLANE_DATA(&frame, 1), 2);  // U and V pairs, in the format's order
    } else {
        take(0, 0, 0, GST_VIDEO_FRAME_PLANE_DATA(&frame, 0), 4);
    }
    return planes;
}

// Copies a row of `samples` chroma samples `step` bytes apart (U alone, or U and V pairs whose
// U is at `first`), moving each U through `moved`.
void MoveU(const uint8_t* from, uint8_t* to, int samples, int step, int first, const uint8_t (&moved)[256]) {
    if (step == 1) {
        for (int x = 0; x < samples; ++x) to[x] = moved[from[x]];
        return;
    }
    std::copy(from, from + samples * step, to);
    for (int x = first; x < samples * step; x += step) to[x] = moved[from[x]];
}

// The planes with U moved for libyuv's matrix, the moved chroma held in `chroma`.
Planes WithBlueGain(Planes planes, const GstVideoFormatInfo* info, int gain, std::vector<uint8_t>& chroma) {
    const int width = GST_VIDEO_FORMAT_INFO_SCALE_WIDTH(info, 1, planes.width);
    const int height = GST_VIDEO_FORMAT_INFO_SCALE_HEIGHT(info, 1, planes.height);
    // Interleaved chroma is copied whole: U is every other byte of it, from its offset on.
    const int step = GST_VIDEO_FORMAT_INFO_PSTRIDE(info, 1);
    const int row = width * step;
    uint8_t moved[256];
    for (int u = 0; u < 256; ++u) moved[u] = uint8_t(std::clamp(u + (((u - 128) * gain + 512) >> 10), 0, 255));
    chroma.resize(std::max(chroma.size(), size_t(row) * height));
    for (int y = 0; y < height; ++y)
        MoveU(planes.data[1] + ptrdiff_t{y} * planes.stride[1], chroma.data() + ptrdiff_t{y} * row, width, step,
              GST_VIDEO_FORMAT_INFO_POFFSET(info, 1), moved);
    planes.data[1] = chroma.data();
    planes.stride[1] = row;
    return planes;
}

}  // namespace

BgrxPixels BgrxPixels::Part(const RECT& r) const {
    return BgrxPixels{data + static_cast<ptrdiff_t>(r.top) * stride + static_cast<ptrdiff_t>(r.left) * 4,
                      int(r.right - r.left), int(r.bottom - r.top), stride};
}

void BgrxPixels::FillAround(const RECT& keep, uint32_t pixel) const {
    const RECT bands[] = {{0, 0, width, keep.top},
                          {0, keep.bottom, width, height},
                          {0, keep.top, keep.left, keep.bottom},
                          {keep.right, keep.top, width, keep.bottom}};
    for (const RECT& band : bands)
        if (!IsEmpty(band))
            libyuv::ARGBRect(data, stride, band.left, band.top, band.right - band.left, band.bottom - band.top, pixel);
}

bool BgrxScaler::Draw(const GstVideoFrame& frame, const PixelRect& source, const BgrxPixels& out) {
    const Layout* layout = LayoutOf(GST_VIDEO_FRAME_FORMAT(&frame));
    if (!layout || source.width <= 0 || source.height <= 0 || out.width <= 0 || out.height <= 0) return false;
    const Planes in = PlanesOf(frame, *layout, source);
    if (!layout->planar && !layout->semiPlanar)
        return libyuv::ARGBScale(in.data[0], in.stride[0], in.width, in.height, out.data, out.stride, out.width,
                                 out.height, libyuv::kFilterBilinear) == 0;

    const GstVideoFormatInfo* info = frame.info.finfo;
    const Matrix matrix = MatrixOf(frame.info.colorimetry);
    auto convert = [&](Planes p, uint8_t* to, int toStride) {
        if (matrix.blueGain) p = WithBlueGain(p, info, matrix.blueGain, chroma_);
        return (layout->planar ? layout->planar(p.data[0], p.stride[0], p.data[1], p.stride[1], p.data[2], p.stride[2],
                                                to, toStride, matrix.constants, p.width, p.height)
                               : layout->semiPlanar(p.data[0], p.stride[0], p.data[1], p.stride[1], to, toStride,
                                                    matrix.constants, p.width, p.height)) == 0;
    };
    if (in.width == out.width && in.height == out.height) return convert(in, out.data, out.stride);

    // Shrinking to half or less, scaling the planes first converts only the pixels shown; for
    // less, or for growing, converting the source and scaling its pixels costs less (libyuv's
    // plane scalers are fast at whole factors only).
    if (2 * out.width <= in.width && 2 * out.height <= in.height) {
        const int chromaWidth = GST_VIDEO_FORMAT_INFO_SCALE_WIDTH(info, 1, out.width);
        const int chromaHeight = GST_VIDEO_FORMAT_INFO_SCALE_HEIGHT(info, 1, out.height);
        const size_t luma = size_t(out.width) * out.height, chroma = size_t(chromaWidth) * chromaHeight;
        scratch_.resize(std::max(scratch_.size(), luma + 2 * chroma));
        Planes scaled;
        scaled.width = out.width;
        scaled.height = out.height;
        uint8_t* y = scratch_.data();
        uint8_t* u = y + luma;
        uint8_t* v = u + chroma;
        scaled.data[0] = y;
        scaled.stride[0] = out.width;
        bool done;
        if (layout->planar) {
            scaled.data[1] = u;
            scaled.data[2] = v;
            scaled.stride[1] = scaled.stride[2] = chromaWidth;
            done = layout->planarScale(in.data[0], in.stride[0], in.data[1], in.stride[1], in.data[2], in.stride[2],
                                       in.width, in.height, y, out.width, u, chromaWidth, v, chromaWidth, out.width,
                                       out.height, libyuv::kFilterBilinear) == 0;
        } else {
            scaled.data[1] = u;
            scaled.stride[1] = 2 * chromaWidth;
            done =
                libyuv::NV12Scale(in.data[0], in.stride[0], in.data[1], in.stride[1], in.width, in.height, y, out.width,
                                  u, 2 * chromaWidth, out.width, out.height, libyuv::kFilterBilinear) == 0;
        }
        return done && convert(scaled, out.data, out.stride);
    }
    const int stride = in.width * 4;
    scratch_.resize(std::max(scratch_.size(), size_t(stride) * in.height));
    return convert(in, scratch_.data(), stride) &&
           libyuv::ARGBScale(scratch_.data(), stride, in.width, in.height, out.data, out.stride, out.width, out.height,
                             libyuv::kFilterBilinear) == 0;
}

}  // namespace tq::render
