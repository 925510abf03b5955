// SPDX-License-Identifier: LGPL-2.1-or-later
// What the session's command thread publishes for the host's threads: the pipeline (for the
// clock), the clock state, the renderers of a ready topology, capabilities and the rate.
//
// Thread safety: every member is guarded by mutex_. The pipeline is handed out as a new
// reference, so a query from the host's thread never uses a pipeline the command thread freed.
#pragma once

#include "mf/MfInternal.h"

#include <mfidl.h>

#include <mutex>

class SessionShared {
public:
    SessionShared() = default;
    ~SessionShared();
    SessionShared(const SessionShared&) = delete;
    SessionShared& operator=(const SessionShared&) = delete;

    // What a ready topology offers.
    struct Media {
        ComPtr<ITqRenderer> audio;
        ComPtr<ITqRenderer> video;
        bool seekable = false;
        bool live = false;
    };

    // Command thread: the pipeline now playing (a new reference is taken; null clears).
    void SetPipeline(GstElement* pipeline);
    // Command thread: the clock's state. While stopped (or before preroll) the time reads 0.
    void SetClockState(MFCLOCK_STATE state);
    // Command thread: the topology is ready (or, with an empty Media, no longer ready).
    void SetMedia(bool ready, Media media);
    void SetRate(BOOL thin, float rate);
    // Command thread: a flushing seek to position is under way; until it is done (cleared with
    // a negative position) the clock reads the target instead of the flushed pipeline.
    void SetSeekTarget(MFTIME position);

    // Any thread. The pipeline's position in 100-ns units: 0 while stopped or not prerolled,
    // the last good reading when the pipeline cannot answer (during a flushing seek).
    MFTIME Position();
    MFCLOCK_STATE ClockState();
    bool Ready();
    Media ReadyMedia();
    DWORD Capabilities();
    void Rate(BOOL* thin, float* rate);
    // The forward rate range of the ready medium, see MediaSession.cpp.
    void RateRange(BOOL thin, float* slowest, float* fastest);

private:
    // Guarded by mutex_.
    std::mutex mutex_;
    GstElement* pipeline_ = nullptr;
    MFCLOCK_STATE clockState_ = MFCLOCK_STATE_INVALID;
    MFTIME lastPosition_ = 0;
    // Whether the next answer of the pipeline may lie before lastPosition_: after a new pipeline,
    // a stop or a seek (which may land before its target). Otherwise the clock never steps back.
    bool mayStepBack_ = true;
    MFTIME seekTarget_ = -1;
    bool ready_ = false;
    Media media_;
    BOOL thin_ = FALSE;
    float rate_ = 1.0f;
};
