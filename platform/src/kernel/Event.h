// SPDX-License-Identifier: LGPL-2.1-or-later
// An event object: manual-reset (stays signalled until reset) or auto-reset (one successful
// wait takes the signal).
#pragma once

#include "kernel/KernelObject.h"

#include <windows.h>

#include <condition_variable>
#include <mutex>

namespace tq {

class Event : public KernelObject {
public:
    static constexpr Kind kKind = Kind::Event;

    Event(bool manualReset, bool signalled);

    void Set();
    void Reset();
    // True when the event was signalled within `milliseconds` (INFINITE waits for ever).
    bool Wait(DWORD milliseconds);

private:
    bool TakeSignalLocked();

    const bool manualReset_;
    // Guarded by mutex_.
    std::mutex mutex_;
    std::condition_variable changed_;
    bool signalled_;
};

}  // namespace tq
