// SPDX-License-Identifier: LGPL-2.1-or-later
// Events, waits and the handle table.
#include "CoreTestSupport.h"

#include <atomic>
#include <thread>

namespace {

// Closes the handle when the scope ends, including when a failed ASSERT returns from the test
// early. Null is skipped.
struct HandleCloser {
    HANDLE h;
    ~HandleCloser() {
        if (h) CloseHandle(h);
    }
};

// The first two waits read the initial state: an auto-reset event that starts signalled gives it
// to the first wait and times out on the second. From then on every row must behave alike,
// whichever kind it is.
TEST(Events, SignalStatesAndResetKinds) {
    const struct {
        const char* what;
        BOOL manual, initial;
        DWORD firstWait, secondWait;
    } cases[] = {
        {"auto, signalled: one wait takes it", FALSE, TRUE, WAIT_OBJECT_0, WAIT_TIMEOUT},
        {"manual, signalled: stays", TRUE, TRUE, WAIT_OBJECT_0, WAIT_OBJECT_0},
        {"auto, not signalled", FALSE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
        {"manual, not signalled", TRUE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
    };
    for (const auto& c : cases) {
        HANDLE e = CreateEventA(nullptr, c.manual, c.initial, nullptr);
        ASSERT_NE(e, nullptr) << c.what;
        HandleCloser closer{e};
        EXPECT_EQ(WaitForSingleObject(e, 0), c.firstWait) << c.what;
        EXPECT_EQ(WaitForSingleObject(e, 10), c.secondWait) << c.what;
        ASSERT_TRUE(SetEvent(e));
        EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0) << c.what;
        // Signalled again because the wait above has used up an auto-reset event; the reset would
        // otherwise have nothing to clear.
        ASSERT_TRUE(SetEvent(e));
        ASSERT_TRUE(ResetEvent(e));
        EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT) << c.what;
    }
}

TEST(Events, AWaiterWakesWhenAnotherThreadSignals) {
    HANDLE e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE started = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(started, nullptr);
    std::atomic<DWORD> result{WAIT_FAILED};
    std::thread waiter([&] {
        // Tells the main thread that the waiter runs, not that it already waits. Both orders work,
        // since an auto-reset event keeps its signal until a wait takes it.
        SetEvent(started);
        result = WaitForSingleObject(e, INFINITE);
    });
    // Bounded, so that a waiter that never starts shows up as a failure and not as a hang.
    ASSERT_EQ(WaitForSingleObject(started, 10000), WAIT_OBJECT_0);
    ASSERT_TRUE(SetEvent(e));
    waiter.join();
    EXPECT_EQ(result.load(), WAIT_OBJECT_0);
    // The auto-reset signal went to the waiter.
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(CloseHandle(e));
    EXPECT_TRUE(CloseHandle(started));
}

TEST(Events, ATimedWaitEndsWithTimeout) {
    HANDLE e = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HandleCloser closer{e};
    const DWORD before = GetTickCount();
    EXPECT_EQ(WaitForSingleObject(e, 50), WAIT_TIMEOUT);
    // Never early: the wait lasts at least its time-out.
    EXPECT_GE(GetTickCount() - before, 49u);
}

TEST(Events, NamedEventsAreRefused) {
    SetLastError(0);
    EXPECT_EQ(CreateEventA(nullptr, TRUE, FALSE, "Global\\tarquen"), nullptr);
    EXPECT_LAST_ERROR(ERROR_INVALID_PARAMETER);
    // An empty name counts as no name, so this event is created.
    HANDLE unnamed = CreateEventA(nullptr, TRUE, FALSE, "");
    EXPECT_NE(unnamed, nullptr);
    CloseHandle(unnamed);
}

TEST(Handles, ClosedAndForeignHandlesFailCleanly) {
    HANDLE e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(CloseHandle(e));
    HANDLE next = CreateEventA(nullptr, FALSE, TRUE, nullptr);  // must not take over the old value
    HandleCloser closer{next};
    ASSERT_NE(next, e);

    int local = 0;
    // A closed handle, null, the invalid value, a stack address and an arbitrary number: the table
    // has to reject them by lookup, without following them as pointers.
    const HANDLE bad[] = {e, nullptr, INVALID_HANDLE_VALUE, reinterpret_cast<HANDLE>(&local),
                          reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x1001))};
    for (HANDLE h : bad) {
        SetLastError(0);
        EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED) << h;
        EXPECT_LAST_ERROR(ERROR_INVALID_HANDLE);
        SetLastError(0);
        EXPECT_FALSE(SetEvent(h)) << h;
        EXPECT_LAST_ERROR(ERROR_INVALID_HANDLE);
        EXPECT_FALSE(ResetEvent(h)) << h;
    }
    SetLastError(0);
    EXPECT_FALSE(CloseHandle(e));  // second close
    EXPECT_LAST_ERROR(ERROR_INVALID_HANDLE);
    // This event was created signalled. Still finding it so shows that no call on the stale handle
    // reached it.
    EXPECT_EQ(WaitForSingleObject(next, 0), WAIT_OBJECT_0);
}

TEST(Handles, ClosingDuringAWaitDoesNotBreakIt) {
    HANDLE e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    std::atomic<DWORD> result{0};
    // The wait is finite because nobody signals the event, and after the close nobody could. The
    // close races with the start of the wait, hence the two accepted results.
    std::thread waiter([&] { result = WaitForSingleObject(e, 100); });
    CloseHandle(e);
    waiter.join();
    // Either the wait had not begun (failed) or it ran to its time-out; it never crashes.
    EXPECT_TRUE(result == WAIT_TIMEOUT || result == WAIT_FAILED) << result;
}

// A new thread starts with 0 rather than its creator's 1234, and the 99 it sets stays behind with
// it. The join makes it fine to read the plain variable afterwards.
TEST(Threads, LastErrorIsPerThread) {
    SetLastError(1234);
    DWORD other = 0;
    std::thread([&] {
        other = GetLastError();
        SetLastError(99);
    }).join();
    EXPECT_EQ(other, 0u);
    EXPECT_EQ(GetLastError(), 1234u);
    DWORD otherId = 0;
    std::thread([&] { otherId = GetCurrentThreadId(); }).join();
    EXPECT_NE(otherId, GetCurrentThreadId());
    EXPECT_EQ(GetCurrentThreadId(), GetCurrentThreadId());
}

}  // namespace
