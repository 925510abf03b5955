// SPDX-License-Identifier: LGPL-2.1-or-later
// The media session: plays one topology at a time through a pipeline owned by its command
// thread (SessionPlayback). Requests are checked here against what was requested before, then
// queued; their answers come back as events, in order. It is also the rate control service.
//
// Rates: a seekable, non-live medium plays forward from 0.125 to 4.0, and with thinning up to
// 8.0 when it has video; anything else plays at 1.0 only. Reverse play is not supported.
//
// Requests in a wrong state: Start, Pause, Stop, SetRate without a topology, or any request
// after Close but another Close or ClearTopologies, fail with MF_E_INVALIDREQUEST; Pause
// while not started with MF_E_INVALID_STATE_TRANSITION. After Shutdown everything answers
// MF_E_SHUTDOWN.
//
// Thread safety: any thread, callbacks included. Locks do not nest: mutex_ is let go before the
// event queue, the shared state or the command thread is called, so no callback ever runs
// under it.
#pragma once

#include "EventQueue.h"
#include "SessionPlayback.h"
#include "SessionShared.h"
#include "mf/objects/ComObject.h"

#include <memory>
#include <mutex>
#include <optional>

class PresentationClock;

class MediaSession final : public ComObject<IMFMediaSession, IMFGetService, IMFRateSupport, IMFRateControl> {
public:
    MediaSession();
    ~MediaSession() override;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;

    HRESULT STDMETHODCALLTYPE GetEvent(DWORD flags, IMFMediaEvent** event) override;
    HRESULT STDMETHODCALLTYPE BeginGetEvent(IMFAsyncCallback* callback, IUnknown* state) override;
    HRESULT STDMETHODCALLTYPE EndGetEvent(IMFAsyncResult* result, IMFMediaEvent** event) override;
    HRESULT STDMETHODCALLTYPE QueueEvent(MediaEventType type, REFGUID extendedType, HRESULT status,
                                         const PROPVARIANT* value) override;

    HRESULT STDMETHODCALLTYPE SetTopology(DWORD flags, IMFTopology* topology) override;
    HRESULT STDMETHODCALLTYPE ClearTopologies() override;
    HRESULT STDMETHODCALLTYPE Start(const GUID* timeFormat, const PROPVARIANT* startPosition) override;
    HRESULT STDMETHODCALLTYPE Pause() override;
    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE Close() override;
    HRESULT STDMETHODCALLTYPE Shutdown() override;
    HRESULT STDMETHODCALLTYPE GetClock(IMFClock** clock) override;
    HRESULT STDMETHODCALLTYPE GetSessionCapabilities(DWORD* caps) override;
    HRESULT STDMETHODCALLTYPE GetFullTopology(DWORD flags, TOPOID id, IMFTopology** topology) override;

    HRESULT STDMETHODCALLTYPE GetService(REFGUID service, REFIID riid, LPVOID* ppv) override;

    HRESULT STDMETHODCALLTYPE GetSlowestRate(MFRATE_DIRECTION direction, BOOL thin, float* rate) override;
    HRESULT STDMETHODCALLTYPE GetFastestRate(MFRATE_DIRECTION direction, BOOL thin, float* rate) override;
    HRESULT STDMETHODCALLTYPE IsRateSupported(BOOL thin, float rate, float* nearestSupportedRate) override;
    HRESULT STDMETHODCALLTYPE SetRate(BOOL thin, float rate) override;
    HRESULT STDMETHODCALLTYPE GetRate(BOOL* thin, float* rate) override;

private:
    enum class Requested { NoTopology, Stopped, Started, Paused, Closed };

    // MF_E_SHUTDOWN once shut down, else S_OK. Takes mutex_.
    HRESULT CheckNotShutDown();
    // Every request goes to the command thread through here: checks it against the requested
    // state (under mutex_; allowed says which states accept it), moves that state on to next
    // (unless nullopt), keeps a topology it sets, and posts it.
    HRESULT Submit(SessionPlayback::Request request, bool (*allowed)(Requested), std::optional<Requested> next);
    // Which requested states accept a request.
    static bool AnyState(Requested requested);
    static bool HasTopology(Requested requested);
    HRESULT RateRange(MFRATE_DIRECTION direction, BOOL thin, float* slowest, float* fastest);
    HRESULT RendererService(ITqRenderer* renderer, REFIID riid, LPVOID* ppv);

    // Immutable after construction.
    const std::shared_ptr<SessionShared> shared_;
    const std::shared_ptr<EventQueue> events_;
    ComPtr<PresentationClock> clock_;

    // Guarded by mutex_.
    std::mutex mutex_;
    std::shared_ptr<SessionPlayback> playback_;  // null after Shutdown
    Requested requested_ = Requested::NoTopology;
    ComPtr<IMFTopology> topology_;
};
