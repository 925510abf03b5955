// SPDX-License-Identifier: LGPL-2.1-or-later
#include "DurationText.h"

#include <cstdio>

namespace {

// Splits ticks into clock fields by dividing by each unit and passing the remainder on, so
// 37,230,450,000 ticks give 1 hour, 2 minutes, 3 seconds and 45 milliseconds, printed as
// "01:02:03,045".
constexpr UINT64 kTicksPerHour = 36000000000ull;
constexpr UINT64 kTicksPerMinute = 600000000ull;
constexpr UINT64 kTicksPerSecond = 10000000ull;
constexpr UINT64 kTicksPerMillisecond = 10000ull;

const char kFallback[] = "00:00:00,000";

}  // namespace

std::string TicksToTimeText(UINT64 ticks, bool withMilliseconds) {
    // Every step truncates; the fields are narrowed to 16 bits, so the hours wrap at 65,536.
    const UINT16 hours = static_cast<UINT16>(ticks / kTicksPerHour);
    ticks %= kTicksPerHour;
    const UINT16 minutes = static_cast<UINT16>(ticks / kTicksPerMinute);
    ticks %= kTicksPerMinute;
    const UINT16 seconds = static_cast<UINT16>(ticks / kTicksPerSecond);
    ticks %= kTicksPerSecond;
    const UINT16 milliseconds = static_cast<UINT16>(ticks / kTicksPerMillisecond);
    try {
        char buffer[32];
        // Fields are padded with zeros but not cut, so hours can take five digits; the longest
        // text, "65535:59:59,999", has 15 characters and fits the buffer.
        int n = withMilliseconds ? std::snprintf(buffer, sizeof(buffer), "%2.2d:%2.2d:%2.2d,%3.3d", hours, minutes,
                                                 seconds, milliseconds)
                                 : std::snprintf(buffer, sizeof(buffer), "%2.2d:%2.2d:%2.2d", hours, minutes, seconds);
        // snprintf returns the length it needed, so a value of 32 or more would mean truncated
        // text.
        if (n < 0 || static_cast<size_t>(n) >= sizeof(buffer)) return kFallback;
        return std::string(buffer, static_cast<size_t>(n));
    } catch (...) {
        return kFallback;
    }
}
