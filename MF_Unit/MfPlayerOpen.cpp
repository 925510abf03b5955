// Loading: the play mode chooses what to open; a file gets a fresh session, a source from the
// resolver and a playback topology.
#include "MfPlayerClass.h"

#include "../text/TextConvert.h"

#include <utility>

BOOL TMfPlayer::MediaLoad(HWND videoWindow, LPCWSTR fileName) {
    switch (FPlayMode) {
        case pmNone:
            return FALSE;
        case pmFile:
            OpenFile(videoWindow, fileName);
            break;
        case pmCaptureDevice:
            // The file-name word carries the device number here; it is never read as text.
            OpenCaptureDevice(videoWindow, static_cast<INT32>(reinterpret_cast<intptr_t>(fileName)));
            break;
        default:
            break;
    }
    return TRUE;
}

HRESULT TMfPlayer::OpenFile(HWND videoWindow, LPCWSTR fileName) {
    BeginOpen();
    TOpenScope scope{this};
    Reset();
    FVideoWindow = videoWindow;
    FFileName = WideToAnsi(fileName ? std::u16string(fileName) : std::u16string());

    ComPtr<IMFPresentationDescriptor> descriptor;
    ComPtr<IMFMediaSession> session;
    HRESULT hr = CreateSession();
    if (SUCCEEDED(hr)) {
        session = Session();
        hr = CreateMediaSource(fileName);
    }
    if (SUCCEEDED(hr)) hr = FSource->CreatePresentationDescriptor(descriptor.ReleaseAndGetAddressOf());
    ComPtr<IMFTopology> topology;
    if (SUCCEEDED(hr)) hr = CreatePlaybackTopology(FSource.Get(), descriptor.Get(), videoWindow, topology);
    if (SUCCEEDED(hr)) hr = session->SetTopology(MFSESSION_SETTOPOLOGY_IMMEDIATE, topology.Get());
    if (SUCCEEDED(hr)) hr = descriptor->GetUINT64(MF_PD_DURATION, &FDuration);
    if (SUCCEEDED(hr)) {
        ComPtr<IMFClock> clock;
        hr = session->GetClock(clock.ReleaseAndGetAddressOf());
        if (SUCCEEDED(hr)) {
            FClock.Reset();
            clock.As(IID_IMFPresentationClock, &FClock);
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

HRESULT TMfPlayer::CreateMediaSource(LPCWSTR url) {
    FSource.Reset();
    ComPtr<IMFSourceResolver> resolver;
    HRESULT hr = MFCreateSourceResolver(resolver.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    MF_OBJECT_TYPE type = MF_OBJECT_INVALID;
    ComPtr<IUnknown> object;
    hr = resolver->CreateObjectFromURL(url, MF_RESOLUTION_MEDIASOURCE, nullptr, &type, object.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    return object.As(IID_IMFMediaSource, &FSource);
}

// An open in progress holds back the Play of the session's topology-set event until the open has
// written stOpening, so a fast session is never reported as opening once it plays.
void TMfPlayer::BeginOpen() {
    std::lock_guard<std::mutex> guard(FOpenGate);
    FOpening = true;
    FPlayPending = false;
}

void TMfPlayer::EndOpen() noexcept {
    bool play = false;
    {
        std::lock_guard<std::mutex> guard(FOpenGate);
        FOpening = false;
        play = std::exchange(FPlayPending, false);
    }
    try {
        if (play) Play();
    } catch (...) {
        // Play raises nothing of its own; nothing may leave the end of an open.
    }
}

bool TMfPlayer::DeferPlayWhileOpening() {
    std::lock_guard<std::mutex> guard(FOpenGate);
    if (!FOpening) return false;
    FPlayPending = true;
    return true;
}
