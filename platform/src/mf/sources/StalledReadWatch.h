// SPDX-License-Identifier: LGPL-2.1-or-later
// Refuses a local file whose discovery stalls once the file has been read: a demuxer that cannot
// make sense of it (libav's APE demuxer on a header alone, its DFF demuxer on DSD it cannot
// frame) reads it to its end and then neither prerolls nor fails, and discovery would wait out
// its whole time-out, the bound meant for a source that does not answer. When a file read to its
// end has seen no read, query or event at its source for kQuietBound, the watch posts an error
// from the source, which ends discovery as a refusal. Quiet while the process's threads wait for
// a processor is the machine's, not the file's: a look that finds them waited for more than half
// its interval starts the quiet anew, so that a busy machine delays a refusal but never makes one
// of a file that would play.
//
// Threads: Watch runs on the thread that sets up the source (discovery's own); the reads are
// noted on streaming threads; the check runs on the system clock's thread; Stop on the thread
// that discovers. The fields are guarded by mutex_.
#pragma once

#include <gst/gst.h>

#include <memory>
#include <mutex>

class StalledReadWatch : public std::enable_shared_from_this<StalledReadWatch> {
public:
    static constexpr GstClockTime kQuietBound = 300 * GST_MSECOND;
    // Nanoseconds the threads of the process have spent runnable without a processor, in all.
    using RunQueueWait = guint64 (*)();
    static guint64 ProcessRunQueueWait();

    explicit StalledReadWatch(RunQueueWait runQueueWait = &ProcessRunQueueWait) : runQueueWait_(runQueueWait) {}
    ~StalledReadWatch();
    // Watches source when it reads a regular local file; anything else is let be.
    void Watch(GstElement* source);
    // Ends the watch: no error is posted after it returns.
    void Stop();

private:
    static GstPadProbeReturn OnSourceActivity(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    static gboolean OnTick(GstClock* clock, GstClockTime time, GstClockID id, gpointer self);
    void NoteActivity(GstPadProbeInfo* info);
    void CheckQuiet();

    std::mutex mutex_;
    GstElement* source_ = nullptr;  // a reference while watched
    GstClockID tick_ = nullptr;
    guint64 size_ = 0;
    bool readToEnd_ = false;
    bool reported_ = false;
    gint64 lastActivity_ = 0;  // monotonic µs
    const RunQueueWait runQueueWait_;
    guint64 lastRunQueueWait_ = 0;  // at the last look
};
