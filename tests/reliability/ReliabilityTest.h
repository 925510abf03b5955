// SPDX-License-Identifier: LGPL-2.1-or-later
// The fixture of the reliability suite: a host of the real library with an owner and a video
// window on $DISPLAY (none without a display), GStreamer's error log watched, and checks that
// report the caller's file and line.
#pragma once

#include "TarquenLibrary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

typedef struct _XDisplay Display;
typedef unsigned long Window;

// Checks of an export's result and of a state code at the caller's file and line.
void ExpectResult(const char* file, int line, const char* call, int32_t expected, int32_t actual);
void ExpectPlayerState(const char* file, int line, uint8_t state);
#define EXPECT_EXPORT_TRUE(call) ExpectResult(__FILE__, __LINE__, #call, -1, (call))
#define EXPECT_PLAYER_STATE(state) ExpectPlayerState(__FILE__, __LINE__, (state))

class ReliabilityTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The generated medium of that name in TQ_FIXTURES.
    static std::string Fixture(const std::string& name);
    static std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }
    // Tarquen_MediaLoad of path into the video window (0 without a display).
    int32_t Load(const std::string& path);
    int32_t Load(const std::string& path, Window video);
    // Polls condition every 10 ms until it holds or timeout passes; whether it held.
    static bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout);
    // Waits for a state, checking that every state seen on the way is a player state.
    bool WaitForState(uint8_t state, std::chrono::milliseconds timeout);
    // Tarquen_GetMediaInfo into 14 slots, each freed again; the export's result.
    int32_t ReadMediaInfo();
    // Tarquen_GetCurrentFrame into a file of that name in the test's temporary directory; the
    // export's result.
    int32_t SaveFrame(const std::string& name = "frame.bmp");
    // A directory of this test process, removed with everything in it at tear-down.
    const std::string& TempDir();

    // Set by tests that feed broken media or break resources: GStreamer errors are expected.
    bool expectGstErrors_ = false;
    // Set before SetUp by tests that make their own display (DISPLAY then names it).
    bool openDisplay_ = true;
    Display* display_ = nullptr;
    Window owner_ = 0, video_ = 0;

private:
    std::string tempDir_;
};
