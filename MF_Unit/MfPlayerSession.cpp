// The life of the media session: reset, stop, close, create and shut down.
#include "MfPlayerClass.h"

#include "InternalFailure.h"
#include <SentMessageWait.h>

#include <mfapi.h>

namespace {

constexpr DWORD kCloseWaitMs = 1000;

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
    // The session is only let go of: a session that was playing was stopped above.
    ReleaseSession();
    FSource.Reset();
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
        // Signal, time-out or no event at all: the close goes on the same way.
        WaitAnsweringSentMessages(FCloseEvent, kCloseWaitMs);
    }
    if (FSource) FSource->Shutdown();
    if (session) session->Shutdown();
    FSource.Reset();
    ReleaseSession();
    session.Reset();
    SetStateAndCaption(stClosed);
    return S_OK;
}

// The rate services answer for the session they were taken from, so they go with it: a rate change
// before the next topology is ready then reaches no session. The old references, declared before
// the guard, are let go of after the lock.
void TMfPlayer::ReleaseSession() {
    ComPtr<IMFMediaSession> session;
    ComPtr<IMFRateSupport> support;
    ComPtr<IMFRateControl> control;
    std::lock_guard<std::mutex> guard(FServiceLock);
    FSession.Swap(session);
    FRateSupport.Swap(support);
    FRateControl.Swap(control);
}

HRESULT TMfPlayer::CreateSession() {
    HRESULT hr = CloseSession();
    if (FAILED(hr)) return hr;
    Assert(GetState() == stClosed, "the session did not close");
    ComPtr<IMFMediaSession> session;
    hr = MFCreateMediaSession(nullptr, session.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    Exchange(FSession, session);
    SetStateAndCaption(stReady);
    return session->BeginGetEvent(this, nullptr);
}

HRESULT TMfPlayer::Shutdown() {
    HRESULT hr = CloseSession();
    MFShutdown();
    if (HANDLE event = FCloseEvent.exchange(nullptr)) CloseHandle(event);
    return hr;
}
