#include "HostCallLock.h"

void THostCallLock::lock() {
    FMutex.lock();
    FOwner.store(std::this_thread::get_id());
    ++FDepth;
}

void THostCallLock::unlock() {
    if (--FDepth == 0) FOwner.store(std::thread::id());
    FMutex.unlock();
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
