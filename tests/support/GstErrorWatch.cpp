// SPDX-License-Identifier: LGPL-2.1-or-later
#include "GstErrorWatch.h"

#include <gst/gst.h>

#include <cstring>

// Receives GStreamer's log messages through a static callback and appends the errors to the watch
// passed as its data pointer. The watch registers itself on construction and unregisters by that
// same pointer on destruction. Messages may come from streaming threads, so the list is touched
// only under the mutex.
class GstErrorLog {
public:
    static void Log(GstDebugCategory* category, GstDebugLevel level, const gchar* file, const gchar*, gint line,
                    GObject*, GstDebugMessage* message, gpointer data) {
        if (level != GST_LEVEL_ERROR) return;
        const char* text = gst_debug_message_get(message);
        // wavparse asks typefinding whether PCM data is DTS; the miss is logged as an error.
        if (std::strstr(text, "Failed to typefind for caps: audio/x-dts")) return;
        auto* watch = static_cast<GstErrorWatch*>(data);
        std::lock_guard<std::mutex> lock(watch->mutex_);
        watch->errors_.push_back(std::string(gst_debug_category_get_name(category)) + " " + file + ":" +
                                 std::to_string(line) + " " + text);
    }
};

GstErrorWatch::GstErrorWatch() {
    gst_init(nullptr, nullptr);
    gst_debug_add_log_function(&GstErrorLog::Log, this, nullptr);
    // The threshold is only ever raised, so a more verbose setting stays in force.
    if (gst_debug_get_default_threshold() < GST_LEVEL_ERROR) gst_debug_set_default_threshold(GST_LEVEL_ERROR);
}

GstErrorWatch::~GstErrorWatch() { gst_debug_remove_log_function_by_data(this); }

std::vector<std::string> GstErrorWatch::Errors() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy made under the lock, so ExpectNone reports failures without holding it.
    return errors_;
}

void GstErrorWatch::ExpectNone() {
    for (const std::string& error : Errors()) ADD_FAILURE() << "GStreamer error: " << error;
}
