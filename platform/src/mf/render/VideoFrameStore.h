// SPDX-License-Identifier: LGPL-2.1-or-later
// The video renderer's last frame, kept at its native size and in its native format so that it
// can be repainted and handed out as the current image.
#pragma once

#include <windows.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <cstdint>
#include <mutex>

namespace tq::render {

// A decoded frame as it left the decoder: a reference to its sample (no copy of the pixels)
// and the format read from its caps.
struct VideoFrame {
    GstSample* sample = nullptr;  // our reference; null when empty
    GstVideoInfo info{};
    int width = 0;
    int height = 0;
    int parN = 1;
    int parD = 1;
    LONGLONG timestamp = 0;  // presentation time in 100-ns units
    GstBuffer* Buffer() const { return sample ? gst_sample_get_buffer(sample) : nullptr; }
    bool Empty() const { return !sample || width <= 0 || height <= 0; }
};

// Reads the format of the sample's frame (from its caps) into `frame`, which then refers to the
// sample without a reference of its own. False when the sample is not a raw video frame. Any
// thread.
bool ReadFrame(GstSample* sample, VideoFrame* frame);

// Converts the frame to a bottom-up DIB in `dib` (4 x width x height bytes): packed BGRx rows
// of 4 x width bytes, the bottom row first, written in one pass. False when the frame cannot be
// read or converted. Any thread.
bool FrameToDib(const VideoFrame& frame, uint8_t* dib);

class VideoFrameStore {
public:
    VideoFrameStore() = default;
    ~VideoFrameStore();
    VideoFrameStore(const VideoFrameStore&) = delete;
    VideoFrameStore& operator=(const VideoFrameStore&) = delete;

    // Keeps a reference to the sample's frame, replacing the one kept. False (and nothing
    // kept) when the sample is not a raw video frame. Streaming thread.
    bool Keep(GstSample* sample);

    // Runs f(const VideoFrame&) with the store locked; false without a frame. Any thread. f runs
    // under the store's lock: it must not call back into the store.
    template <class F>
    bool With(F&& f) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (frame_.Empty()) return false;
        f(static_cast<const VideoFrame&>(frame_));
        return true;
    }

private:
    std::mutex mutex_;  // guards frame_
    VideoFrame frame_;
};

}  // namespace tq::render
