// SPDX-License-Identifier: LGPL-2.1-or-later
#include "StalledReadWatch.h"

#include "mf/startup/FrameworkStart.h"

#include <dirent.h>
#include <sys/stat.h>
#include <tq_testing.h>

#include <atomic>
#include <cstdio>
#include <utility>

namespace {
// Ends the discovery of a local file that was read to its end and then went quiet, by posting an
// error from its source element. Watch installs a pad probe, which stamps each activity and notes
// when the end is reached, and a periodic tick, which compares that stamp with the quiet bound.
// Both callbacks own the watch through a shared_ptr, so it must be held by one before Watch is
// called, and Stop must be called explicitly: the destructor cannot run while the tick still owns
// the watch.
constexpr GstClockTime kTickInterval = 50 * GST_MSECOND;

// The watch handed to a callback of GStreamer: a counted owner, freed with the callback.
gpointer Owner(std::shared_ptr<StalledReadWatch> watch) {
    return new std::shared_ptr<StalledReadWatch>(std::move(watch));
}
void FreeOwner(gpointer owner) { delete static_cast<std::shared_ptr<StalledReadWatch>*>(owner); }
StalledReadWatch* Of(gpointer owner) { return static_cast<std::shared_ptr<StalledReadWatch>*>(owner)->get(); }
}  // namespace

// The second field of each thread's schedstat: its time on a run queue, waiting for a processor.
guint64 StalledReadWatch::ProcessRunQueueWait() {
    guint64 total = 0;
    DIR* tasks = opendir("/proc/self/task");
    // With a total of 0 at every look CheckQuiet never has a baseline, so quiet is then judged by
    // elapsed time alone.
    if (!tasks) return 0;
    while (const dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.') continue;
        char path[300];
        std::snprintf(path, sizeof path, "/proc/self/task/%s/schedstat", task->d_name);
        // A thread can end between the directory read and this open; it is then left out of the
        // sum.
        if (FILE* stat = std::fopen(path, "r")) {
            unsigned long long ran = 0, waited = 0;
            if (std::fscanf(stat, "%llu %llu", &ran, &waited) == 2) total += waited;
            std::fclose(stat);
        }
    }
    closedir(tasks);
    return total;
}

StalledReadWatch::~StalledReadWatch() { Stop(); }

void StalledReadWatch::Watch(GstElement* source) {
    if (!g_object_class_find_property(G_OBJECT_GET_CLASS(source), "location")) return;
    gchar* location = nullptr;
    g_object_get(source, "location", &location, nullptr);
    struct stat st {};
    // A location that is a URL fails stat, and directories, pipes and devices are not regular
    // files, so none of these is watched.
    const bool local = location && stat(location, &st) == 0 && S_ISREG(st.st_mode);
    g_free(location);
    GstPad* pad = local ? gst_element_get_static_pad(source, "src") : nullptr;
    if (!pad) return;
    GstClock* clock = gst_system_clock_obtain();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The first source wins: until Stop, another one is let go without a probe or a tick.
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
        // Taking the source under the lock is what keeps Stop's promise: a check in progress
        // finishes first, and a later tick finds null and posts nothing. A second Stop finds both
        // null and does nothing.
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
    // In a file of 1000 bytes, a buffer of 100 at offset 900 reaches 1000 and sets the mark. The
    // mark stays set if the demuxer then goes back to read earlier parts.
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
    const guint64 waited = runQueueWait_();
    // The first look has no earlier value to compare with, so it never counts as starved. Later, a
    // total that grows from 100 ms to 130 ms gives 30 ms, above the 25 ms limit, and the quiet
    // starts anew.
    const bool starved = lastRunQueueWait_ != 0 && waited - lastRunQueueWait_ > kTickInterval / 2;
    lastRunQueueWait_ = waited;
    if (starved) lastActivity_ = g_get_monotonic_time();
    // The clock counts microseconds, the bound nanoseconds: 300,000 µs of quiet become 300,000,000
    // ns and meet it. Shorter quiet waits for the next tick.
    if (static_cast<GstClockTime>(g_get_monotonic_time() - lastActivity_) * GST_USECOND < kQuietBound) return;
    reported_ = true;
    GError* error =
        g_error_new_literal(GST_STREAM_ERROR, GST_STREAM_ERROR_DEMUX, "the file was read and nothing came of it");
    // Posted with mutex_ held, so Stop cannot return halfway through. A synchronous bus handler
    // must not call into the watch from here, because the mutex is not recursive.
    gst_element_post_message(source_, gst_message_new_error(GST_OBJECT(source_), error, nullptr));
    g_error_free(error);
}

namespace {

// The run-queue waits of the hook's machine: none, or 40 ms more at every look.
guint64 NeverWaited() { return 0; }
// Each look adds 40 ms, more than half the tick interval, so every look after a watch's first
// counts as starved and no refusal comes.
guint64 WaitedMostOfEveryLook() {
    static std::atomic<guint64> waited{1};
    return waited += 40 * GST_MSECOND;
}

}  // namespace

// Test hook: whether the watch refuses a file played to its end.
BOOL WINAPI TqTestStalledReadRefused(const char* path, BOOL machineStarved, DWORD watchMs) {
    if (!path || !EnsureGStreamer()) return FALSE;
    GstElement* pipeline = gst_pipeline_new(nullptr);
    GstElement* source = gst_element_factory_make("filesrc", nullptr);
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    if (!pipeline || !source || !sink) return FALSE;
    g_object_set(source, "location", path, nullptr);
    gst_bin_add_many(GST_BIN(pipeline), source, sink, nullptr);
    gst_element_link(source, sink);
    auto watch = std::make_shared<StalledReadWatch>(machineStarved ? &WaitedMostOfEveryLook : &NeverWaited);
    watch->Watch(source);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    // Only errors are popped, so the end of the stream does not end the wait: the pipeline sits
    // quiet after the last read, as a stalled demuxer would leave it. A time-out gives null, and
    // so FALSE.
    GstMessage* error = gst_bus_timed_pop_filtered(bus, watchMs * GST_MSECOND, GST_MESSAGE_ERROR);
    const BOOL refused = error && GST_MESSAGE_SRC(error) == GST_OBJECT(source);
    if (error) gst_message_unref(error);
    gst_object_unref(bus);
    // Stopped before the pipeline is torn down, which also releases the tick and its share in the
    // watch.
    watch->Stop();
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return refused;
}
