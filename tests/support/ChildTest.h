// SPDX-License-Identifier: LGPL-2.1-or-later
// Runs one test of this executable in a fresh child process, so that what a test does to the
// process (loading the library, its timer, its COM apartment, the locale it starts with) begins
// from nothing.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

struct TChildResult {
    bool TimedOut = false;
    int ExitCode = -1;   // -1 when the child did not exit normally
    std::string Output;  // standard output and error together
};

// testName is a full test name; a DISABLED_ one runs too, which the parent run never runs itself.
// env holds changes to the child's environment: "NAME=value", or "NAME=" to unset. A child still
// running at the time-out is killed.
TChildResult RunTestInChild(const std::string& testName, std::chrono::seconds timeout,
                            const std::vector<std::string>& env = {});

// The child ran the named test and it passed. The environment changes may follow the time-out.
#define EXPECT_CHILD_PASSES(testName, timeout, ...)                                               \
    do {                                                                                          \
        const TChildResult child_ = RunTestInChild(testName, timeout, ##__VA_ARGS__);             \
        EXPECT_FALSE(child_.TimedOut) << child_.Output;                                           \
        EXPECT_EQ(child_.ExitCode, 0) << child_.Output;                                           \
        EXPECT_NE(child_.Output.find("[  PASSED  ] 1 test"), std::string::npos) << child_.Output; \
    } while (0)
