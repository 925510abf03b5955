// SPDX-License-Identifier: LGPL-2.1-or-later
// The playback engine: one media session, its source and services, the facts of the loaded medium,
// and the state code mirrored into the owner window's caption.
//
// Threads: the host's thread runs every operation but Invoke and the handlers, which run on the
// platform's work-queue thread, and the readers of single values (GetState, GetPosition,
// Duration, ChannelCount, the rates, GetTimeText), which any thread may call at any time. The host's
// calls are serialised by the host-call lock (HostCallLock.h), which an open lets go of while its
// source is resolved. FState is one byte written whole (last writer wins, but for an end reported
// under a host's request: TEndWatch). The service fields, the clock and the channel levels are
// replaced while other threads use them, so they are guarded by FServiceLock: a reader takes a
// counted copy under the lock and uses it outside, a writer swaps the new reference in under the
// lock and lets the old one go outside it.
// FRefCount changes only by interlocked operations. An open in progress holds back the Play of
// the topology-set event until it has written stOpening (FOpenGate). FServiceLock and the open
// gate's lock are leaves below the host-call lock (the order: api/ExportFrame.h), never held
// together; no platform call is made while either is held (taking a counted copy adds a
// reference, nothing more).
#pragma once

#include "../mediainfo/MfMethods.h"
#include "OpenGate.h"
#include "SessionRetirement.h"

#include <ComPtr.h>
#include <PlayerCodes.h>
#include <evr.h>
#include <mfidl.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

using TFloatArray = std::vector<float>;

// What the last capture-device enumeration found. The texts are task memory of the platform.
struct TCaptureDevices {
    UINT32 DeviceCount = 0;
    LPWSTR VideoSymbolicLink = nullptr;
    LPWSTR VideoFriendlyName = nullptr;
    LPWSTR AudioFriendlyName = nullptr;
    IMFActivate** Activations = nullptr;
};

// The host's capture-device callback: kind, audio name, video name, player.
typedef void(WINAPI* TCaptureDeviceCallback)(INT32 kind, LPCWSTR audioName, LPCWSTR videoName, void* player);

struct TMfPlayerProbe;

class TMfPlayer final : public IMFAsyncCallback {
public:
    // --- What the exports and the framework call ---

    // Construction (CreatePlayer): starts the framework (an internal failure when it cannot),
    // resets, makes the close event. The first reference belongs to the caller. MfPlayer.cpp.
    explicit TMfPlayer(HWND ownerWindow);
    // Closes and shuts the session down, lets go of the services and gives the framework start
    // back; the library then releases its reference. MfPlayer.cpp.
    void Teardown();
    // Gives back the framework start of the construction, once (a host that started the framework
    // itself keeps its own start), and waits for the retired sessions unless the calling thread
    // answers a message of one of the framework's threads. MfPlayerSession.cpp.
    void ReleaseFrameworkStart();

    // IUnknown / IMFAsyncCallback: MfPlayer.cpp, Invoke in MfPlayerEvents.cpp (the work-queue
    // thread).
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetParameters(DWORD* flags, DWORD* queue) override;
    HRESULT STDMETHODCALLTYPE Invoke(IMFAsyncResult* result) override;

    // Opening: MfPlayerOpen.cpp.
    BOOL MediaLoad(HWND videoWindow, LPCWSTR fileName);
    void SetPlayMode(uint8_t mode) { FPlayMode = mode; }
    // Transport: MfPlayerTransport.cpp.
    BOOL SetMediaState(uint8_t request);
    BOOL SetPosition(UINT64 position);
    // Rate: MfPlayerRate.cpp. Channel volume: MfPlayerVolume.cpp.
    void ChangeRate(float rate);
    void SetVolumeChannels(INT32 percent);
    // Video display: MfPlayerDisplay.cpp.
    HRESULT ResizeVideo();
    HRESULT SetVideoAspectRatioMode(DWORD mode);
    HRESULT Repaint();
    LONG SetWindowSizePreset(HWND window, INT32 preset);
    // Snapshot: MfPlayerSnapshot.cpp. Capture devices: MfPlayerCapture.cpp. Report:
    // MfPlayerMediaInfo.cpp.
    void SaveCurrentFrame(BSTR fileName);
    HRESULT EnumerateCaptureDevices(INT32 kind, TCaptureDeviceCallback callback);
    void GetMediaInfo(BSTR* slots);

    // The single values, which any thread reads at any time.
    TPlayerState GetState() const { return FState.load(); }
    MFTIME GetPosition();                            // MfPlayerTransport.cpp
    void GetTimeText(INT32 selector, BYTE* buffer);  // MfPlayerTransport.cpp
    UINT64 Duration() const { return FDuration; }
    UINT32 ChannelCount() const { return FChannelCount.load(); }
    float FastestRate() const { return FFastestRate.load(); }
    float SlowestRate() const { return FSlowestRate.load(); }

private:
    friend struct TMfPlayerProbe;  // the engine suite reaches the steps and the fields through it

    ~TMfPlayer();

    // Where a writer of the state runs: a caption written on the callback's thread must not wait
    // for the host's thread (CallbackCaption.h).
    enum class TOnThread { Host, Callback };

    // --- The steps of the chains ---

    // Life of the session: MfPlayerSession.cpp; CreateCloseEvent in MfPlayer.cpp.
    DWORD CreateCloseEvent();
    void Reset();
    BOOL Stop();
    HRESULT CloseSession();
    HRESULT CreateSession();
    HRESULT Shutdown();
    // Lets go of the session and of the rate services taken from it, in one step; the session it
    // let go of.
    ComPtr<IMFMediaSession> ReleaseSession();
    // Hands the session and the source over to be closed and shut down (SessionRetirement.h),
    // the session before the player lets go of it, so that its events go there from then on.
    // from: where the session stands, unless its close was handled already.
    void RetireSessionAndSource(TSessionRetirement::TFrom from);
    // The session's MESessionClosed was handled, its caption written: no callback of it is left.
    bool CloseHandled(IMFMediaSession* session) const { return session && FClosedSession.load() == session; }

    // Session events, on the work-queue thread: MfPlayerEvents.cpp.
    void HandleEvent(MediaEventType type, IMFMediaEvent* event);
    HRESULT HandleClosedEvent(IMFMediaSession* session, IMFMediaEvent* event);
    HRESULT OnSessionStarted(IMFMediaEvent* event);
    HRESULT OnSessionClosed(IMFMediaEvent* event);
    HRESULT OnTopologyStatus(IMFMediaEvent* event);
    HRESULT OnTopologyReady();

    // Opening: MfPlayerOpen.cpp; the topology: MfPlayerTopology.cpp.
    HRESULT OpenFile(HWND videoWindow, LPCWSTR fileName);
    HRESULT CreateMediaSource(LPCWSTR url);
    HRESULT CreatePlaybackTopology(IMFMediaSource* source, IMFPresentationDescriptor* descriptor, HWND videoWindow,
                                   ComPtr<IMFTopology>& topology);
    HRESULT AddStreamBranch(IMFTopology* topology, IMFMediaSource* source, IMFPresentationDescriptor* descriptor,
                            DWORD index, HWND videoWindow);
    HRESULT AddSourceNode(IMFTopology* topology, IMFMediaSource* source, IMFPresentationDescriptor* descriptor,
                          IMFStreamDescriptor* stream, ComPtr<IMFTopologyNode>& node);
    HRESULT AddOutputNode(IMFTopology* topology, IMFActivate* activate, DWORD streamId, ComPtr<IMFTopologyNode>& node);
    HRESULT CreateRendererActivate(IMFStreamDescriptor* stream, HWND videoWindow, ComPtr<IMFActivate>& activate);
    // The end of an open: a Play the topology-set event held back runs (OpenGate.h), and the
    // open's hold of the framework's start, if it took one, goes.
    void EndOpen(UINT64 ticket, bool held) noexcept;
    // An open from its start to its end on every way out, an internal failure included.
    struct TOpenScope {
        explicit TOpenScope(TMfPlayer* player)
            : Player(player), Held(player->HoldFramework()), Ticket(player->FOpenGate.Begin()) {}
        ~TOpenScope() { Player->EndOpen(Ticket, Held); }
        TMfPlayer* Player;
        bool Held;
        UINT64 Ticket;
    };
    // One more hold of the framework's start, while the player still has it; whether it took one.
    bool HoldFramework();
    // Lets go of one hold; the last gives the start back (after whatever was retired before).
    void DropFrameworkHold();

    // Capture devices: MfPlayerCapture.cpp.
    HRESULT OpenCaptureDevice(HWND videoWindow, INT32 deviceNumber);
    HRESULT CreateCaptureSource(LPCWSTR symbolicLink, ComPtr<IMFMediaSource>& source);

    // Transport: MfPlayerTransport.cpp. Play runs on the callback's thread too (the topology-set
    // event).
    BOOL Play(TOnThread on = TOnThread::Host);
    BOOL Pause();
    HRESULT StartAt(UINT64 position);
    // A medium can end while a host's transport request is under way (a seek to the end ends at
    // once): the work-queue thread reports the close (stEmpty, "EMPTY...") and the request then
    // writes its own state over it, leaving a closed session that says it plays. Taken before the
    // request, the watch lets KeepEnd put the end back; a session replaced meanwhile (a load from
    // a callback) or a state changed since the request's own write is left as it is.
    struct TEndWatch {
        ComPtr<IMFMediaSession> Session;
        UINT32 Closes;
    };
    TEndWatch WatchForEnd() const;
    void KeepEnd(const TEndWatch& watch, TPlayerState written);

    // Rate: MfPlayerRate.cpp. Channel volume: MfPlayerVolume.cpp. Display: MfPlayerDisplay.cpp.
    HRESULT QueryRateSupport();
    HRESULT CommitRate(BOOL thin, float rate);
    void RefreshChannelVolumes();
    void ApplyChannelVolumes(TFloatArray& levels);
    void SizeWindowToRatio(HWND window, INT32 numerator, INT32 denominator);

    // The state and its caption: MfPlayer.cpp.
    void SetState(TPlayerState state) { FState.store(state); }
    void SetStateAndCaption(TPlayerState state, TOnThread on = TOnThread::Host);

    // Counted copies of the guarded service fields, and their replacement: MfPlayer.cpp.
    ComPtr<IMFVideoDisplayControl> VideoDisplay() const;
    ComPtr<IMFAudioStreamVolume> AudioVolume() const;
    ComPtr<IMFRateSupport> RateSupport() const;
    ComPtr<IMFRateControl> RateControl() const;
    ComPtr<IMFMediaSession> Session() const;
    ComPtr<IMFPresentationClock> Clock() const;
    template <class T>
    ComPtr<T> Exchange(ComPtr<T>& field, ComPtr<T> value);
    TFloatArray ChannelVolumes() const;

    // --- Fields ---

    // Immutable after construction.
    const HWND FOwnerWindow;

    // Host thread only (the host-call lock serialises the host's threads).
    std::string FFileName;
    float FCurrentRate = 0.0f;
    float FRequestedRate = 0.0f;
    TCaptureDevices FCaptureDevices;
    uint8_t FPlayMode = pmFile;
    ComPtr<IMFMediaSource> FSource;
    TStreamContentsArray FStreams;

    // Any thread, each written whole: by the host's thread, or by the callback before or while
    // the session delivers events for it.
    std::atomic<TPlayerState> FState{stEmpty};
    std::atomic<BOOL> FMediaLoaded{FALSE};
    std::atomic<UINT32> FSessionCaps{0};
    std::atomic<UINT64> FDuration{0};
    std::atomic<HWND> FVideoWindow{nullptr};
    std::atomic<HANDLE> FCloseEvent{nullptr};
    std::atomic<float> FSlowestRate{0.0f};
    std::atomic<float> FFastestRate{0.0f};
    std::atomic<UINT32> FChannelCount{0};
    std::atomic<UINT32> FSessionCloses{0};  // MESessionClosed events handled, counted before their stEmpty
    std::atomic<IMFMediaSession*> FClosedSession{nullptr};  // whose MESessionClosed was handled last; compared only
    std::atomic<bool> FFrameworkStarted{false};             // the construction's start is not given back yet
    // What holds the framework's start: the player until its start is given back, and each open
    // under way (another thread's Free must not shut the framework down under a resolution).
    std::atomic<int> FFrameworkHolds{0};
    LONG FRefCount = 1;  // interlocked operations only

    // Guarded by FServiceLock: the session (read by Invoke on the work-queue thread), the
    // services, the clock (read by GetPosition on any thread), the channel levels.
    mutable std::mutex FServiceLock;
    ComPtr<IMFMediaSession> FSession;
    ComPtr<IMFPresentationClock> FClock;
    ComPtr<IMFVideoDisplayControl> FVideoDisplay;
    ComPtr<IMFRateSupport> FRateSupport;
    ComPtr<IMFRateControl> FRateControl;
    ComPtr<IMFAudioStreamVolume> FAudioVolume;
    TFloatArray FChannelVolumes;

    // An open under way and the Play it holds back; guarded by a lock of its own (OpenGate.h).
    TOpenGate FOpenGate;
};

// Stores value in a guarded field and hands back the reference it replaced, which the caller
// releases after the lock is gone.
template <class T>
ComPtr<T> TMfPlayer::Exchange(ComPtr<T>& field, ComPtr<T> value) {
    std::lock_guard<std::mutex> guard(FServiceLock);
    field.Swap(value);
    return value;
}
