// SPDX-License-Identifier: LGPL-2.1-or-later
// When sound reached a null sink of the test's own, as its monitor heard it: a monitor recorded in
// the test process (NullSinkMonitor) or, for a Windows host under Wine, the level file that
// windows/e2e/sink_level.py writes.
#pragma once

#include <chrono>

namespace tqtest {

class SinkSound {
public:
    using Clock = std::chrono::steady_clock;

    virtual ~SinkSound() = default;
    // When the first block louder than `level` (of full scale 1) arrived after `since`, waiting up
    // to `timeout` for it; Clock::time_point::max() when none came. The test's thread calls it.
    virtual Clock::time_point SoundAfter(Clock::time_point since, float level, std::chrono::milliseconds timeout) = 0;
};

}  // namespace tqtest
