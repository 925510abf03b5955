// SPDX-License-Identifier: LGPL-2.1-or-later
#include "kernel/Event.h"

#include <chrono>

namespace tq {

// A signal flag under a mutex, with a condition variable that wakes waiters; Set raises the flag,
// and a successful Wait lowers it again unless the event is manual-reset.
Event::Event(bool manualReset, bool signalled)
    : KernelObject(kKind), manualReset_(manualReset), signalled_(signalled) {}

void Event::Set() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        signalled_ = true;
    }
    // An auto-reset signal satisfies a single wait, so waking one thread is enough.
    if (manualReset_)
        changed_.notify_all();
    else
        changed_.notify_one();
}

void Event::Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    signalled_ = false;
}

// The caller holds mutex_, so testing and taking the signal are one step.
bool Event::TakeSignalLocked() {
    if (!signalled_) return false;
    if (!manualReset_) signalled_ = false;
    return true;
}

bool Event::Wait(DWORD milliseconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (milliseconds == INFINITE) {
        changed_.wait(lock, [this] { return signalled_; });
        return TakeSignalLocked();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // With 0 milliseconds this just tests the current state.
    if (!changed_.wait_until(lock, deadline, [this] { return signalled_; })) return false;
    return TakeSignalLocked();
}

}  // namespace tq
