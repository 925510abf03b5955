// SPDX-License-Identifier: LGPL-2.1-or-later
// The sound at a Windows host's null sink: a thread of its own reads the level file that
// windows/e2e/sink_level.py replaces after every block of 50 ms it records from the sink's
// monitor, and notes when each new block appeared.
#pragma once

#include "DllE2eHost.h"
#include "tests/support/SinkSound.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace tqdll {

class TSinkLevelWatch final : public tqtest::SinkSound {
public:
    // Starts reading the level file of the host's work folder.
    explicit TSinkLevelWatch(const THost& host);
    ~TSinkLevelWatch() override;
    TSinkLevelWatch(const TSinkLevelWatch&) = delete;
    TSinkLevelWatch& operator=(const TSinkLevelWatch&) = delete;

    // Handles the host thread's messages while it waits. The host's thread only.
    Clock::time_point SoundAfter(Clock::time_point since, float level, std::chrono::milliseconds timeout) override;

private:
    struct TBlock {
        Clock::time_point appeared;
        float peak;
    };
    void Watch();
    Clock::time_point FirstLouder(Clock::time_point since, float level);

    const THost& host_;  // immutable; its level file is read by the watching thread
    std::mutex mutex_;   // guards blocks_
    std::vector<TBlock> blocks_;
    std::atomic<bool> stopping_{false};
    std::thread watching_;  // last: it starts once the fields above are made
};

}  // namespace tqdll
