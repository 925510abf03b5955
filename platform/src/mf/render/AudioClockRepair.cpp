// SPDX-License-Identifier: LGPL-2.1-or-later
#include "AudioClockRepair.h"

namespace tq::render {

namespace {

// How far the clock may seem to move while the pipeline is held before it counts as running on.
constexpr GstClockTime kHeldClockSlack = 100 * GST_MSECOND;
// How often a started pipeline's clock is looked at, and how far ahead of the time the pipeline
// has existed it may read before, standing, it counts as broken.
constexpr guint kWatchMs = 500;
constexpr GstClockTime kAheadSlack = 10 * GST_SECOND;

}  // namespace

AudioClockRepair::AudioClockRepair(GMainContext* context, Session& session) : context_(context), session_(session) {}

AudioClockRepair::~AudioClockRepair() { StopWatching(); }

void AudioClockRepair::Attach(GstElement* pipeline, GstElement* audioSink, bool live) {
    Detach();
    pipeline_ = pipeline;
    audioSink_ = audioSink;
    live_ = live;
    // The baseline from which StandsAhead works out how long the pipeline has existed.
    pipelineBuilt_ = g_get_monotonic_time();
}

void AudioClockRepair::Detach() {
    StopWatching();
    pipeline_ = nullptr;
    audioSink_ = nullptr;
    heldClockTime_ = GST_CLOCK_TIME_NONE;
}

void AudioClockRepair::NoteHeld() { heldClockTime_ = pipeline_ && !live_ ? ProvidedClockTime() : GST_CLOCK_TIME_NONE; }

bool AudioClockRepair::RestartSinkIfRanOnWhileHeld() {
    bool ranOn = false;
    if (heldClockTime_ != GST_CLOCK_TIME_NONE) {
        const GstClockTime now = ProvidedClockTime();
        // With 2.00 s noted at the hold, a reading of 2.05 s is within the slack, while 2.30 s
        // counts as having run on.
        ranOn = now != GST_CLOCK_TIME_NONE && now > heldClockTime_ + kHeldClockSlack;
    }
    // Forgotten whatever the outcome, so one hold is judged at one start only.
    heldClockTime_ = GST_CLOCK_TIME_NONE;
    return ranOn && RestartSink();
}

bool AudioClockRepair::RestartSink() {
    if (!audioSink_ || gst_element_set_state(audioSink_, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) return false;
    return gst_element_sync_state_with_parent(audioSink_);
}

void AudioClockRepair::WatchWhileStarted() {
    if (watch_ || !pipeline_ || live_) return;
    // With no earlier reading the first look cannot find the clock standing, so a stall is
    // reported at the second look at the earliest, about 1 s after the start.
    lastReading_ = GST_CLOCK_TIME_NONE;
    watch_ = g_timeout_source_new(kWatchMs);
    // The source carries a plain pointer to this object, which is why the destructor has to stop
    // the watch.
    g_source_set_callback(watch_, &AudioClockRepair::LookThunk, this, nullptr);
    g_source_attach(watch_, context_);
}

void AudioClockRepair::StopWatching() {
    if (!watch_) return;
    // Destroying takes the source off its context; the unref then gives up the reference held
    // since its creation.
    g_source_destroy(watch_);
    g_source_unref(watch_);
    watch_ = nullptr;
}

gboolean AudioClockRepair::LookThunk(gpointer self) {
    auto* me = static_cast<AudioClockRepair*>(self);
    // An exception must not unwind into GLib's C main loop; it is dropped and the watch goes on.
    try {
        if (!me->pipeline_ || !me->session_.PresentationStarted()) {
            me->StopWatching();
            return G_SOURCE_REMOVE;
        }
        if (me->StandsAhead()) me->session_.OnAudioClockStalled();
    } catch (...) {
    }
    // The watch stays on after a report, so a clock that keeps standing is reported again at each
    // look.
    return G_SOURCE_CONTINUE;
}

bool AudioClockRepair::StandsAhead() {
    GstClock* clock = gst_element_get_clock(pipeline_);
    if (!clock) return false;
    const GstClockTime now = gst_clock_get_time(clock);
    gst_object_unref(clock);
    const bool stands = now == lastReading_;
    lastReading_ = now;
    // The monotonic difference is in microseconds and is scaled to the nanoseconds of
    // GstClockTime.
    const GstClockTime existed = static_cast<GstClockTime>(g_get_monotonic_time() - pipelineBuilt_) * GST_USECOND;
    // Both signs are needed: 60 s after the build, a clock must read beyond 70 s and also equal
    // the last look's reading. One that is far ahead but moving is left alone.
    return stands && now != GST_CLOCK_TIME_NONE && now > existed + kAheadSlack;
}

GstClockTime AudioClockRepair::ProvidedClockTime() {
    // Asks for the clock the pipeline would offer, whereas StandsAhead reads the one it is using.
    GstClock* clock = gst_element_provide_clock(pipeline_);
    if (!clock) return GST_CLOCK_TIME_NONE;
    const GstClockTime time = gst_clock_get_time(clock);
    gst_object_unref(clock);
    return time;
}

}  // namespace tq::render
