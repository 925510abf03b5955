// SPDX-License-Identifier: LGPL-2.1-or-later
#include "Playbin.h"

#include <gst/video/videooverlay.h>

Playbin::Playbin(const std::string& file, Window window, const std::string& audioFilter) {
    // A factory hands out a floating reference; sinking it makes it this object's own, which the
    // destructor gives back.
    element_ = GST_ELEMENT(gst_object_ref_sink(gst_element_factory_make("playbin", nullptr)));
    GstElement* video = gst_element_factory_make("ximagesink", nullptr);
    if (window) gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(video), window);
    gchar* uri = gst_filename_to_uri(file.c_str(), nullptr);
    // playbin takes over the floating references of both sinks, so they are not released here;
    // only the URI string is freed.
    g_object_set(element_, "uri", uri, "video-sink", video, "audio-sink",
                 gst_element_factory_make("pulsesink", nullptr), nullptr);
    g_free(uri);
    if (!audioFilter.empty())
        g_object_set(element_, "audio-filter", gst_parse_bin_from_description(audioFilter.c_str(), TRUE, nullptr),
                     nullptr);
    bus_ = gst_element_get_bus(element_);
}

Playbin::~Playbin() {
    gst_object_unref(bus_);
    // An element must be brought down to the NULL state before its last reference goes.
    gst_element_set_state(element_, GST_STATE_NULL);
    gst_object_unref(element_);
}

bool Playbin::ChangeTo(GstState state) {
    gst_element_set_state(element_, state);
    // The 10 s run anew for each message. Messages popped here are gone for other readers of
    // Bus(), an end of stream included.
    while (GstMessage* m = gst_bus_timed_pop(bus_, 10 * GST_SECOND)) {
        bool reached = false, failed = GST_MESSAGE_TYPE(m) == GST_MESSAGE_ERROR;
        // Elements inside playbin report their changes on the same bus, so only playbin's own
        // count. Going from NULL to PLAYING it passes READY and PAUSED first, and the loop reads
        // on past these.
        if (GST_MESSAGE_TYPE(m) == GST_MESSAGE_STATE_CHANGED && GST_MESSAGE_SRC(m) == GST_OBJECT(element_)) {
            GstState now;
            gst_message_parse_state_changed(m, nullptr, &now, nullptr);
            reached = now == state;
        }
        gst_message_unref(m);
        if (reached || failed) return reached;
    }
    return false;
}

gint64 Playbin::Position() {
    gint64 position = -1;
    return gst_element_query_position(element_, GST_FORMAT_TIME, &position) ? position : -1;
}

bool Playbin::Seek(gint64 position, double rate) {
    if (position < 0) position = Position();
    if (position < 0) return false;
    // The stop type NONE leaves the end of playback as it was; only the start and the rate change.
    return gst_element_seek(element_, rate, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                            GST_SEEK_TYPE_SET, position, GST_SEEK_TYPE_NONE, -1);
}
