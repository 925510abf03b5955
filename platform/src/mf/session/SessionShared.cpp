// SPDX-License-Identifier: LGPL-2.1-or-later
#include "SessionShared.h"

#include <utility>

namespace {
// Rates of a seekable medium. Thinning (key frames only for video) lets video go faster; audio
// plays every sample through the tempo filter, so its range does not grow with thinning.
constexpr float kSlowestRate = 0.125f;
constexpr float kFastestRate = 4.0f;
constexpr float kFastestThinnedVideoRate = 8.0f;
}  // namespace

SessionShared::~SessionShared() {
    if (pipeline_) gst_object_unref(pipeline_);
}

// The new reference is taken before the old one is given up, so passing the pipeline already held
// cannot free it in between.
void SessionShared::SetPipeline(GstElement* pipeline) {
    GstElement* old;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        old = std::exchange(pipeline_, pipeline ? GST_ELEMENT(gst_object_ref(pipeline)) : nullptr);
        lastPosition_ = 0;
        mayStepBack_ = true;
        seekTarget_ = -1;
    }
    // Unreferenced outside the lock: this may be the last reference, and tearing down a pipeline
    // while holding mutex_ would block every reader of the clock.
    if (old) gst_object_unref(old);
}

void SessionShared::SetClockState(MFCLOCK_STATE state) {
    std::lock_guard<std::mutex> lock(mutex_);
    clockState_ = state;
    // Other states keep lastPosition_, so a pause followed by a start goes on from the last
    // reading.
    if (state == MFCLOCK_STATE_STOPPED) {
        lastPosition_ = 0;
        mayStepBack_ = true;
    }
}

void SessionShared::SetMedia(bool ready, Media media) {
    // Declared outside the locked scope so that the previous renderers are released only after
    // mutex_ is free.
    Media old;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ready_ = ready;
        old = std::exchange(media_, std::move(media));
    }
}

void SessionShared::SetRate(BOOL thin, float rate) {
    std::lock_guard<std::mutex> lock(mutex_);
    thin_ = thin;
    rate_ = rate;
}

void SessionShared::SetSeekTarget(MFTIME position) {
    std::lock_guard<std::mutex> lock(mutex_);
    seekTarget_ = position;
    // A negative position clears the target but leaves lastPosition_ at it. After a seek to
    // 50000000 (5 s) is cleared, a first answer of 4.8 s is still accepted, because mayStepBack_
    // is set here too.
    if (position >= 0) lastPosition_ = position;
    mayStepBack_ = true;
}

MFTIME SessionShared::Position() {
    GstElement* pipeline;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!ready_ || !pipeline_ || clockState_ == MFCLOCK_STATE_STOPPED) return 0;
        if (seekTarget_ >= 0) return seekTarget_;
        // This reference keeps the pipeline alive through the query, which runs without mutex_ so
        // that a slow answer holds up no other caller.
        pipeline = GST_ELEMENT(gst_object_ref(pipeline_));
    }
    gint64 position = 0;
    bool answered = gst_element_query_position(pipeline, GST_FORMAT_TIME, &position) && position >= 0;
    gst_object_unref(pipeline);
    std::lock_guard<std::mutex> lock(mutex_);
    // A stop or a seek may have come in during the unlocked query; its state wins over the answer,
    // which is then out of date.
    if (clockState_ == MFCLOCK_STATE_STOPPED) return 0;
    if (seekTarget_ >= 0) return seekTarget_;
    // A sink resuming under load can answer a time before the one it paused at (even its segment
    // start) until its clock catches up; a running clock holds instead of jumping back.
    if (answered && (mayStepBack_ || position / 100 >= lastPosition_)) {
        // GStreamer counts nanoseconds, the clock 100-ns units: 1234567890 becomes 12345678. One
        // accepted answer uses up the permission to step back.
        lastPosition_ = position / 100;
        mayStepBack_ = false;
    }
    return lastPosition_;
}

MFCLOCK_STATE SessionShared::ClockState() {
    std::lock_guard<std::mutex> lock(mutex_);
    return clockState_;
}

bool SessionShared::Ready() {
    std::lock_guard<std::mutex> lock(mutex_);
    return ready_;
}

SessionShared::Media SessionShared::ReadyMedia() {
    std::lock_guard<std::mutex> lock(mutex_);
    return ready_ ? media_ : Media{};
}

DWORD SessionShared::Capabilities() {
    std::lock_guard<std::mutex> lock(mutex_);
    DWORD caps = MFSESSIONCAP_START | MFSESSIONCAP_PAUSE;
    if (ready_ && media_.seekable && !media_.live) caps |= MFSESSIONCAP_SEEK | MFSESSIONCAP_RATE_FORWARD;
    return caps;
}

void SessionShared::Rate(BOOL* thin, float* rate) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (thin) *thin = thin_;
    if (rate) *rate = rate_;
}

void SessionShared::RateRange(BOOL thin, float* slowest, float* fastest) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A default Media is not seekable, so without a medium the range is 1.0 to 1.0 as well. Unlike
    // in Rate, both pointers must be valid.
    if (!media_.seekable || media_.live) {
        *slowest = *fastest = 1.0f;
        return;
    }
    *slowest = kSlowestRate;
    *fastest = (thin && media_.video) ? kFastestThinnedVideoRate : kFastestRate;
}
