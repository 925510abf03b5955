// SPDX-License-Identifier: LGPL-2.1-or-later
// The calling thread: its last error, its id, sleeping, and the tick count.
#include <windows.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {
thread_local DWORD lastError = ERROR_SUCCESS;
}  // namespace

// The calling thread's last error code. Any thread; per thread.
TQ_PLATFORM_API DWORD WINAPI GetLastError() { return lastError; }

// Sets the calling thread's last error code. Any thread; per thread.
TQ_PLATFORM_API void WINAPI SetLastError(DWORD code) { lastError = code; }

// Blocks the calling thread for `milliseconds` (INFINITE: for ever). Any thread.
TQ_PLATFORM_API void WINAPI Sleep(DWORD milliseconds) {
    if (milliseconds == INFINITE) {
        for (;;) pause();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The kernel's id of the calling thread (what PostThreadMessageW takes). Any thread.
TQ_PLATFORM_API DWORD WINAPI GetCurrentThreadId() {
    // Not cached: a forked child's thread has an id of its own.
    return static_cast<DWORD>(gettid());
}

// Milliseconds of the monotonic clock, wrapping at 2^32. Any thread.
TQ_PLATFORM_API DWORD WINAPI GetTickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<DWORD>(ms);
}
