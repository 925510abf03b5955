// What the media information suites share: the ole32 procedure pointers set to the platform's own
// procedures (the loader is not run here), a record of the task memory freed through them, and
// result-code assertions that report the caller's line.
#pragma once

#include "Fakes.h"

#include "api/Ole32Procs.h"

#include <gtest/gtest.h>

#include <cstdio>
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

inline void UsePlatformOle32Procs() {
    pIsEqualGUID = IsEqualGUID;
    pCoTaskMemFree = RecordingCoTaskMemFree;
}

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

// Every test starts with the procedures set and ends with every fake released.
class MediaInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        UsePlatformOle32Procs();
        {
            std::lock_guard<std::mutex> guard(FreedLock);
            Freed.clear();  // addresses of earlier tests may come back
        }
        liveAtStart_ = LiveFakes.load();
    }
    void TearDown() override { EXPECT_EQ(liveAtStart_, LiveFakes.load()) << "a scripted object was not released"; }

private:
    int liveAtStart_ = 0;
};
