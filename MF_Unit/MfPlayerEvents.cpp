// SPDX-License-Identifier: LGPL-2.1-or-later
// The session callback: each event is taken, the next one asked for, and the event handled.
#include "MfPlayerClass.h"
#include "SessionRetirement.h"
#include "SessionService.h"

#include <InternalFailure.h>
#include <mfapi.h>

HRESULT STDMETHODCALLTYPE TMfPlayer::Invoke(IMFAsyncResult* result) {
    try {
        // The request's state names its session: a retired one's event goes to the retirement.
        ComPtr<IUnknown> state;
        if (FAILED(result->GetState(state.ReleaseAndGetAddressOf()))) state.Reset();
        if (ComPtr<IMFMediaSession> retired = SessionRetirement().Retired(state.Get()))
            return SessionRetirement().PassOn(this, retired.Get(), result);
        // The session of this moment: one that was let go of delivers into nothing.
        ComPtr<IMFMediaSession> session = Session();
        if (!session || state.Get() != static_cast<IUnknown*>(session.Get())) return E_POINTER;
        ComPtr<IMFMediaEvent> event;
        HRESULT hr = session->EndGetEvent(result, event.ReleaseAndGetAddressOf());
        if (FAILED(hr)) return hr;
        MediaEventType type = MEUnknown;
        hr = event->GetType(&type);
        if (FAILED(hr)) return hr;
        if (type == MESessionClosed) return HandleClosedEvent(session.Get(), event.Get());
        hr = session->BeginGetEvent(this, session.Get());
        if (FAILED(hr)) return hr;
        HRESULT status = S_OK;
        hr = event->GetStatus(&status);
        if (FAILED(hr)) return hr;
        // A failed event runs no handler, but for the session's error, which is one by its nature.
        if (FAILED(status) && type != MEError) return status;
        try {
            HandleEvent(type, event.Get());
        } catch (...) {
            // An internal failure ends the handling of this event only.
        }
        return FAILED(status) ? status : hr;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

// The last event of a session: no further request. The handler writes its state and caption
// before the close event is signalled, so a CloseSession waiting on the host's thread writes
// stClosed after it and its caption is the one that stays, and shuts the session down with no
// callback of it left waiting for the host's thread.
HRESULT TMfPlayer::HandleClosedEvent(IMFMediaSession* session, IMFMediaEvent* event) {
    HRESULT status = S_OK;
    HRESULT hr = event->GetStatus(&status);
    if (SUCCEEDED(hr) && SUCCEEDED(status)) OnSessionClosed(event);
    FClosedSession = session;
    SetEvent(FCloseEvent);
    if (FAILED(hr)) return hr;
    return FAILED(status) ? status : hr;
}

void TMfPlayer::HandleEvent(MediaEventType type, IMFMediaEvent* event) {
    switch (type) {
        case MESessionTopologySet:
            if (!FOpenGate.HoldPlay()) Play(TOnThread::Callback);
            break;
        case MESessionStarted: OnSessionStarted(event); break;
        case MESessionEnded:
        // An error ends playback (the session plays on no further: a stream that does not decode,
        // a renderer that refused its format), so it ends the medium as its end does, and the
        // host sees "EMPTY..." in place of a "PLAYING..." that never moves.
        case MEError:
            if (ComPtr<IMFMediaSession> session = Session()) session->Close();
            break;
        case MESessionCapabilitiesChanged: {
            UINT32 caps = 0;
            if (SUCCEEDED(event->GetUINT32(MF_EVENT_SESSIONCAPS, &caps))) FSessionCaps = caps;
            break;
        }
        case MESessionTopologyStatus: OnTopologyStatus(event); break;
        default: break;
    }
}

HRESULT TMfPlayer::OnSessionStarted(IMFMediaEvent* event) {
    if (FMediaLoaded) RefreshChannelVolumes();
    return 0;
}

HRESULT TMfPlayer::OnSessionClosed(IMFMediaEvent* event) {
    // Counted first: a request that misses the count writes its state before this stEmpty.
    FSessionCloses.fetch_add(1);
    SetStateAndCaption(stEmpty, TOnThread::Callback);
    // With nobody waiting the event stays signalled: the next close does not wait.
    SetEvent(FCloseEvent);
    return 0;
}

HRESULT TMfPlayer::OnTopologyStatus(IMFMediaEvent* event) {
    UINT32 status = 0;
    HRESULT hr = event->GetUINT32(MF_EVENT_TOPOLOGY_STATUS, &status);
    if (SUCCEEDED(hr) && status == MF_TOPOSTATUS_READY) return OnTopologyReady();
    return hr;
}

HRESULT TMfPlayer::OnTopologyReady() {
    Exchange(FVideoDisplay, {});
    ComPtr<IMFMediaSession> session = Session();
    Assert(static_cast<bool>(session), "topology ready without a session");

    Exchange(FAudioVolume, {});
    Exchange(FAudioVolume,
             SessionService<IMFAudioStreamVolume>(session.Get(), MR_STREAM_VOLUME_SERVICE, IID_IMFAudioStreamVolume));

    ComPtr<IMFVideoDisplayControl> display =
        SessionService<IMFVideoDisplayControl>(session.Get(), MR_VIDEO_RENDER_SERVICE, IID_IMFVideoDisplayControl);
    Exchange(FVideoDisplay, display);
    if (display) ResizeVideo();

    HRESULT hr = QueryRateSupport();
    if (SUCCEEDED(hr)) {
        DWORD caps = 0;
        hr = session->GetSessionCapabilities(&caps);
        if (SUCCEEDED(hr)) FSessionCaps = caps;
    }
    if (FAILED(hr)) FSessionCaps = MFSESSIONCAP_START;
    return hr;
}
