// SPDX-License-Identifier: LGPL-2.1-or-later
// Repairs of the audio sink's clock, which the pipeline plays by. pulsesink's clock goes wrong in
// two ways that stand picture and sound:
//  - it runs on while its stream waits corked for data it has never played (held after its
//    preroll, or paused right after its first start), so the pipeline would start that far behind
//    its clock, standing for as long as it was held. Such a sink is started anew at the start,
//    with a stream whose clock starts when it does.
//  - now and then, after a flushing seek on a loaded machine, it reads a time some centuries ahead
//    and stands there (read before the pipeline went on to PLAYING, it is its base time too).
//    While the presentation is started the clock is looked at; one that stands further ahead than
//    the pipeline has existed is told to the session, which starts the sink anew where the
//    presentation stands (a fresh sink's clock runs again, on from that reading) and seeks there
//    to give it data and the pipeline a new base time.
//
// Threads: the session's command thread only; the watch runs on its main context.
#pragma once

#include <gst/gst.h>

namespace tq::render {

class AudioClockRepair {
public:
    // What the repair asks of the session it serves, at each look of the watch.
    class Session {
    public:
        // False once the presentation is no longer started: the watch ends.
        virtual bool PresentationStarted() = 0;
        // The started pipeline's clock stands broken.
        virtual void OnAudioClockStalled() = 0;

    protected:
        ~Session() = default;
    };

    // The watch runs on context, which outlives the repair.
    AudioClockRepair(GMainContext* context, Session& session);
    ~AudioClockRepair();
    AudioClockRepair(const AudioClockRepair&) = delete;
    AudioClockRepair& operator=(const AudioClockRepair&) = delete;

    // A new pipeline, built now: its audio sink bin (null without audio) and whether its source
    // is live (a live pipeline's clock is not the sink's to repair). The references are borrowed
    // until Detach.
    void Attach(GstElement* pipeline, GstElement* audioSink, bool live);
    // The pipeline goes away: the watch ends and nothing of it is kept.
    void Detach();

    // The pipeline settled held (prerolled, paused or stopped): notes the clock's reading.
    void NoteHeld();
    // At a start: starts the audio sink anew when the clock ran on while held, and forgets the
    // held reading. True when it did: the sink has nothing prerolled, and the start must seek.
    bool RestartSinkIfRanOnWhileHeld();
    // Takes the audio sink down to READY and back, for a fresh stream; false when it could not.
    bool RestartSink();
    // The presentation started: the clock is looked at until it is no longer started.
    void WatchWhileStarted();

private:
    static gboolean LookThunk(gpointer self);
    void StopWatching();
    // Also notes the reading for the next look.
    bool StandsAhead();
    GstClockTime ProvidedClockTime();

    // Immutable after construction.
    GMainContext* const context_;
    Session& session_;

    // Set by Attach, cleared by Detach.
    GstElement* pipeline_ = nullptr;
    GstElement* audioSink_ = nullptr;
    bool live_ = false;
    gint64 pipelineBuilt_ = 0;  // monotonic µs at which the pipeline was built
    // The clock the pipeline would choose, as read when it last settled held; NONE while it is
    // not held, and for a live source.
    GstClockTime heldClockTime_ = GST_CLOCK_TIME_NONE;
    GSource* watch_ = nullptr;
    GstClockTime lastReading_ = GST_CLOCK_TIME_NONE;  // the watch's last look
};

}  // namespace tq::render
