// SPDX-License-Identifier: LGPL-2.1-or-later
#include "SessionRetirement.h"

#include <Ole32Procs.h>
#include <SentMessageWait.h>
#include <mfapi.h>

#include <memory>
#include <thread>

namespace {

// What Drain waits on: raised while nothing is queued.
TAnsweringSignal& IdleSignal() {
    static TAnsweringSignal* signal = new TAnsweringSignal();
    return *signal;
}

}  // namespace

TSessionRetirement::TSessionRetirement() { IdleSignal().Raise(); }

TSessionRetirement& SessionRetirement() {
    static TSessionRetirement* retirement = new TSessionRetirement();
    return *retirement;
}

void TSessionRetirement::Retire(ComPtr<IMFMediaSession> session, ComPtr<IMFMediaSource> source, TFrom from) {
    if (!session && !source) return;
    TPhase phase = TPhase::ToShut;  // a source without a session has nothing to close
    if (session && from == TFrom::Open) phase = TPhase::ToClose;
    if (session && from == TFrom::Closing) phase = TPhase::Closing;
    Queue({false, std::move(session), std::move(source), phase,
           TClock::now() + std::chrono::milliseconds(kRetiredSessionWaitMs)});
}

void TSessionRetirement::ReleaseFramework() { Queue({true, nullptr, nullptr, TPhase::ToShut, TClock::now()}); }

void TSessionRetirement::Queue(TEntry entry) {
    {
        std::lock_guard<std::mutex> guard(FLock);
        FQueue.push_back(std::move(entry));
        IdleSignal().Lower();
        FChanged.notify_all();
        if (FRunning) return;
        FRunning = true;
        try {
            std::thread([this] { Work(); }).detach();
            return;
        } catch (...) {
            // A process that can start no thread more (its address space spent on the threads
            // Wine's framework keeps) has the work done here, the wait for the close included.
        }
    }
    Work();
}

ComPtr<IMFMediaSession> TSessionRetirement::Retired(IUnknown* state) {
    if (!state) return {};
    std::lock_guard<std::mutex> guard(FLock);
    for (const TEntry& entry : FQueue)
        if (entry.Session && static_cast<IUnknown*>(entry.Session.Get()) == state) return entry.Session;
    return {};
}

HRESULT TSessionRetirement::PassOn(IMFAsyncCallback* callback, IMFMediaSession* session, IMFAsyncResult* result) {
    ComPtr<IMFMediaEvent> event;
    HRESULT hr = session->EndGetEvent(result, event.ReleaseAndGetAddressOf());
    MediaEventType type = MEUnknown;
    if (SUCCEEDED(hr)) hr = event->GetType(&type);
    if (FAILED(hr)) return hr;
    if (type != MESessionClosed) return session->BeginGetEvent(callback, session);
    OnClosed(session);
    return hr;
}

void TSessionRetirement::OnClosed(IMFMediaSession* session) {
    std::lock_guard<std::mutex> guard(FLock);
    for (TEntry& entry : FQueue) {
        if (entry.Session.Get() != session) continue;
        entry.CloseReported = true;
        if (entry.Phase == TPhase::Closing) entry.Phase = TPhase::ToShut;
    }
    FChanged.notify_all();
}

bool TSessionRetirement::Drain(DWORD timeoutMs) {
    const TClock::time_point deadline = TClock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(FLock);
            if (FQueue.empty()) return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count();
        if (left <= 0) return false;
        IdleSignal().Wait(static_cast<DWORD>(left));
    }
}

// Runs while anything is queued, then ends: a process with no retirement under way has no thread
// of it.
void TSessionRetirement::Work() {
    // The framework's objects are free-threaded; the thread joins the multithreaded apartment so
    // that what their shutdown releases of COM's finds one.
    const bool apartment = pCoInitializeEx && SUCCEEDED(pCoInitializeEx(nullptr, COINIT_MULTITHREADED));
    std::unique_lock<std::mutex> lock(FLock);
    while (!FQueue.empty()) {
        std::list<TEntry>::iterator entry;
        const TStep step = NextStepLocked(entry);
        if (step == TStep::None) {
            FChanged.wait_until(lock, EarliestDeadlineLocked());
            continue;
        }
        // What the step works on is taken under the lock: Retired reads the entries meanwhile.
        const bool framework = entry->Framework;
        ComPtr<IMFMediaSession> session = step == TStep::Shut ? std::move(entry->Session) : entry->Session;
        ComPtr<IMFMediaSource> source = step == TStep::Shut ? std::move(entry->Source) : ComPtr<IMFMediaSource>();
        lock.unlock();
        HRESULT closing = S_OK;
        if (step == TStep::Close)
            closing = session->Close();
        else
            Shut(framework, std::move(session), std::move(source));
        lock.lock();
        if (step == TStep::Shut) {
            FQueue.erase(entry);
        } else if (SUCCEEDED(closing) && !entry->CloseReported) {
            // The close is answered by MESessionClosed (OnClosed), or given up at the deadline.
            entry->Phase = TPhase::Closing;
            entry->Deadline = TClock::now() + std::chrono::milliseconds(kRetiredSessionWaitMs);
        } else {
            // Closed, or one that cannot close (closed before, shut down): shut down next.
            entry->Phase = TPhase::ToShut;
        }
    }
    FRunning = false;
    IdleSignal().Raise();
    lock.unlock();
    if (apartment && pCoUninitialize) pCoUninitialize();
}

// Sessions are closed and shut down as they come, each as its close allows; a framework start
// is given back only once every entry before it is done.
TSessionRetirement::TStep TSessionRetirement::NextStepLocked(std::list<TEntry>::iterator& found) {
    const TClock::time_point now = TClock::now();
    for (auto entry = FQueue.begin(); entry != FQueue.end(); ++entry) {
        TEntry& e = *entry;
        if (e.Framework && entry != FQueue.begin()) continue;
        TStep step = TStep::None;
        switch (e.Phase) {
            case TPhase::ToClose: step = TStep::Close; break;
            case TPhase::Closing: step = now < e.Deadline ? TStep::None : TStep::Shut; break;
            case TPhase::ToShut: step = TStep::Shut; break;
            case TPhase::Busy: break;
        }
        if (step == TStep::None) continue;
        e.Phase = TPhase::Busy;
        found = entry;
        return step;
    }
    return TStep::None;
}

TSessionRetirement::TClock::time_point TSessionRetirement::EarliestDeadlineLocked() const {
    TClock::time_point earliest = TClock::now() + std::chrono::milliseconds(kRetiredSessionWaitMs);
    for (const TEntry& e : FQueue)
        if (e.Phase == TPhase::Closing && e.Deadline < earliest) earliest = e.Deadline;
    return earliest;
}

// The source first, then the session; or the framework start.
void TSessionRetirement::Shut(bool framework, ComPtr<IMFMediaSession> session, ComPtr<IMFMediaSource> source) {
    struct TShutdown {
        bool Framework;
        ComPtr<IMFMediaSession> Session;
        ComPtr<IMFMediaSource> Source;
        TAnsweringSignal Done;
        void Run() {
            if (Framework) MFShutdown();
            if (Source) Source->Shutdown();
            if (Session) Session->Shutdown();
            Source.Reset();
            Session.Reset();
            Done.Raise();
        }
    };
    auto shutdown = std::make_shared<TShutdown>();
    shutdown->Framework = framework;
    shutdown->Session = std::move(session);
    shutdown->Source = std::move(source);
    try {
        std::thread([shutdown] { shutdown->Run(); }).detach();
    } catch (...) {
        shutdown->Run();  // no thread to spare: the shutdown is waited for here
    }
    shutdown->Done.Wait(kRetiredShutdownWaitMs);
}
