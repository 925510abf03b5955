// SPDX-License-Identifier: LGPL-2.1-or-later
// The thread message queue as the API shows it.
#include "kernel/Guarded.h"
#include "user/ThreadQueue.h"

namespace {

constexpr DWORD kErrorInvalidThreadId = 1444;

tq::MessageFilter FilterOf(HWND hwnd, UINT filterMin, UINT filterMax) {
    return tq::MessageFilter{hwnd, filterMin, filterMax};
}

}  // namespace

// Takes the next message for the calling thread, waiting for one: posted messages first, then
// WM_QUIT, then due timers. hwnd null takes every message, (HWND)-1 only thread messages.
// FALSE when the message is WM_QUIT, -1 with ERROR_INVALID_PARAMETER for a null msg, else TRUE.
// Calling thread only (its own queue).
TQ_PLATFORM_API BOOL WINAPI GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    return tq::CallGuarded<BOOL>(-1, [&] {
        auto queue = tq::ThreadQueue::OfCurrentThread();
        const tq::MessageFilter filter = FilterOf(hwnd, filterMin, filterMax);
        while (!queue->Take(msg, filter, true))
            queue->WaitForChange(filter, -1, tq::ThreadQueue::Clock::time_point::max());
        return msg->message == WM_QUIT ? FALSE : TRUE;
    });
}

// Looks at the next message as GetMessageW would take it, without waiting. PM_REMOVE takes it
// out of the queue, PM_NOREMOVE leaves it. TRUE when there was one. Calling thread only.
TQ_PLATFORM_API BOOL WINAPI PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
    if (!msg) return FALSE;
    return tq::CallGuarded<BOOL>(FALSE, [&] {
        auto queue = tq::ThreadQueue::OfCurrentThread();
        return queue->Take(msg, FilterOf(hwnd, filterMin, filterMax), (removeMsg & PM_REMOVE) != 0) ? TRUE : FALSE;
    });
}

// There are no key messages to translate here; TRUE. Any thread.
TQ_PLATFORM_API BOOL WINAPI TranslateMessage(const MSG*) { return TRUE; }

// Delivers a message: a WM_TIMER carrying a timer procedure runs it (hwnd, WM_TIMER, id, tick
// count) when the calling thread still has that timer; a message for a window goes to the
// window's procedure. The result of what handled it, else 0. Calling thread (the one that took
// the message).
TQ_PLATFORM_API LRESULT WINAPI DispatchMessageW(const MSG* msg) {
    if (!msg) return 0;
    return tq::CallGuarded<LRESULT>(0, [&]() -> LRESULT {
        if (msg->message == WM_TIMER && msg->lParam) {
            auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
            // A tick of a timer killed since it was taken reaches nobody: its code may be gone.
            if (!tq::ThreadQueue::OfCurrentThread()->HasTimer(msg->hwnd, msg->wParam, proc)) return 0;
            proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
            return 0;
        }
        if (msg->hwnd)
            if (tq::WindowDispatcher dispatch = tq::CurrentWindowDispatcher()) return dispatch(*msg);
        return 0;
    });
}

// Posts a message to the queue of thread `threadId` (hwnd null). FALSE with
// ERROR_INVALID_THREAD_ID (1444) when that thread has no queue (it has made no message call yet).
// Any thread.
TQ_PLATFORM_API BOOL WINAPI PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    const MSG msg{nullptr, message, wParam, lParam, GetTickCount(), {}};
    if (!tq::PostToThread(threadId, msg)) {
        SetLastError(kErrorInvalidThreadId);
        return FALSE;
    }
    return TRUE;
}

// Makes the calling thread's queue deliver WM_QUIT (wParam = exitCode) once the posted messages
// are taken. Calling thread only.
TQ_PLATFORM_API void WINAPI PostQuitMessage(int exitCode) {
    tq::CallGuarded<int>(0, [&] {
        tq::ThreadQueue::OfCurrentThread()->PostQuit(exitCode);
        return 0;
    });
}
