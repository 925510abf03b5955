// SPDX-License-Identifier: LGPL-2.1-or-later
// A PulseAudio null sink of the benchmark's own, whose name the players are given (PULSE_SINK),
// with its monitor recorded from the moment it is made: when each click was played, on the
// steady clock. A silent stream is kept open on the sink so that a player's stream starts without
// the null sink's start-up delay.
//
// A block of the monitor arrives some time after its last sample was played; the least of those
// delays over the blocks around a click, taken for all of them, times each of the click's samples
// to within the sink's own pace. That least delay is the same for every player.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

typedef struct _GstElement GstElement;

class SinkRecorder {
public:
    using Clock = std::chrono::steady_clock;

    SinkRecorder();
    ~SinkRecorder();
    SinkRecorder(const SinkRecorder&) = delete;
    SinkRecorder& operator=(const SinkRecorder&) = delete;

    // False when no sink could be made or its monitor delivers nothing within 5 s.
    bool Recording();
    const std::string& SinkName() const { return name_; }
    // When each click so far was played: its first sample above a fifth of full scale after
    // 300 ms below it.
    std::vector<Clock::time_point> Clicks();

private:
    friend class SinkRecording;
    // One block of the monitor; the recording's streaming thread.
    void Record(const float* samples, size_t frames);

    struct Block {
        Clock::time_point arrived;
        int64_t end;  // the index of the frame after the block's last
    };
    std::string name_;
    int module_ = -1;
    GstElement* pipeline_ = nullptr;
    std::mutex mutex_;  // guards what follows
    std::vector<Block> blocks_;
    std::vector<int64_t> onsets_;
    int64_t frames_ = 0, lastLoud_ = -1000000;
};
