#include "VideoFrameStore.h"

#include <gst/video/video.h>

#include <cstring>

namespace tq::render {

bool VideoFrameStore::Keep(GstSample* sample) {
    GstVideoInfo info;
    GstCaps* caps = gst_sample_get_caps(sample);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (!caps || !buffer || !gst_video_info_from_caps(&info, caps)) return false;
    if (GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_BGRx) return false;
    GstVideoFrame mapped;
    if (!gst_video_frame_map(&mapped, &info, buffer, GST_MAP_READ)) return false;

    const int width = GST_VIDEO_FRAME_WIDTH(&mapped);
    const int height = GST_VIDEO_FRAME_HEIGHT(&mapped);
    const auto* from = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&mapped, 0));
    const size_t stride = static_cast<size_t>(GST_VIDEO_FRAME_PLANE_STRIDE(&mapped, 0));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        frame_.width = width;
        frame_.height = height;
        frame_.parN = GST_VIDEO_INFO_PAR_N(&info) > 0 ? GST_VIDEO_INFO_PAR_N(&info) : 1;
        frame_.parD = GST_VIDEO_INFO_PAR_D(&info) > 0 ? GST_VIDEO_INFO_PAR_D(&info) : 1;
        GstClockTime pts = GST_BUFFER_PTS(buffer);
        frame_.timestamp = GST_CLOCK_TIME_IS_VALID(pts) ? static_cast<LONGLONG>(pts / 100) : 0;
        frame_.pixels.resize(frame_.Stride() * height);
        for (int y = 0; y < height; ++y)
            std::memcpy(frame_.pixels.data() + y * frame_.Stride(), from + y * stride, frame_.Stride());
    }
    gst_video_frame_unmap(&mapped);
    return true;
}

}  // namespace tq::render
