// SPDX-License-Identifier: LGPL-2.1-or-later
// Platform calls made while a thread ends, after the platform's own per-thread state is gone
// (a module unloaded at exit, a host's thread-local object).
#include "CoreTestSupport.h"

#include <tq_testing.h>

#include <thread>

namespace {

void CALLBACK NoTick(HWND, UINT, UINT_PTR, DWORD) {}

struct Results {
    BOOL killed = TRUE;
    std::string converted;
    BOOL peeked = TRUE;
    bool ran = false;
};

// Destroyed after the platform's per-thread objects, since it was made before them.
struct LateCaller {
    Results* results = nullptr;
    UINT_PTR timer = 0;
    ~LateCaller() {
        if (!results) return;
        results->killed = KillTimer(nullptr, timer);
        char out[8] = {};
        const int n = WideCharToMultiByte(936, 0, u"总", 1, out, sizeof out, nullptr, nullptr);
        results->converted.assign(out, n > 0 ? static_cast<size_t>(n) : 0);
        MSG msg;
        results->peeked = PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
        SetTimer(nullptr, 0, 10, NoTick);
        results->ran = true;
    }
};

thread_local LateCaller lateCaller;

TEST(ThreadEnd, CallsAfterThePlatformsThreadStateEndedFailCleanly) {
    Results results;
    std::thread([&] {
        lateCaller.results = &results;  // made first, destroyed last
        lateCaller.timer = SetTimer(nullptr, 0, 1000, NoTick);
        char out[8];
        WideCharToMultiByte(936, 0, u"总", 1, out, sizeof out, nullptr, nullptr);
        ASSERT_NE(lateCaller.timer, 0u);
    }).join();
    ASSERT_TRUE(results.ran);
    // The thread's queue went with its timers; conversions still work.
    EXPECT_FALSE(results.killed);
    EXPECT_EQ(results.converted, "\xD7\xDC");
    EXPECT_FALSE(results.peeked);
}

}  // namespace
