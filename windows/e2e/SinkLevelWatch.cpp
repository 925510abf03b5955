// SPDX-License-Identifier: LGPL-2.1-or-later
#include "SinkLevelWatch.h"

namespace tqdll {

TSinkLevelWatch::TSinkLevelWatch(const THost& host) : host_(host), watching_([this] { Watch(); }) {}

TSinkLevelWatch::~TSinkLevelWatch() {
    // Set before the join: Watch() leaves its loop only on this flag, and the thread must end
    // before the fields it uses go.
    stopping_ = true;
    watching_.join();
}

void TSinkLevelWatch::Watch() {
    // Every 5 ms: a block's time is when it appeared, within that of its write.
    unsigned last = 0, sequence = 0;
    float peak = 0;
    while (!stopping_) {
        // A block stays readable for about ten polls (50 ms against 5 ms), so an unchanged
        // sequence number is not noted again.
        if (host_.SinkLevel(&sequence, &peak) && sequence != last) {
            last = sequence;
            std::lock_guard<std::mutex> lock(mutex_);
            blocks_.push_back({Clock::now(), peak});
        }
        Sleep(5);
    }
}

// Blocks are kept in order of appearance, so the first match is the earliest; max() means none
// yet.
TSinkLevelWatch::Clock::time_point TSinkLevelWatch::FirstLouder(Clock::time_point since, float level) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const TBlock& b : blocks_)
        if (b.appeared >= since && b.peak > level) return b.appeared;
    return Clock::time_point::max();
}

TSinkLevelWatch::Clock::time_point TSinkLevelWatch::SoundAfter(Clock::time_point since, float level,
                                                               std::chrono::milliseconds timeout) {
    Clock::time_point found = Clock::time_point::max();
    // Blocks noted before the call count too, if not older than `since`; on a timeout `found`
    // stays max().
    PumpUntil([&] { return (found = FirstLouder(since, level)) != Clock::time_point::max(); }, DWORD(timeout.count()));
    return found;
}

}  // namespace tqdll
