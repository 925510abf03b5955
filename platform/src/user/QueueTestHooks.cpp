// SPDX-License-Identifier: LGPL-2.1-or-later
// Test hooks of tq_testing.h for the thread queues.
#include "user/ThreadQueue.h"

#include <tq_testing.h>

#include <atomic>

namespace {
std::atomic<tq::WindowDispatcher> replaced{nullptr};
bool replacing = false;
}  // namespace

// See tq_testing.h.
TQ_PLATFORM_API BOOL WINAPI TqTestWaitForThreadMessage(int fd, DWORD timeoutMs) {
    return tq::WaitForThreadMessageOrFd(fd, timeoutMs) ? TRUE : FALSE;
}

// See tq_testing.h. The dispatcher the platform's windows installed comes back with null.
TQ_PLATFORM_API void WINAPI TqTestSetWindowDispatcher(LRESULT (*dispatcher)(const MSG&)) {
    if (!replacing) {
        replaced = tq::CurrentWindowDispatcher();
        replacing = true;
    }
    tq::SetWindowDispatcher(dispatcher ? dispatcher : replaced.load());
    if (!dispatcher) replacing = false;
}
