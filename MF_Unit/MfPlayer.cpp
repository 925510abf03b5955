// SPDX-License-Identifier: LGPL-2.1-or-later
// The player object: construction, COM identity and lifetime, teardown, the state caption and the
// counted copies of the guarded fields.
#include "MfPlayerClass.h"

#include <CallbackCaption.h>
#include <InternalFailure.h>
#include <mfapi.h>

namespace {

// The caption of each state code; the spelling is the status line the hosts read.
LPCSTR StateCaption(TPlayerState state) {
    switch (state) {
        case stEmpty: return "EMPTY...";
        case stStopped: return "STOPPED...";
        case stPlaying: return "PLAYING...";
        case stPaused: return "PAUSED...";
        case stOpening: return "OPENING...";
        case stReady: return "READY...";
        case stClosed: return "CLOSEED...";
        default: return nullptr;
    }
}

}  // namespace

TMfPlayer::TMfPlayer(HWND ownerWindow) : FOwnerWindow(ownerWindow) {
    Assert(SUCCEEDED(MFStartup(MF_VERSION, MFSTARTUP_FULL)), "MFStartup failed");
    FFrameworkStarted = true;
    FFrameworkHolds = 1;
    Reset();
    // Only a result with the top bit set would count as a failure; GetLastError never has it.
    DWORD closeEvent = CreateCloseEvent();
    (void)closeEvent;
}

TMfPlayer::~TMfPlayer() {
    // A player freed without a session never ran Shutdown: its close event goes with it.
    if (HANDLE event = FCloseEvent.exchange(nullptr)) CloseHandle(event);
    // The capture-device texts are task memory of the platform; the array was freed when used.
    CoTaskMemFree(FCaptureDevices.VideoSymbolicLink);
    CoTaskMemFree(FCaptureDevices.VideoFriendlyName);
    CoTaskMemFree(FCaptureDevices.AudioFriendlyName);
}

DWORD TMfPlayer::CreateCloseEvent() {
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    FCloseEvent = event;
    return event ? 0 : GetLastError();
}

HRESULT STDMETHODCALLTYPE TMfPlayer::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IMFAsyncCallback) {
        *ppv = static_cast<IMFAsyncCallback*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE TMfPlayer::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&FRefCount)); }

ULONG STDMETHODCALLTYPE TMfPlayer::Release() {
    LONG count = InterlockedDecrement(&FRefCount);
    if (count == 0) delete this;
    return static_cast<ULONG>(count);
}

HRESULT STDMETHODCALLTYPE TMfPlayer::GetParameters(DWORD* flags, DWORD* queue) { return E_NOTIMPL; }

void TMfPlayer::Teardown() {
    if (Session()) Shutdown();
    // What a close that failed kept is closed and shut down all the same.
    RetireSessionAndSource(TSessionRetirement::TFrom::Open);
    Exchange(FVideoDisplay, {});
    Exchange(FClock, {});
    Exchange(FAudioVolume, {});
    Exchange(FRateControl, {});
    Exchange(FRateSupport, {});
    ReleaseFrameworkStart();
}

void TMfPlayer::SetStateAndCaption(TPlayerState state, TOnThread on) {
    SetState(state);
    if (on == TOnThread::Callback)
        WriteCaptionFromCallback(FOwnerWindow, StateCaption(state));
    else
        SetWindowTextA(FOwnerWindow, StateCaption(state));
}

ComPtr<IMFVideoDisplayControl> TMfPlayer::VideoDisplay() const {
    std::lock_guard<std::mutex> guard(FServiceLock);
    return FVideoDisplay;
}

ComPtr<IMFAudioStreamVolume> TMfPlayer::AudioVolume() const {
    std::lock_guard<std::mutex> guard(FServiceLock);
    return FAudioVolume;
}

ComPtr<IMFRateSupport> TMfPlayer::RateSupport() const {
    std::lock_guard<std::mutex> guard(FServiceLock);
    return FRateSupport;
}

ComPtr<IMFRateControl> TMfPlayer::RateControl() const {
    std::lock_guard<std::mutex> guard(FServiceLock);
    return FRateControl;
}

ComPtr<IMFMediaSession> TMfPlayer::Session() const {
    std::lock_guard<std::mutex> guard(FServiceLock);
    return FSession;
}

ComPtr<IMFPresentationClock> TMfPlayer::Clock() const {
    std::lock_guard<std::mutex> guard(FServiceLock);
    return FClock;
}

TFloatArray TMfPlayer::ChannelVolumes() const {
    std::lock_guard<std::mutex> guard(FServiceLock);
    return FChannelVolumes;
}
