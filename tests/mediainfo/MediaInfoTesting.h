// SPDX-License-Identifier: LGPL-2.1-or-later
// What the media information suites share: the ole32 procedure pointers set to the platform's own
// procedures (the loader is not run here), a record of the task memory freed through them, and
// result-code assertions that report the caller's line.
#pragma once

#include "Fakes.h"

#include <HrAssert.h>
#include <Ole32Procs.h>
#include <gtest/gtest.h>

#include <mutex>
#include <set>

inline std::mutex FreedLock;
inline std::set<void*> Freed;

inline void WINAPI RecordingCoTaskMemFree(LPVOID p) {
    {
        std::lock_guard<std::mutex> guard(FreedLock);
        Freed.insert(p);
    }
    CoTaskMemFree(p);
}

inline bool WasFreed(void* p) {
    std::lock_guard<std::mutex> guard(FreedLock);
    return Freed.count(p) != 0;
}

// The procedure type is stdcall; the SDK's IsEqualGUID is an inline function of another kind.
inline BOOL WINAPI PlatformIsEqualGUID(REFGUID a, REFGUID b) { return IsEqualGUID(a, b); }

inline void UsePlatformOle32Procs() {
    pIsEqualGUID = PlatformIsEqualGUID;
    pCoTaskMemFree = RecordingCoTaskMemFree;
}

// Every test starts with the procedures set and ends with every fake released.
class MediaInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        UsePlatformOle32Procs();
        {
            std::lock_guard<std::mutex> guard(FreedLock);
            Freed.clear();  // addresses of earlier tests may come back
        }
        liveAtStart_ = FakesAlive().load();
    }
    void TearDown() override { EXPECT_EQ(liveAtStart_, FakesAlive().load()) << "a scripted object was not released"; }

private:
    int liveAtStart_ = 0;
};
