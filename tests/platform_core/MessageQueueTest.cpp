// SPDX-License-Identifier: LGPL-2.1-or-later
// The thread message queue and its timers.
#include "CoreTestSupport.h"

#include <tq_testing.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

// Exercises the per-thread message queue, thread timers and message dispatch through the Win32
// calls. The queues under test belong to threads started for the case, so messages left over in
// one cannot reach the next. Timer cases watch their ticks through CountTick, which runs only when
// a WM_TIMER message is dispatched and writes the shared globals ticks and lastTickId; a case that
// checks the count sets it to zero first. PumpUntil supplies the take, dispatch and wait loop for
// cases that need several ticks.
constexpr UINT kTestMessage = WM_USER + 7;

int ticks = 0;
UINT_PTR lastTickId = 0;
// Runs on the thread that calls DispatchMessageW, which here is also the thread that reads the
// counters, so they need no lock. The window is null because the timers are set without one.
void CALLBACK CountTick(HWND hwnd, UINT message, UINT_PTR id, DWORD) {
    EXPECT_EQ(hwnd, nullptr);
    EXPECT_EQ(message, WM_TIMER);
    lastTickId = id;
    ++ticks;
}

// Takes and dispatches messages until `done` holds; false when `timeoutMs` passes first.
template <class Done>
bool PumpUntil(Done done, DWORD timeoutMs) {
    // The deadline is fixed once, so a steady flow of messages cannot keep extending the time-out.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        MSG msg;
        // Drains the queue before sleeping. Testing the condition after each dispatch stops the
        // pump at the message that fulfilled it and leaves later ones queued.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            if (done()) return true;
        }
        // The cast rounds towards zero, so with 0.9 ms left the count is 0 and the pump gives up
        // instead of waiting for no time.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        // The result is not needed: whether a message came or the time ran out, the loop tests the
        // condition and the queue again. The -1 stands for no descriptor.
        TqTestWaitForThreadMessage(-1, static_cast<DWORD>(left.count()));
    }
    return true;
}

TEST(MessageQueue, PostedMessagesComeInOrderThenQuit) {
    std::thread([] {
        const DWORD self = GetCurrentThreadId();
        ASSERT_TRUE(PostThreadMessageW(self, kTestMessage, 1, 10));
        ASSERT_TRUE(PostThreadMessageW(self, kTestMessage, 2, 20));
        PostQuitMessage(5);
        ASSERT_TRUE(PostThreadMessageW(self, kTestMessage, 3, 30));  // posted after the quit, taken before it
        MSG msg;
        // PM_NOREMOVE only looks, so message 1 is still there for the first pass of the loop.
        ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
        EXPECT_EQ(msg.wParam, 1u);
        for (WPARAM expected : {1u, 2u, 3u}) {
            ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), TRUE);
            EXPECT_EQ(msg.message, kTestMessage);
            EXPECT_EQ(msg.wParam, expected);
            // lParam is ten times wParam, so values mixed up between two posts would show.
            EXPECT_EQ(msg.lParam, static_cast<LPARAM>(expected * 10));
            EXPECT_EQ(msg.hwnd, nullptr);
        }
        // GetMessageW returns FALSE for WM_QUIT, and wParam carries the exit code given to
        // PostQuitMessage.
        ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), FALSE);
        EXPECT_EQ(msg.message, WM_QUIT);
        EXPECT_EQ(msg.wParam, 5u);
        // The quit is handed out once; after it the queue is empty.
        EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    }).join();
}

TEST(MessageQueue, FiltersChooseMessages) {
    std::thread([] {
        const DWORD self = GetCurrentThreadId();
        PostThreadMessageW(self, WM_USER + 1, 0, 0);
        PostThreadMessageW(self, WM_USER + 5, 0, 0);
        MSG msg;
        // The range takes WM_USER + 5 past the older WM_USER + 1, which stays queued for the last
        // peek.
        ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_USER + 2, WM_USER + 9, PM_REMOVE));
        EXPECT_EQ(msg.message, WM_USER + 5);
        EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_USER + 2, WM_USER + 9, PM_REMOVE));
        // A window filter does not take thread messages.
        EXPECT_FALSE(PeekMessageW(&msg, reinterpret_cast<HWND>(0x1234), 0, 0, PM_REMOVE));
        // The window value -1 selects messages that have no window, which thread messages are.
        ASSERT_TRUE(PeekMessageW(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.message, WM_USER + 1);
    }).join();
}

TEST(MessageQueue, AnotherThreadWakesABlockedGetMessage) {
    DWORD receiver = 0;
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    MSG got{};
    std::thread thread([&] {
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue
        receiver = GetCurrentThreadId();
        // Signalled only once the queue exists and receiver is written, so the other thread can
        // read the id and post to it after its wait.
        SetEvent(ready);
        if (GetMessageW(&msg, nullptr, 0, 0) == TRUE) got = msg;
    });
    ASSERT_EQ(WaitForSingleObject(ready, 10000), WAIT_OBJECT_0);
    EXPECT_TRUE(PostThreadMessageW(receiver, kTestMessage, 42, 0));
    thread.join();
    // got is written by the receiver thread and may be read only after the join.
    EXPECT_EQ(got.message, kTestMessage);
    EXPECT_EQ(got.wParam, 42u);
    CloseHandle(ready);

    // That thread and its queue are gone now.
    SetLastError(0);
    EXPECT_FALSE(PostThreadMessageW(receiver, kTestMessage, 0, 0));
    EXPECT_LAST_ERROR(1444);
}

TEST(MessageQueue, WaitReportsMessagesDescriptorsAndTimeouts) {
    std::thread([] {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        EXPECT_FALSE(TqTestWaitForThreadMessage(fds[0], 20));  // nothing: the time-out
        ASSERT_EQ(write(fds[1], "x", 1), 1);
        // The unread byte keeps the pipe readable, so this returns long before the limit. The
        // result is false, as for a time-out, because only a message counts as true.
        EXPECT_FALSE(TqTestWaitForThreadMessage(fds[0], 10000));  // the descriptor, no message
        PostThreadMessageW(GetCurrentThreadId(), kTestMessage, 0, 0);
        EXPECT_TRUE(TqTestWaitForThreadMessage(-1, 10000));
        close(fds[0]);
        close(fds[1]);
    }).join();
}

TEST(Timers, TickOnlyWhenDispatchedAndStopWhenKilled) {
    std::thread([] {
        ticks = 0;
        // With no window the requested id 0 is ignored and the returned id names the timer.
        const UINT_PTR id = SetTimer(nullptr, 0, 50, CountTick);
        ASSERT_NE(id, 0u);
        // Not dispatched: no tick runs however long the thread waits.
        HANDLE never = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        // 200 ms covers about four periods of 50 ms, in a wait that dispatches nothing.
        WaitForSingleObject(never, 200);
        CloseHandle(never);
        EXPECT_EQ(ticks, 0);
        // The undispatched ticks did not pile up: one WM_TIMER is pending, then none.
        MSG msg;
        ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.message, WM_TIMER);
        EXPECT_EQ(msg.wParam, id);
        EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(ticks, 0);
        // msg still holds the WM_TIMER taken above, as the failed peek leaves it alone. Taking the
        // message ran nothing; this dispatch calls CountTick.
        DispatchMessageW(&msg);
        EXPECT_EQ(ticks, 1);
        EXPECT_EQ(lastTickId, id);

        // Dispatched: it keeps ticking.
        EXPECT_TRUE(PumpUntil([] { return ticks >= 4; }, 10000));

        // Killed: no tick comes any more, also not one taken before the kill.
        MSG taken;
        // The condition itself takes a tick without dispatching it. PumpUntil tests it first after
        // each wait, so it gets the tick before the pump's own peek.
        ASSERT_TRUE(
            PumpUntil([&] { return PeekMessageW(&taken, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE) != FALSE; }, 10000));
        EXPECT_TRUE(KillTimer(nullptr, id));
        const int before = ticks;
        DispatchMessageW(&taken);
        // 150 ms is three periods, enough for a timer that still ran to show itself.
        EXPECT_FALSE(TqTestWaitForThreadMessage(-1, 150));
        EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(ticks, before);
        SetLastError(0);
        EXPECT_FALSE(KillTimer(nullptr, id));
        EXPECT_LAST_ERROR(ERROR_INVALID_PARAMETER);
    }).join();
}

TEST(Timers, IdsAreDistinctAndATimerCanBeKilledFromAnotherThread) {
    UINT_PTR first = 0, second = 0;
    std::thread([&] {
        first = SetTimer(nullptr, 0, 1000, CountTick);
        second = SetTimer(nullptr, 0, 1000, CountTick);
        // Setting an existing id restarts that timer instead of making a new one.
        EXPECT_EQ(SetTimer(nullptr, first, 2000, CountTick), first);
        // The inner thread is joined before the next kill, so the owner surely finds the timer
        // gone.
        std::thread([&] { EXPECT_TRUE(KillTimer(nullptr, first)); }).join();
        EXPECT_FALSE(KillTimer(nullptr, first));
        EXPECT_TRUE(KillTimer(nullptr, second));
    }).join();
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
}

TEST(Timers, ABlockingGetMessageDeliversTicks) {
    std::thread([] {
        ticks = 0;
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue
        const DWORD self = GetCurrentThreadId();
        HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        // Ends the loop below should the ticks never come.
        std::thread watchdog([&] {
            if (WaitForSingleObject(done, 10000) == WAIT_TIMEOUT) PostThreadMessageW(self, WM_QUIT, 0, 0);
        });
        const UINT_PTR id = SetTimer(nullptr, 0, 20, CountTick);
        while (ticks < 3 && GetMessageW(&msg, nullptr, 0, 0) == TRUE) DispatchMessageW(&msg);
        // Wakes the watchdog so that the join does not take ten seconds. The handle is closed
        // after the join because the watchdog waits on it.
        SetEvent(done);
        watchdog.join();
        CloseHandle(done);
        KillTimer(nullptr, id);
        // The count is tested before each further message, so the loop ends at exactly three.
        EXPECT_EQ(ticks, 3);
    }).join();
}

LRESULT seenByWindow = 0;
// The return value 77 lets the test see that DispatchMessageW passes the dispatcher's result on.
LRESULT RecordWindowMessage(const MSG& msg) {
    seenByWindow = static_cast<LRESULT>(msg.wParam);
    return 77;
}

TEST(MessageQueue, WindowMessagesGoToTheWindowDispatcher) {
    const MSG forWindow{reinterpret_cast<HWND>(0x5000), kTestMessage, 9, 0, 0, {}};
    EXPECT_EQ(DispatchMessageW(&forWindow), 0);  // no windows: dropped
    TqTestSetWindowDispatcher(&RecordWindowMessage);
    EXPECT_EQ(DispatchMessageW(&forWindow), 77);
    EXPECT_EQ(seenByWindow, 9);
    TqTestSetWindowDispatcher(nullptr);
    // A timer message whose procedure is no timer of this thread runs nothing.
    const MSG forged{nullptr, WM_TIMER, 12345, reinterpret_cast<LPARAM>(&CountTick), 0, {}};
    ticks = 0;
    EXPECT_EQ(DispatchMessageW(&forged), 0);
    EXPECT_EQ(ticks, 0);
}

}  // namespace
