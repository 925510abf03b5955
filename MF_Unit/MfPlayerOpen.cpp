// SPDX-License-Identifier: LGPL-2.1-or-later
// Loading: the play mode chooses what to open; a file gets a fresh session, a source from the
// resolver and a playback topology.
//
// The resolution of the source may take its whole bound (a damaged file, a server that does not
// answer: SourceResolution.h) and touches no field of the player, so the host's other calls go on
// meanwhile.
// One of them may overtake the open: a newer open, a close or a free lets go of the session this
// open made. The open then ends at once, leaving everything to the call that overtook it.
#include "../text/TextConvert.h"
#include "HostCallLock.h"
#include "MfPlayerClass.h"
#include "SourceResolution.h"

#include <mfapi.h>
#include <mferror.h>

#include <utility>

BOOL TMfPlayer::MediaLoad(HWND videoWindow, LPCWSTR fileName) {
    switch (FPlayMode) {
        case pmNone: return FALSE;
        case pmFile: OpenFile(videoWindow, fileName); break;
        case pmCaptureDevice:
            // The file-name word carries the device number here; it is never read as text.
            OpenCaptureDevice(videoWindow, static_cast<INT32>(reinterpret_cast<intptr_t>(fileName)));
            break;
        default: break;
    }
    return TRUE;
}

HRESULT TMfPlayer::OpenFile(HWND videoWindow, LPCWSTR fileName) {
    const TOpenScope scope(this);
    Reset();
    FVideoWindow = videoWindow;
    FFileName = WideToAnsi(fileName ? TqWideString(fileName) : TqWideString());

    ComPtr<IMFPresentationDescriptor> descriptor;
    ComPtr<IMFMediaSession> session;
    HRESULT hr = CreateSession();
    if (SUCCEEDED(hr)) {
        session = Session();
        hr = CreateMediaSource(fileName);
        if (Session().Get() != session.Get()) return hr;  // overtaken while the source resolved
    }
    if (SUCCEEDED(hr)) hr = FSource->CreatePresentationDescriptor(descriptor.ReleaseAndGetAddressOf());
    ComPtr<IMFTopology> topology;
    if (SUCCEEDED(hr)) hr = CreatePlaybackTopology(FSource.Get(), descriptor.Get(), videoWindow, topology);
    if (SUCCEEDED(hr)) hr = session->SetTopology(MFSESSION_SETTOPOLOGY_IMMEDIATE, topology.Get());
    if (SUCCEEDED(hr)) {
        UINT64 duration = 0;
        hr = descriptor->GetUINT64(MF_PD_DURATION, &duration);
        if (SUCCEEDED(hr)) FDuration = duration;
        // A medium of unknown length stores none; it plays all the same, on the session's clock.
        if (hr == MF_E_ATTRIBUTENOTFOUND) hr = S_OK;
    }
    if (SUCCEEDED(hr)) {
        ComPtr<IMFClock> clock;
        hr = session->GetClock(clock.ReleaseAndGetAddressOf());
        if (SUCCEEDED(hr)) {
            ComPtr<IMFPresentationClock> presentationClock;
            clock.As(IID_IMFPresentationClock, &presentationClock);
            Exchange(FClock, presentationClock);
        }
    }
    if (SUCCEEDED(hr)) {
        DWORD caps = 0;
        hr = session->GetSessionCapabilities(&caps);
        if (SUCCEEDED(hr)) FSessionCaps = caps;
    }
    if (FAILED(hr)) FSessionCaps = MFSESSIONCAP_START;

    ReadStreamContents(descriptor.Get(), FSource.Get(), FStreams);
    FMediaLoaded = TRUE;
    SetStateAndCaption(stOpening);
    return hr;
}

// MF_E_SHUTDOWN when the open was overtaken while the source was resolved; the source is then
// shut down and not stored.
HRESULT TMfPlayer::CreateMediaSource(LPCWSTR url) {
    FSource.Reset();
    ComPtr<IMFSourceResolver> resolver;
    HRESULT hr = MFCreateSourceResolver(resolver.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    ComPtr<IUnknown> object;
    const ComPtr<IMFMediaSession> session = Session();
    {
        THostCallsAdmitted admitted;
        hr = ResolveMediaSource(resolver.Get(), url, object);
    }
    ComPtr<IMFMediaSource> source;
    if (SUCCEEDED(hr)) hr = object.As(IID_IMFMediaSource, &source);
    if (Session().Get() != session.Get()) {
        if (source) source->Shutdown();
        return MF_E_SHUTDOWN;
    }
    FSource = std::move(source);
    return hr;
}

void TMfPlayer::EndOpen(UINT64 ticket, bool held) noexcept {
    try {
        if (FOpenGate.End(ticket)) Play();
        if (held) DropFrameworkHold();
    } catch (...) {
        // Neither raises anything of its own; nothing may leave the end of an open.
    }
}
