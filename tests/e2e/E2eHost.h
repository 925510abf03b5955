// SPDX-License-Identifier: LGPL-2.1-or-later
// A host of the real library for the end-to-end suite: the exports of libtarquen.so (Tarquen()),
// two X11 windows (owner and video), and the owner's captions as the X
// server saw them change (recorded with the RECORD extension, so none is missed).
#pragma once

#include "TarquenLibrary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// X11 ids and the connection, kept opaque here so that Xlib's macros stay out of the tests.
typedef unsigned long Window;
struct _XDisplay;
typedef struct _XDisplay Display;

class CaptionLog;

// Keeps every WM_NAME the X server is asked to store on one window.
class CaptionRecorder {
public:
    explicit CaptionRecorder(Window window);
    ~CaptionRecorder();
    bool Recording() const;
    std::vector<std::string> Captions();
    // Waits until the last caption is text, at most timeout; the captions seen by then.
    bool WaitForLast(const std::string& text, std::chrono::milliseconds timeout);
    void Clear();

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::string> captions_;
    std::unique_ptr<CaptionLog> log_;  // last: its thread stops before the fields above go
};

class E2e : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string Fixture(const char* name) const;
    std::u16string Wide(const std::string& s) const { return std::u16string(s.begin(), s.end()); }
    int32_t Load(const std::string& path);
    // Waits until the player is in state, at most timeout.
    bool WaitForState(uint8_t state, std::chrono::milliseconds timeout);
    bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout);
    std::pair<unsigned, unsigned> ClientSize(Window w);
    void Sync();

    // A test that expects GStreamer to log errors says so; any other error fails it.
    bool expectGstErrors_ = false;
    Display* display_ = nullptr;
    Window owner_ = 0, video_ = 0;
    std::unique_ptr<CaptionRecorder> recorder_;
};
