// SPDX-License-Identifier: LGPL-2.1-or-later
// A PulseAudio null sink of this test process alone, made the default of the streams the process
// plays (the shared sink also carries what tests running beside it play), with a silent stream
// kept open on it, so that a new stream starts without the null sink's start-up delay, and its
// monitor recorded: when sound came, and how loud.
#pragma once

#include "SinkSound.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

// GStreamer's headers stay out (they define TRUE and FALSE as the platform does).
typedef struct _GstElement GstElement;

class NullSinkMonitor : public tqtest::SinkSound {
public:
    // Loads the sink, makes it the default (PULSE_SINK) and starts the silence and the recording.
    NullSinkMonitor();
    // Stops both and unloads the sink.
    ~NullSinkMonitor();
    NullSinkMonitor(const NullSinkMonitor&) = delete;
    NullSinkMonitor& operator=(const NullSinkMonitor&) = delete;

    // True when the sink was loaded and its monitor delivers.
    bool Recording();
    Clock::time_point SoundAfter(Clock::time_point since, float level, std::chrono::milliseconds timeout) override;
    // The loudest sample of the blocks that arrive over the next `span`.
    float LoudestOver(std::chrono::milliseconds span);

private:
    friend class MonitorRecording;
    // A block of the monitor arrived; the recording's streaming thread.
    void Record(float peak);

    struct Block {
        Clock::time_point arrived;
        float peak;
    };
    std::string name_;
    int module_ = -1;
    GstElement* pipeline_ = nullptr;
    std::mutex mutex_;  // guards blocks_
    std::condition_variable arrived_;
    std::vector<Block> blocks_;
};
