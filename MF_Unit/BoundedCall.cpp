// SPDX-License-Identifier: LGPL-2.1-or-later
#include "BoundedCall.h"

#include <SentMessageWait.h>

#include <memory>
#include <thread>

// A detached thread runs the call and then raises a signal; shared ownership keeps both alive for
// it after the waiter has timed out.
bool CallWithin(DWORD timeoutMs, std::function<void()> call) {
    const auto task = std::make_shared<std::function<void()>>(std::move(call));
    const auto done = std::make_shared<TAnsweringSignal>();
    try {
        std::thread([task, done] {
            (*task)();
            done->Raise();
        }).detach();
    } catch (...) {
        (*task)();
        // True even if the inline call took longer than timeoutMs.
        return true;
    }
    return done->Wait(timeoutMs);
}
