// SPDX-License-Identifier: LGPL-2.1-or-later
#include "HostCallLock.h"

namespace {

constexpr DWORD kLockWaitSliceMs = 1000;  // a wait looks again after it, signalled or not

}  // namespace

void THostCallLock::lock() {
    // Lowered before each attempt: a release after it raises the flag again, so no release is
    // missed between the attempt and the wait.
    for (;;) {
        FReleased.Lower();
        if (FMutex.try_lock()) break;
        FReleased.Wait(kLockWaitSliceMs);
    }
    FOwner.store(std::this_thread::get_id());
    ++FDepth;
}

void THostCallLock::unlock() {
    const bool released = --FDepth == 0;
    if (released) FOwner.store(std::thread::id());
    FMutex.unlock();
    if (released) FReleased.Raise();
}

bool THostCallLock::HeldOnceByThisThread() const {
    // Only the owner writes the depth, so the owner alone may read it here.
    return FOwner.load() == std::this_thread::get_id() && FDepth == 1;
}

THostCallLock& HostCallLock() {
    static THostCallLock* lock = new THostCallLock();
    return *lock;
}

THostCallsAdmitted::THostCallsAdmitted() : FReleased(HostCallLock().HeldOnceByThisThread()) {
    if (FReleased) HostCallLock().unlock();
}

THostCallsAdmitted::~THostCallsAdmitted() {
    if (FReleased) HostCallLock().lock();
}
