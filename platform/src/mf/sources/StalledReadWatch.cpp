// SPDX-License-Identifier: LGPL-2.1-or-later
#include "StalledReadWatch.h"

#include <sys/stat.h>

#include <utility>

namespace {
constexpr GstClockTime kTickInterval = 50 * GST_MSECOND;

// The watch handed to a callback of GStreamer: a counted owner, freed with the callback.
gpointer Owner(std::shared_ptr<StalledReadWatch> watch) {
    return new std::shared_ptr<StalledReadWatch>(std::move(watch));
}
void FreeOwner(gpointer owner) { delete static_cast<std::shared_ptr<StalledReadWatch>*>(owner); }
StalledReadWatch* Of(gpointer owner) { return static_cast<std::shared_ptr<StalledReadWatch>*>(owner)->get(); }
}  // namespace

StalledReadWatch::~StalledReadWatch() { Stop(); }

void StalledReadWatch::Watch(GstElement* source) {
    if (!g_object_class_find_property(G_OBJECT_GET_CLASS(source), "location")) return;
    gchar* location = nullptr;
    g_object_get(source, "location", &location, nullptr);
    struct stat st {};
    const bool local = location && stat(location, &st) == 0 && S_ISREG(st.st_mode);
    g_free(location);
    GstPad* pad = local ? gst_element_get_static_pad(source, "src") : nullptr;
    if (!pad) return;
    GstClock* clock = gst_system_clock_obtain();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (source_) {
            gst_object_unref(pad);
            gst_object_unref(clock);
            return;
        }
        source_ = GST_ELEMENT(gst_object_ref(source));
        size_ = static_cast<guint64>(st.st_size);
        lastActivity_ = g_get_monotonic_time();
        tick_ = gst_clock_new_periodic_id(clock, gst_clock_get_time(clock) + kTickInterval, kTickInterval);
    }
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_ALL_BOTH, &StalledReadWatch::OnSourceActivity, Owner(shared_from_this()),
                      FreeOwner);
    gst_clock_id_wait_async(tick_, &StalledReadWatch::OnTick, Owner(shared_from_this()), FreeOwner);
    gst_object_unref(pad);
    gst_object_unref(clock);
}

void StalledReadWatch::Stop() {
    GstElement* source;
    GstClockID tick;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        source = std::exchange(source_, nullptr);
        tick = std::exchange(tick_, nullptr);
    }
    if (tick) {
        gst_clock_id_unschedule(tick);
        gst_clock_id_unref(tick);
    }
    if (source) gst_object_unref(source);
}

GstPadProbeReturn StalledReadWatch::OnSourceActivity(GstPad*, GstPadProbeInfo* info, gpointer self) {
    Of(self)->NoteActivity(info);
    return GST_PAD_PROBE_OK;
}

void StalledReadWatch::NoteActivity(GstPadProbeInfo* info) {
    std::lock_guard<std::mutex> lock(mutex_);
    lastActivity_ = g_get_monotonic_time();
    GstBuffer* buffer = (info->type & GST_PAD_PROBE_TYPE_BUFFER) ? GST_PAD_PROBE_INFO_BUFFER(info) : nullptr;
    if (buffer && GST_BUFFER_OFFSET_IS_VALID(buffer) &&
        GST_BUFFER_OFFSET(buffer) + gst_buffer_get_size(buffer) >= size_)
        readToEnd_ = true;
}

gboolean StalledReadWatch::OnTick(GstClock*, GstClockTime, GstClockID, gpointer self) {
    Of(self)->CheckQuiet();
    return TRUE;
}

void StalledReadWatch::CheckQuiet() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!source_ || reported_ || !readToEnd_) return;
    if (static_cast<GstClockTime>(g_get_monotonic_time() - lastActivity_) * GST_USECOND < kQuietBound) return;
    reported_ = true;
    GError* error =
        g_error_new_literal(GST_STREAM_ERROR, GST_STREAM_ERROR_DEMUX, "the file was read and nothing came of it");
    gst_element_post_message(source_, gst_message_new_error(GST_OBJECT(source_), error, nullptr));
    g_error_free(error);
}
