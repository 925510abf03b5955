// The video renderer's last frame, kept at its native size so that it can be repainted and
// handed out as the current image.
#pragma once

#include <windows.h>

#include <gst/gst.h>

#include <cstdint>
#include <mutex>
#include <vector>

namespace tq::render {

// A packed BGRx frame (rows of 4 x width bytes, top row first).
struct VideoFrame {
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
    int parN = 1;
    int parD = 1;
    LONGLONG timestamp = 0;  // presentation time in 100-ns units
    size_t Stride() const { return static_cast<size_t>(width) * 4; }
    bool Empty() const { return width <= 0 || height <= 0; }
};

class VideoFrameStore {
public:
    // Copies the sample's BGRx frame, replacing the one kept. False (and nothing kept) when the
    // sample is not a BGRx video frame. Streaming thread.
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
