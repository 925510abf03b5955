// SPDX-License-Identifier: LGPL-2.1-or-later
// The message queue of a thread: posted messages, the quit flag and the thread's timers. A queue
// is made on the thread's first message call and goes when the thread ends. Only the owning
// thread takes messages; any thread may post. A timer's WM_TIMER is made when the owner looks
// for messages and finds the timer due, so an undispatched timer has at most one tick pending.
#pragma once

#include <windows.h>

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace tq {

// Which messages a GetMessage or PeekMessage call takes: hwnd null takes all, (HWND)-1 only
// thread messages, else that window's; min and max both 0 take every number. WM_QUIT passes
// every filter.
struct MessageFilter {
    HWND hwnd = nullptr;
    UINT min = 0;
    UINT max = 0;
    bool Matches(HWND messageWindow, UINT message) const;
};

class ThreadQueue {
public:
    using Clock = std::chrono::steady_clock;

    // The calling thread's queue, made on first use. Throws std::bad_alloc or a system error.
    static std::shared_ptr<ThreadQueue> OfCurrentThread();
    // The queue of thread `threadId`; null when that thread has none.
    static std::shared_ptr<ThreadQueue> OfThread(DWORD threadId);
    // Stops the timer (hwnd, id) of whichever thread set it. False when there is none.
    static bool KillTimerOfAnyThread(HWND hwnd, UINT_PTR id);

    ThreadQueue();
    ~ThreadQueue();
    ThreadQueue(const ThreadQueue&) = delete;
    ThreadQueue& operator=(const ThreadQueue&) = delete;

    // Any thread.
    void Post(const MSG& msg);
    void PostQuit(int exitCode);
    bool KillTimer(HWND hwnd, UINT_PTR id);

    // Owning thread only.
    // The next message `filter` takes: posted messages in order, then WM_QUIT, then a due
    // timer's WM_TIMER. With `remove` the message is taken (a timer's next tick is then due one
    // interval later). False when there is none.
    bool Take(MSG* msg, const MessageFilter& filter, bool remove);
    // Blocks until the queue changed, a timer `filter` takes came due, `fd` (when >= 0) is
    // readable or `deadline` passed.
    void WaitForChange(const MessageFilter& filter, int fd, Clock::time_point deadline);
    // A timer for `hwnd`: the given id for a window timer; for a thread timer the id of the
    // thread's timer `id` when there is one (it is replaced), else a new process-wide id.
    UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
    // True when the thread has the timer (hwnd, id) with this procedure.
    bool HasTimer(HWND hwnd, UINT_PTR id, TIMERPROC proc);

private:
    struct Timer {
        HWND hwnd;
        UINT_PTR id;
        std::chrono::milliseconds interval;
        TIMERPROC proc;
        Clock::time_point due;
    };

    bool TakePostedLocked(MSG* msg, const MessageFilter& filter, bool remove);
    bool TakeTimerLocked(MSG* msg, const MessageFilter& filter, bool remove);
    Clock::time_point NextTimerLocked(const MessageFilter& filter) const;
    void Wake();

    const int wakeFd_;  // eventfd: counts posts since the owner last looked; immutable
    // Guarded by mutex_.
    std::mutex mutex_;
    std::deque<MSG> posted_;
    bool quit_ = false;
    int quitCode_ = 0;
    std::vector<Timer> timers_;
};

// Blocks the calling thread until a message (or a due timer) is in its queue, `fd` (when >= 0)
// is readable, or `timeoutMs` passed (INFINITE allowed). True when a message or timer is ready.
// Calling thread only.
bool WaitForThreadMessageOrFd(int fd, DWORD timeoutMs);

// Posts `msg` to the queue of thread `threadId`. False when that thread has no queue.
// Any thread.
bool PostToThread(DWORD threadId, const MSG& msg);

// Hands DispatchMessageW a message for a window. The X11 windows install one; without one,
// window messages are dropped (result 0).
using WindowDispatcher = LRESULT (*)(const MSG&);
void SetWindowDispatcher(WindowDispatcher dispatcher);
WindowDispatcher CurrentWindowDispatcher();

}  // namespace tq
