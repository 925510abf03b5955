// SPDX-License-Identifier: LGPL-2.1-or-later
// The sessions a player lets go of, closed and shut down off the host's thread.
//
// A session released without Shutdown keeps its work-queue items, threads and references: every
// load would leak the previous one. Closing and shutting one down on the host's thread means
// waiting for the framework while the framework's threads may wait for the host's thread (a
// caption written by the player's callback is a message sent to it); and a host that loads or
// frees from its own window procedure, inside such a caption, waits for a callback that waits for
// it. So the player hands over what it lets go of, and the retirement's own thread asks each
// session to close, waits for its MESessionClosed (at most kRetiredSessionWaitMs), shuts its
// source and then the session down (each shutdown waited for at most kRetiredShutdownWaitMs);
// and, in order after them, gives back the framework start of a player that was freed.
//
// A retired session's events still reach the player's callback (its request is pending, with the
// session as the request's state), which passes them on here: they no longer touch the player.
//
// Threads: any thread. Guarded by FLock: the queue and the running flag. Only the worker thread
// calls the framework.
#pragma once

#include <ComPtr.h>
#include <mfidl.h>

#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>

class TSessionRetirement {
public:
    // Where a retired session stands: open (a stopped one too: a close stops a session first),
    // asked to close, or done with (closed, or given up on after its close wait): shut down next.
    enum class TFrom { Open, Closing, Closed };

    TSessionRetirement();

    // Takes the session and its source (either may be empty) over.
    void Retire(ComPtr<IMFMediaSession> session, ComPtr<IMFMediaSource> source, TFrom from);
    // Gives back one start of the framework (MFShutdown) once everything retired before is shut down.
    void ReleaseFramework();

    // The retired session that state (an event request's state object) names, or null.
    ComPtr<IMFMediaSession> Retired(IUnknown* state);
    // Takes the event of a retired session's request out of result and asks for the next with
    // callback, until its MESessionClosed. Run by the callback, on the framework's thread.
    HRESULT PassOn(IMFAsyncCallback* callback, IMFMediaSession* session, IMFAsyncResult* result);

    // Waits until everything handed over so far is done, answering the messages sent to the
    // calling thread meanwhile, at most timeoutMs; whether it is done.
    bool Drain(DWORD timeoutMs);

private:
    using TClock = std::chrono::steady_clock;
    // Each session goes ToClose -> Closing -> ToShut, its MESessionClosed or its deadline moving it
    // on; Busy while the worker calls the framework for it.
    enum class TPhase { ToClose, Closing, ToShut, Busy };
    struct TEntry {
        bool Framework;  // a framework start to give back, in place of a session
        ComPtr<IMFMediaSession> Session;
        ComPtr<IMFMediaSource> Source;
        TPhase Phase;
        TClock::time_point Deadline;  // Closing: when it is shut down all the same
        bool CloseReported = false;   // its MESessionClosed arrived (during the Close call, too)
    };
    enum class TStep { None, Close, Shut };

    void Queue(TEntry entry);
    void OnClosed(IMFMediaSession* session);
    void Work();
    // The next step the worker can take now, its entry marked Busy; TStep::None when there is
    // none before the earliest deadline.
    TStep NextStepLocked(std::list<TEntry>::iterator& entry);
    TClock::time_point EarliestDeadlineLocked() const;
    // Shuts an entry's source and session down, or gives its framework start back; on a thread of
    // its own, waited for at most kRetiredShutdownWaitMs.
    static void Shut(bool framework, ComPtr<IMFMediaSession> session, ComPtr<IMFMediaSource> source);

    std::mutex FLock;
    std::condition_variable FChanged;
    std::list<TEntry> FQueue;
    bool FRunning = false;  // the worker thread is under way
};

// The process's one retirement; lives as long as the process.
TSessionRetirement& SessionRetirement();

// How long a retired session has to report its close before it is shut down all the same.
constexpr DWORD kRetiredSessionWaitMs = 1000;
// How long the shutdown of a session and its source may take before the retirement goes on
// without it: Wine's session, closed right after it started a video, now and then reports no
// close and never returns from its Shutdown (WineGap.VideoCloseAfterStart). The call is left to
// a thread of its own, which keeps what it shuts down.
constexpr DWORD kRetiredShutdownWaitMs = 3000;
