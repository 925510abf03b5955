// SPDX-License-Identifier: LGPL-2.1-or-later
// Result codes compared and printed in hexadecimal, reported at the caller's line.
#pragma once

#include <windows.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

// Turns a result code into eight hexadecimal digits for the failure message that HrEquals builds;
// the macros below pass HrEquals to gtest, which supplies the source text of both arguments as
// well as their values.
inline std::string HrText(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

inline ::testing::AssertionResult HrEquals(const char* expectedText, const char* actualText, HRESULT expected,
                                           HRESULT actual) {
    // Equality is exact, not a success test: S_FALSE fails EXPECT_OK although it is a success
    // code.
    if (expected == actual) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actualText << " is " << HrText(actual) << ", expected " << expectedText
                                         << " = " << HrText(expected);
}
#define EXPECT_HR(expected, actual) EXPECT_PRED_FORMAT2(HrEquals, expected, actual)
#define ASSERT_HR(expected, actual) ASSERT_PRED_FORMAT2(HrEquals, expected, actual)
#define EXPECT_OK(actual) EXPECT_HR(S_OK, actual)
#define ASSERT_OK(actual) ASSERT_HR(S_OK, actual)
