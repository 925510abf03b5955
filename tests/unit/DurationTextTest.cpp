// SPDX-License-Identifier: LGPL-2.1-or-later
// The clock text of media times: truncation, field widths and the 16-bit hours.
#include "text/DurationText.h"

#include <gtest/gtest.h>

namespace {

// Feeds tick counts to TicksToTimeText and compares both its forms, without and with milliseconds.
// Each table row becomes a test of its own, so one wrong row does not hide the others.
struct TDurationCase {
    UINT64 Ticks;
    const char* Short;
    const char* Long;
};

class DurationTextCases : public testing::TestWithParam<TDurationCase> {};

TEST_P(DurationTextCases, FormatsBothForms) {
    EXPECT_EQ(TicksToTimeText(GetParam().Ticks, false), GetParam().Short);
    EXPECT_EQ(TicksToTimeText(GetParam().Ticks, true), GetParam().Long);
}

// A millisecond is 10000 ticks and the rest is cut off, never rounded: 50256789999 ticks are
// 5025.6789999 s, shown as 01:23:45,678. Hours wrap at 65536, which is 2359296000000000 ticks and
// reads as 00 again. The largest tick count holds 512409557 whole hours, and that modulo 65536 is
// 49109.
INSTANTIATE_TEST_SUITE_P(Table, DurationTextCases,
                         testing::Values(TDurationCase{0, "00:00:00", "00:00:00,000"},
                                         TDurationCase{9999, "00:00:00", "00:00:00,000"},
                                         TDurationCase{10000, "00:00:00", "00:00:00,001"},
                                         TDurationCase{50256789999ull, "01:23:45", "01:23:45,678"},
                                         TDurationCase{3599999990000ull, "99:59:59", "99:59:59,999"},
                                         TDurationCase{3600000000000ull, "100:00:00", "100:00:00,000"},
                                         TDurationCase{2359295999999999ull, "65535:59:59", "65535:59:59,999"},
                                         TDurationCase{2359296000000000ull, "00:00:00", "00:00:00,000"},
                                         TDurationCase{static_cast<UINT64>(-1), "49109:36:10", "49109:36:10,955"}));

}  // namespace
