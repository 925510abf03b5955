// Result codes compared and printed in hexadecimal, reported at the caller's line.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>

inline ::testing::AssertionResult HrEquals(const char* expectedText, const char* actualText, HRESULT expected,
                                           HRESULT actual) {
    if (expected == actual) return ::testing::AssertionSuccess();
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "%s is 0x%08X, expected %s = 0x%08X", actualText,
                  static_cast<unsigned>(actual), expectedText, static_cast<unsigned>(expected));
    return ::testing::AssertionFailure() << buffer;
}
#define EXPECT_HR(expected, actual) EXPECT_PRED_FORMAT2(HrEquals, expected, actual)
#define ASSERT_HR(expected, actual) ASSERT_PRED_FORMAT2(HrEquals, expected, actual)
