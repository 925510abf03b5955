// SPDX-License-Identifier: LGPL-2.1-or-later
#include "VideoFrameStore.h"

#include "BgrxScaler.h"

#include <cstddef>
#include <utility>

namespace tq::render {

VideoFrameStore::~VideoFrameStore() {
    if (frame_.sample) gst_sample_unref(frame_.sample);
}

bool ReadFrame(GstSample* sample, VideoFrame* frame) {
    GstCaps* caps = gst_sample_get_caps(sample);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    VideoFrame next;
    if (!caps || !buffer || !gst_video_info_from_caps(&next.info, caps)) return false;
    const GstVideoFormat format = GST_VIDEO_INFO_FORMAT(&next.info);
    if (format == GST_VIDEO_FORMAT_UNKNOWN || format == GST_VIDEO_FORMAT_ENCODED) return false;
    next.width = GST_VIDEO_INFO_WIDTH(&next.info);
    next.height = GST_VIDEO_INFO_HEIGHT(&next.info);
    next.parN = GST_VIDEO_INFO_PAR_N(&next.info) > 0 ? GST_VIDEO_INFO_PAR_N(&next.info) : 1;
    next.parD = GST_VIDEO_INFO_PAR_D(&next.info) > 0 ? GST_VIDEO_INFO_PAR_D(&next.info) : 1;
    GstClockTime pts = GST_BUFFER_PTS(buffer);
    next.timestamp = GST_CLOCK_TIME_IS_VALID(pts) ? static_cast<LONGLONG>(pts / 100) : 0;
    next.sample = sample;
    *frame = next;
    return true;
}

bool VideoFrameStore::Keep(GstSample* sample) {
    VideoFrame next;
    if (!ReadFrame(sample, &next)) return false;
    gst_sample_ref(sample);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::swap(frame_, next);
    }
    // The frame replaced is let go outside the lock: its buffer may go back to a pool.
    if (next.sample) gst_sample_unref(next.sample);
    return true;
}

bool FrameToDib(const VideoFrame& frame, uint8_t* dib) {
    GstVideoFrame mapped;
    if (!frame.Buffer() || !gst_video_frame_map(&mapped, &frame.info, frame.Buffer(), GST_MAP_READ)) return false;
    // At its own size the frame is converted in one pass, without a scratch picture; the rows are
    // written from the last one up (a negative stride), which is the DIB's order.
    const int row = frame.width * 4;
    BgrxScaler scaler;
    const bool drawn =
        scaler.Draw(mapped, PixelRect{0, 0, frame.width, frame.height},
                    BgrxPixels{dib + static_cast<ptrdiff_t>(frame.height - 1) * row, frame.width, frame.height, -row});
    gst_video_frame_unmap(&mapped);
    return drawn;
}

}  // namespace tq::render
