// SPDX-License-Identifier: LGPL-2.1-or-later
// The life of the media session: reset, stop, close, create and shut down.
//
// Nothing the player lets go of is only released: a session released without Shutdown keeps its
// work-queue items, threads and references. Whatever it lets go of goes to the retirement
// (SessionRetirement.h), which closes it and shuts it down off the host's thread; a close waits
// for that, a reset does not.
#include "MfPlayerClass.h"

#include <CallbackCaption.h>
#include <InternalFailure.h>
#include <SentMessageWait.h>
#include <mfapi.h>

namespace {

constexpr DWORD kCloseWaitMs = 1000;
// How long a close or a release of the framework waits for what was retired before it: the close
// waits of the sessions (1 s each) and their shutdowns (3 s at most each).
constexpr DWORD kRetirementWaitMs = 5000;

}  // namespace

void TMfPlayer::Reset() {
    Stop();
    FMediaLoaded = FALSE;
    FDuration = 0;
    FCurrentRate = 0.0f;
    FRequestedRate = 0.0f;
    FSlowestRate = 0.0f;
    FFastestRate = 0.0f;
    FFileName.clear();
    TFloatArray levels;
    {
        std::lock_guard<std::mutex> guard(FServiceLock);
        FChannelVolumes.swap(levels);
        FChannelCount = 0;
    }
    FStreams.clear();
    SetState(stEmpty);
    RetireSessionAndSource(TSessionRetirement::TFrom::Open);
    SetWindowTextA(FOwnerWindow, "EMPTY...");
}

BOOL TMfPlayer::Stop() {
    TPlayerState state = GetState();
    if (state != stPlaying && state != stPaused) return FALSE;
    ComPtr<IMFMediaSession> session = Session();
    if (!session || FAILED(session->Stop())) return FALSE;
    SetStateAndCaption(stStopped);
    return TRUE;
}

HRESULT TMfPlayer::CloseSession() {
    Exchange(FVideoDisplay, {});
    ComPtr<IMFMediaSession> session = Session();
    if (session) {
        SetStateAndCaption(stEmpty);
        HRESULT hr = session->ClearTopologies();
        if (FAILED(hr)) return hr;
        hr = session->Close();
        if (FAILED(hr)) return hr;
        // Signal, time-out or no event at all: the close goes on the same way; the closed
        // event's caption comes before the close's own. Inside a message that a callback's
        // caption sent, that caption may be the very one still to come.
        const bool waits = !InsideSentMessage();
        if (waits) {
            WaitAnsweringSentMessages(FCloseEvent, kCloseWaitMs);
            WaitForCallbackCaptions(kCloseWaitMs);
        }
        // A call from the host's window procedure during the wait let go of this session already.
        if (Session().Get() != session.Get()) return S_OK;
        // Closed, or past its close wait: shut down at once; else it still may report its close.
        RetireSessionAndSource(waits ? TSessionRetirement::TFrom::Closed : TSessionRetirement::TFrom::Closing);
        // Shut down when this returns, but for a shutdown of the framework's that does not
        // return, which is left behind after its bound.
        if (waits) SessionRetirement().Drain(kRetirementWaitMs);
    } else {
        RetireSessionAndSource(TSessionRetirement::TFrom::Closed);  // a source of a failed open
    }
    session.Reset();
    SetStateAndCaption(stClosed);
    return S_OK;
}

// The rate services answer for the session they were taken from, so they go with it: a rate change
// before the next topology is ready then reaches no session. The old references, declared before
// the guard, are let go of after the lock.
ComPtr<IMFMediaSession> TMfPlayer::ReleaseSession() {
    ComPtr<IMFMediaSession> session;
    ComPtr<IMFRateSupport> support;
    ComPtr<IMFRateControl> control;
    {
        std::lock_guard<std::mutex> guard(FServiceLock);
        FSession.Swap(session);
        FRateSupport.Swap(support);
        FRateControl.Swap(control);
    }
    return session;
}

void TMfPlayer::RetireSessionAndSource(TSessionRetirement::TFrom from) {
    ComPtr<IMFMediaSession> session = Session();
    if (CloseHandled(session.Get())) from = TSessionRetirement::TFrom::Closed;
    SessionRetirement().Retire(session, std::move(FSource), from);
    ReleaseSession();
}

HRESULT TMfPlayer::CreateSession() {
    HRESULT hr = CloseSession();
    if (FAILED(hr)) return hr;
    Assert(GetState() == stClosed, "the session did not close");
    ComPtr<IMFMediaSession> session;
    hr = MFCreateMediaSession(nullptr, session.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    // A new session may take the address of one that closed before.
    FClosedSession = nullptr;
    Exchange(FSession, session);
    SetStateAndCaption(stReady);
    // The session is the request's state: the callback tells by it whose event it is given.
    return session->BeginGetEvent(this, session.Get());
}

HRESULT TMfPlayer::Shutdown() {
    HRESULT hr = CloseSession();
    ReleaseFrameworkStart();
    if (HANDLE event = FCloseEvent.exchange(nullptr)) CloseHandle(event);
    return hr;
}

void TMfPlayer::ReleaseFrameworkStart() {
    if (FFrameworkStarted.exchange(false)) DropFrameworkHold();
    if (!InsideSentMessage()) SessionRetirement().Drain(kRetirementWaitMs);
}

bool TMfPlayer::HoldFramework() {
    for (int holds = FFrameworkHolds.load(); holds > 0;)
        if (FFrameworkHolds.compare_exchange_weak(holds, holds + 1)) return true;
    return false;  // given back already (a close request): the open is on the host's start, if any
}

void TMfPlayer::DropFrameworkHold() {
    if (--FFrameworkHolds == 0) SessionRetirement().ReleaseFramework();
}
