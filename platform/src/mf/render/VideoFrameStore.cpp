#include "VideoFrameStore.h"

#include <utility>

namespace tq::render {

VideoFrameStore::~VideoFrameStore() {
    if (frame_.sample) gst_sample_unref(frame_.sample);
}

bool VideoFrameStore::Keep(GstSample* sample) {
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
    next.sample = gst_sample_ref(sample);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::swap(frame_, next);
    }
    // The frame replaced is let go outside the lock: its buffer may go back to a pool.
    if (next.sample) gst_sample_unref(next.sample);
    return true;
}

void MatchTiming(const GstVideoInfo& in, GstVideoInfo* out) {
    out->fps_n = in.fps_n;
    out->fps_d = in.fps_d;
    out->interlace_mode = in.interlace_mode;
}

bool FrameToBgrx(const VideoFrame& frame, uint8_t* bgrx) {
    GstBuffer* buffer = frame.Buffer();
    if (!buffer) return false;
    GstVideoInfo out;
    gst_video_info_set_format(&out, GST_VIDEO_FORMAT_BGRx, frame.width, frame.height);
    MatchTiming(frame.info, &out);
    GstBuffer* outBuffer = gst_buffer_new_wrapped_full(GstMemoryFlags(0), bgrx, out.size, 0, out.size, nullptr, nullptr);
    GstVideoFrame from, to;
    bool mapped = gst_video_frame_map(&from, &frame.info, buffer, GST_MAP_READ);
    if (mapped && !gst_video_frame_map(&to, &out, outBuffer, GST_MAP_WRITE)) {
        gst_video_frame_unmap(&from);
        mapped = false;
    }
    if (mapped) {
        if (GST_VIDEO_INFO_FORMAT(&frame.info) == GST_VIDEO_FORMAT_BGRx) {
            gst_video_frame_copy(&to, &from);
        } else {
            GstVideoConverter* converter = gst_video_converter_new(&frame.info, &out, nullptr);
            if (converter) {
                gst_video_converter_frame(converter, &from, &to);
                gst_video_converter_free(converter);
            }
            mapped = converter != nullptr;
        }
        gst_video_frame_unmap(&to);
        gst_video_frame_unmap(&from);
    }
    gst_buffer_unref(outBuffer);
    return mapped;
}

}  // namespace tq::render
