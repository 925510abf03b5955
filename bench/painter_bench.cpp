// SPDX-License-Identifier: LGPL-2.1-or-later
// The video painter's pixel work per frame, beside GStreamer's generic converter set up as the
// painter once had it (linear resampling, threads for pictures over 720p, border filled), and
// beside the two fixed orders of libyuv's steps that the painter chooses between (without the
// painter's correction of BT.709 blues). Decoded frames of 1080p and 480p, I420 and NV12, are
// drawn letterboxed into 640x480 and 1920x1080 images. Prints CPU microseconds per frame (all
// threads) and each one's ratio to the converter's.
//
//   painter_bench [SECONDS_PER_FIGURE]
#include "BgrxScaler.h"
#include "VideoPlacement.h"

#include <gst/gst.h>
#include <gst/video/video.h>
#include <libyuv/convert_argb.h>
#include <libyuv/scale.h>
#include <libyuv/scale_argb.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

using namespace tq::render;

namespace {

// Reads either clock used here: the process's CPU time, which adds up all its threads, or the
// monotonic wall time.
double Seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

// CPU microseconds per call of `draw`, over `seconds` of wall time after one warm-up call.
double CpuMicroseconds(const std::function<void()>& draw, double seconds) {
    // The warm-up call keeps first-use costs, such as touching fresh memory, out of the figure.
    draw();
    int calls = 0;
    // Wall time decides when to stop, CPU time is what gets reported. A converter that spreads its
    // work over four threads is therefore charged for all four, and does not look cheaper for
    // finishing sooner.
    const double cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID), wall0 = Seconds(CLOCK_MONOTONIC);
    while (Seconds(CLOCK_MONOTONIC) - wall0 < seconds) {
        draw();
        ++calls;
    }
    return (Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0) / calls * 1e6;
}

// A decoded frame with smooth gradients and some noise, so that no step meets constant input.
GstBuffer* MakeFrame(const GstVideoInfo& info) {
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, info.size, nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    // A ramp that repeats every 251 bytes plus bits of a multiplicative hash, wrapped to a byte.
    // It depends on the index alone, so each run and each method meets the same picture.
    for (size_t i = 0; i < map.size; ++i) map.data[i] = uint8_t((i % 251) + ((i * 2654435761u) >> 28));
    gst_buffer_unmap(buffer, &map);
    return buffer;
}

struct Figure {
    const char* name;
    double us;
};

}  // namespace

int main(int argc, char** argv) {
    gst_init(&argc, &argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 0.5;
    // Two formats, two frame sizes and two windows make 8 rows of 4 figures each: about 16 s in
    // all at the default half second per figure.
    const struct { int width, height; } frames[] = {{1920, 1080}, {854, 480}}, windows[] = {{640, 480}, {1920, 1080}};
    const GstVideoFormat formats[] = {GST_VIDEO_FORMAT_I420, GST_VIDEO_FORMAT_NV12};
    const uint32_t black = 0xFF000000u;

    std::printf("%-6s %-10s %-10s %10s %10s %6s %12s %6s %12s %6s\n", "format", "frame", "window", "converter",
                "painter", "ratio", "planes-first", "ratio", "argb-first", "ratio");
    for (GstVideoFormat format : formats)
        for (auto f : frames)
            for (auto w : windows) {
                GstVideoInfo in;
                gst_video_info_set_format(&in, format, f.width, f.height);
                GstBuffer* frameBuffer = MakeFrame(in);
                GstVideoFrame frame;
                gst_video_frame_map(&frame, &in, frameBuffer, GST_MAP_READ);
                const PixelRect whole{0, 0, f.width, f.height};
                // The picture keeps its aspect: a 1920x1080 frame in a 640x480 window takes
                // 640x360, and the rest is border.
                const RECT at =
                    PicturePlacement(whole, 1, 1, RECT{0, 0, w.width, w.height}, MFVideoARMode_PreservePicture);
                const int aw = at.right - at.left, ah = at.bottom - at.top;

                GstVideoInfo out;
                gst_video_info_set_format(&out, GST_VIDEO_FORMAT_BGRx, w.width, w.height);
                // The converter does not change frame rates and requires both infos to carry the
                // same one.
                out.fps_n = in.fps_n;
                out.fps_d = in.fps_d;
                // All four methods draw into this one image, one after the other, so they share
                // the same target memory and stride. `pixels` only points into it: the vector must
                // not be resized while that view is in use.
                std::vector<uint8_t> image(out.size);
                const BgrxPixels pixels{image.data(), w.width, w.height, int(GST_VIDEO_INFO_PLANE_STRIDE(&out, 0))};

                // GStreamer's converter, configured as the painter had it.
                const guint threads = 1LL * w.width * w.height <= 1280LL * 720
                                          ? 1u
                                          : std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
                // The converter takes ownership of this structure. A 640x480 window has 307200
                // pixels, under the limit of 921600, and gets one thread; 1920x1080 gets up to
                // four, as far as the machine has them.
                GstStructure* config = gst_structure_new(
                    "GstVideoConverter", GST_VIDEO_CONVERTER_OPT_DEST_X, G_TYPE_INT, int(at.left),
                    GST_VIDEO_CONVERTER_OPT_DEST_Y, G_TYPE_INT, int(at.top), GST_VIDEO_CONVERTER_OPT_DEST_WIDTH,
                    G_TYPE_INT, aw, GST_VIDEO_CONVERTER_OPT_DEST_HEIGHT, G_TYPE_INT, ah,
                    GST_VIDEO_CONVERTER_OPT_FILL_BORDER, G_TYPE_BOOLEAN, TRUE, GST_VIDEO_CONVERTER_OPT_BORDER_ARGB,
                    G_TYPE_UINT, black, GST_VIDEO_CONVERTER_OPT_RESAMPLER_METHOD, GST_TYPE_VIDEO_RESAMPLER_METHOD,
                    GST_VIDEO_RESAMPLER_METHOD_LINEAR, GST_VIDEO_CONVERTER_OPT_THREADS, G_TYPE_UINT, threads, nullptr);
                GstVideoConverter* converter = gst_video_converter_new(&in, &out, config);
                // Wraps the image without copying it. With no destroy function given, releasing
                // the buffer leaves the memory to the vector.
                GstBuffer* outBuffer = gst_buffer_new_wrapped_full(GstMemoryFlags(0), image.data(), image.size(), 0,
                                                                   image.size(), nullptr, nullptr);
                GstVideoFrame outFrame;
                gst_video_frame_map(&outFrame, &out, outBuffer, GST_MAP_WRITE);
                const double gst =
                    CpuMicroseconds([&] { gst_video_converter_frame(converter, &frame, &outFrame); }, seconds);
                // The output is unmapped before its buffer is released. Freeing the converter here
                // also ends its threads before the next figure, whose CPU clock covers the whole
                // process.
                gst_video_frame_unmap(&outFrame);
                gst_buffer_unref(outBuffer);
                gst_video_converter_free(converter);

                // The painter's own steps.
                BgrxScaler scaler;
                // One scaler serves all calls of this figure, so its construction is not timed.
                const double painter = CpuMicroseconds(
                    [&] {
                        scaler.Draw(frame, whole, pixels.Part(at));
                        // The converter fills the border as part of its own call, so the other
                        // three methods must paint it inside the timed call as well for the ratios
                        // to compare equal work.
                        pixels.FillAround(at, black);
                    },
                    seconds);

                // libyuv's steps in each fixed order: the planes scaled to the size shown, then
                // converted; or the frame converted at its own size, then its pixels scaled.
                const bool nv12 = format == GST_VIDEO_FORMAT_NV12;
                auto plane = [&](int p) { return static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, p)); };
                auto stride = [&](int p) { return int(GST_VIDEO_FRAME_PLANE_STRIDE(&frame, p)); };
                // Chroma has half the size in each direction, rounded up so that an odd last
                // column or row keeps its sample: 359 rows of luma need 180 of chroma.
                const int cw = (aw + 1) / 2, ch = (ah + 1) / 2;
                // Room for the scaled planes in one block: for 640x360 that is 230400 bytes of
                // luma and twice 57600 of chroma. It is allocated outside the timed call.
                std::vector<uint8_t> scaled(size_t(aw) * ah + size_t(cw) * ch * 2);
                // I420 uses su and sv as separate planes. NV12 has its U and V interleaved, so it
                // writes rows of 2 * cw bytes from su on, across the space of both.
                uint8_t *sy = scaled.data(), *su = sy + size_t(aw) * ah, *sv = su + size_t(cw) * ch;
                const BgrxPixels shown = pixels.Part(at);
                // The same matrix serves both frame sizes, so the two orders differ only in when
                // they scale.
                const libyuv::YuvConstants* matrix = &libyuv::kYuvH709Constants;
                const double planesFirst = CpuMicroseconds(
                    [&] {
                        if (nv12) {
                            libyuv::NV12Scale(plane(0), stride(0), plane(1), stride(1), f.width, f.height, sy, aw, su,
                                              2 * cw, aw, ah, libyuv::kFilterBilinear);
                            // libyuv's ARGB lies in memory as B, G, R, A, which matches BGRx, so
                            // the result goes straight into the image without reordering.
                            libyuv::NV12ToARGBMatrix(sy, aw, su, 2 * cw, shown.data, shown.stride, matrix, aw, ah);
                        } else {
                            libyuv::I420Scale(plane(0), stride(0), plane(1), stride(1), plane(2), stride(2), f.width,
                                              f.height, sy, aw, su, cw, sv, cw, aw, ah, libyuv::kFilterBilinear);
                            libyuv::I420ToARGBMatrix(sy, aw, su, cw, sv, cw, shown.data, shown.stride, matrix, aw, ah);
                        }
                        pixels.FillAround(at, black);
                    },
                    seconds);
                // Holds the whole frame at its own size, four bytes a pixel: 8294400 bytes for
                // 1080p, whatever the window's size.
                std::vector<uint8_t> converted(size_t(f.width) * f.height * 4);
                const double argbFirst = CpuMicroseconds(
                    [&] {
                        if (nv12)
                            libyuv::NV12ToARGBMatrix(plane(0), stride(0), plane(1), stride(1), converted.data(),
                                                     f.width * 4, matrix, f.width, f.height);
                        else
                            libyuv::I420ToARGBMatrix(plane(0), stride(0), plane(1), stride(1), plane(2), stride(2),
                                                     converted.data(), f.width * 4, matrix, f.width, f.height);
                        // This order scales four bytes per pixel where the other scales one and a
                        // half, but converts at the frame's size rather than the shown one. Which
                        // costs less thus depends on how far the picture is enlarged or reduced.
                        libyuv::ARGBScale(converted.data(), f.width * 4, f.width, f.height, shown.data, shown.stride,
                                          aw, ah, libyuv::kFilterBilinear);
                        pixels.FillAround(at, black);
                    },
                    seconds);

                char frameName[16], windowName[16];
                std::snprintf(frameName, sizeof frameName, "%dx%d", f.width, f.height);
                std::snprintf(windowName, sizeof windowName, "%dx%d", w.width, w.height);
                // Each ratio is over the converter's time: 500 us against its 1000 us prints 0.50,
                // and a value above 1 means more CPU than the converter.
                std::printf("%-6s %-10s %-10s %10.0f %10.0f %6.2f %12.0f %6.2f %12.0f %6.2f\n",
                            gst_video_format_to_string(format), frameName, windowName, gst, painter, painter / gst,
                            planesFirst, planesFirst / gst, argbFirst, argbFirst / gst);
                // Only now, since all four methods read the planes through this mapping; the
                // buffer's reference goes after it.
                gst_video_frame_unmap(&frame);
                gst_buffer_unref(frameBuffer);
            }
    return 0;
}
