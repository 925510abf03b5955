// SPDX-License-Identifier: LGPL-2.1-or-later
// Waits of the host's thread for something the framework's threads do.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <mutex>

// Waits for the handle as WaitForSingleObject does, with the same results. The work-queue thread
// writes captions into the host's windows while the host's thread waits for it: where such a write
// is a message sent to the window's thread (Windows), the wait answers the sent messages, or both
// threads would wait out the time-out. Ends when the handle is signalled, at the time-out, or at
// once when the handle is not one (WAIT_FAILED).
DWORD WaitAnsweringSentMessages(HANDLE handle, DWORD timeoutMs);

// Whether the calling thread is answering a message sent by another thread: a window procedure
// of the host's, run from inside that thread's SendMessage (a caption the work-queue thread
// writes). The sender waits for the answer, so nothing the sender does may be waited for here.
// Never on a platform whose captions are not messages.
bool InsideSentMessage();

// A flag that one thread raises and others wait for with WaitAnsweringSentMessages's manners; a
// raise releases every thread waiting then, as an event of the kernel does. Any thread; lives as
// long as its owner, waits included.
class TAnsweringSignal {
public:
    TAnsweringSignal();
    ~TAnsweringSignal();
    TAnsweringSignal(const TAnsweringSignal&) = delete;
    TAnsweringSignal& operator=(const TAnsweringSignal&) = delete;

    void Raise();
    void Lower();
    // Whether the flag was raised within timeoutMs.
    bool Wait(DWORD timeoutMs);

private:
#ifdef _WIN32
    HANDLE FEvent;  // manual reset
#else
    std::mutex FLock;
    std::condition_variable FChanged;
    bool FRaised = false;       // guarded by FLock
    unsigned long FRaises = 0;  // guarded by FLock
#endif
};
