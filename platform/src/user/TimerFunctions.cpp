// SPDX-License-Identifier: LGPL-2.1-or-later
// Timers of the calling thread's queue.
#include "kernel/Guarded.h"
#include "user/ThreadQueue.h"

// Starts or restarts a timer that makes WM_TIMER about every `elapse` ms (at least 10) for the
// calling thread's queue; a timer that is not dispatched keeps one tick pending, never more.
// Without a window: a new process-wide id (or `idEvent` when it names a timer of this thread,
// which is restarted); with a window: the timer (hwnd, idEvent), whose ticks go to that
// window's procedure unless `proc` is given. The id, or 0 on failure. Calling thread; its ticks
// come only while that thread takes messages.
TQ_PLATFORM_API UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR idEvent, UINT elapse, TIMERPROC proc) {
    return tq::CallGuarded<UINT_PTR>(
        0, [&] { return tq::ThreadQueue::OfCurrentThread()->SetTimer(hwnd, idEvent, elapse, proc); });
}

// Stops the timer (hwnd, idEvent); a tick already taken but not yet dispatched is dropped.
// FALSE with ERROR_INVALID_PARAMETER when there is no such timer. Any thread.
TQ_PLATFORM_API BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR idEvent) {
    if (!tq::ThreadQueue::KillTimerOfAnyThread(hwnd, idEvent)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}
