// GStreamer errors logged while a test that reads real media runs; it fails on any.
#pragma once

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

// Collects the messages GStreamer logs at error level from construction to destruction, then
// reports each as a test failure; the callback may run on GStreamer's own threads, so a lock
// guards the list.
class TGstErrorWatch {
public:
    TGstErrorWatch() { gst_debug_add_log_function(&TGstErrorWatch::Log, this, nullptr); }
    ~TGstErrorWatch() {
        gst_debug_remove_log_function_by_data(this);
        std::lock_guard<std::mutex> guard(lock_);
        for (const std::string& e : errors_) ADD_FAILURE() << "GStreamer error: " << e;
    }

private:
    static void Log(GstDebugCategory* category, GstDebugLevel level, const gchar*, const gchar*, gint, GObject*,
                    GstDebugMessage* message, gpointer self) {
        if (level != GST_LEVEL_ERROR) return;
        auto* watch = static_cast<TGstErrorWatch*>(self);
        std::lock_guard<std::mutex> guard(watch->lock_);
        // The text is copied at once, since the message belongs to GStreamer and lasts only for
        // this call.
        watch->errors_.push_back(std::string(gst_debug_category_get_name(category)) + ": " +
                                 gst_debug_message_get(message));
    }
    std::mutex lock_;
    std::vector<std::string> errors_;
};
