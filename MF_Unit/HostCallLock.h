// SPDX-License-Identifier: LGPL-2.1-or-later
// The lock that serialises the host's calls into the player: the player's host-side fields (the
// stream table, the file name, the source, the capture-device record, the play mode) belong to one
// host thread at a time, and so do the player of the library and the report labels. Recursive: a
// host callback made during a call may call again. Readers of the single values the player keeps
// for any thread (state, position, duration, channel count, rates) do not take it.
#pragma once

#include <SentMessageWait.h>

#include <atomic>
#include <mutex>
#include <thread>

class THostCallLock {
public:
    // A thread that waits for another thread's call answers the messages sent to it meanwhile:
    // the other call may be writing a caption into a window of this thread, and waiting for it.
    void lock();
    void unlock();
    // The calling thread holds the lock, and only once (not from inside a callback of its own call).
    bool HeldOnceByThisThread() const;

private:
    std::recursive_mutex FMutex;
    TAnsweringSignal FReleased;  // raised as the lock is let go of
    std::atomic<std::thread::id> FOwner{};
    int FDepth = 0;  // written by the owner only
};

// The process's one lock; lives as long as the process.
THostCallLock& HostCallLock();

// Lets the host's other calls in while the calling thread waits on something that touches none of
// the guarded fields (a source resolution that may take its whole bound), and takes the lock back
// after. A thread that does not hold the lock exactly once keeps what it holds: a call made from
// inside another call's callback stays serialised with that call.
class THostCallsAdmitted {
public:
    THostCallsAdmitted();
    ~THostCallsAdmitted();
    THostCallsAdmitted(const THostCallsAdmitted&) = delete;
    THostCallsAdmitted& operator=(const THostCallsAdmitted&) = delete;

private:
    bool FReleased;
};
