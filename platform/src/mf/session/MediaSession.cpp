// SPDX-License-Identifier: LGPL-2.1-or-later
#include "MediaSession.h"

#include "PresentationClock.h"

#include <cmath>
#include <utility>

// Turns the media session interface into requests for a SessionPlayback, which carries them out on
// its own thread. Submit is the common path: under mutex_ it checks the request against
// requested_, the state last asked for, records the new one, then posts outside the lock. Results
// come back as events through events_, which playback shares, while the clock, capabilities and
// rates are read through shared_. A null playback_ marks the session as shut down, and calls that
// depend on it then answer MF_E_SHUTDOWN.
MediaSession::MediaSession() : shared_(std::make_shared<SessionShared>()), events_(std::make_shared<EventQueue>()) {
    clock_ = MakeComObject<PresentationClock>(shared_);
    playback_ = std::make_shared<SessionPlayback>(shared_, events_);
}

// Covers an owner that never called Shutdown; after an earlier one this call just gets
// MF_E_SHUTDOWN, which is ignored.
MediaSession::~MediaSession() { Shutdown(); }

HRESULT MediaSession::QueryInterface(REFIID riid, void** ppv) {
    return ComQueryInterface(riid, ppv,
                             {{&IID_IMFMediaSession, static_cast<IMFMediaSession*>(this)},
                              {&IID_IMFMediaEventGenerator, static_cast<IMFMediaSession*>(this)},
                              {&IID_IMFGetService, static_cast<IMFGetService*>(this)},
                              {&IID_IMFRateSupport, static_cast<IMFRateSupport*>(this)},
                              {&IID_IMFRateControl, static_cast<IMFRateControl*>(this)}});
}

// ---------------------------------------------------------------------------------------------
// Events

HRESULT MediaSession::GetEvent(DWORD flags, IMFMediaEvent** event) { return events_->GetEvent(flags, event); }

HRESULT MediaSession::BeginGetEvent(IMFAsyncCallback* callback, IUnknown* state) {
    return events_->BeginGetEvent(callback, state);
}

HRESULT MediaSession::EndGetEvent(IMFAsyncResult* result, IMFMediaEvent** event) {
    return events_->EndGetEvent(result, event);
}

HRESULT MediaSession::QueueEvent(MediaEventType type, REFGUID extendedType, HRESULT status, const PROPVARIANT* value) {
    return events_->QueueEvent(type, extendedType, status, value);
}

// ---------------------------------------------------------------------------------------------
// Requests

bool MediaSession::AnyState(Requested) { return true; }

// Closed is final: Start, Stop and SetRate are refused through this test, Pause and SetTopology
// through their own, so no request leads out of it.
bool MediaSession::HasTopology(Requested requested) {
    return requested != Requested::NoTopology && requested != Requested::Closed;
}

// The answer holds only for the moment of the call, since the lock is released on return; code
// that needs playback_ itself must test and copy it under one lock, as Submit does.
HRESULT MediaSession::CheckNotShutDown() {
    std::lock_guard<std::mutex> lock(mutex_);
    return playback_ ? S_OK : MF_E_SHUTDOWN;
}

// Checks against what was last requested, not what playback has reached, so Start followed at once
// by Pause is accepted although nothing plays yet. An empty `next` leaves the requested state as
// it is.
HRESULT MediaSession::Submit(SessionPlayback::Request request, bool (*allowed)(Requested),
                             std::optional<Requested> next) {
    std::shared_ptr<SessionPlayback> playback;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!playback_) return MF_E_SHUTDOWN;
        // The refusal depends on the state: Pause after SetTopology finds Stopped and gives
        // MF_E_INVALID_STATE_TRANSITION, while Pause before any topology finds NoTopology and
        // gives MF_E_INVALIDREQUEST.
        if (!allowed(requested_))
            return requested_ == Requested::Paused || requested_ == Requested::Stopped ? MF_E_INVALID_STATE_TRANSITION
                                                                                       : MF_E_INVALIDREQUEST;
        if (next) requested_ = *next;
        // Kept for GetFullTopology, and copied here because the request is moved away below.
        if (request.command == SessionPlayback::Command::SetTopology) topology_ = request.topology;
        // This reference keeps the playback alive through Post, even if Shutdown runs on another
        // thread in between.
        playback = playback_;
    }
    try {
        playback->Post(std::move(request));
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT MediaSession::SetTopology(DWORD, IMFTopology* topology) {
    if (!topology) return E_INVALIDARG;
    SessionPlayback::Request request{SessionPlayback::Command::SetTopology};
    request.topology = ComPtr<IMFTopology>(topology);
    // A new topology puts the requested state back to Stopped, even from Started, so Pause is
    // refused until the next Start.
    return Submit(
        std::move(request), [](Requested r) { return r != Requested::Closed; }, Requested::Stopped);
}

// Only the topology being played is ever held, so there is nothing queued to clear; the
// answer still comes in order after the requests before it.
HRESULT MediaSession::ClearTopologies() {
    return Submit({SessionPlayback::Command::ClearTopologies}, AnyState, std::nullopt);
}

HRESULT MediaSession::Start(const GUID* timeFormat, const PROPVARIANT* startPosition) {
    if (!startPosition) return E_POINTER;
    // Only the default time format is taken, given as null or GUID_NULL; positions are then in
    // 100-nanosecond units, so 10000000 is one second.
    if (timeFormat && *timeFormat != GUID_NULL) return MF_E_UNSUPPORTED_TIME_FORMAT;
    SessionPlayback::Request request{SessionPlayback::Command::Start};
    // VT_I8 carries a position to start from, which must not be negative; VT_EMPTY is accepted
    // without setting one.
    if (startPosition->vt == VT_I8) {
        if (startPosition->hVal < 0) return E_INVALIDARG;
        request.hasPosition = true;
        request.position = startPosition->hVal;
    } else if (startPosition->vt != VT_EMPTY) {
        return MF_E_UNSUPPORTED_TIME_FORMAT;
    }
    return Submit(std::move(request), HasTopology, Requested::Started);
}

HRESULT MediaSession::Pause() {
    // Pausing twice is allowed and posts a second request; pausing from Stopped is not.
    return Submit(
        {SessionPlayback::Command::Pause},
        [](Requested r) { return r == Requested::Started || r == Requested::Paused; }, Requested::Paused);
}

HRESULT MediaSession::Stop() { return Submit({SessionPlayback::Command::Stop}, HasTopology, Requested::Stopped); }

// A closed session may be closed again; it answers with another MESessionClosed.
HRESULT MediaSession::Close() { return Submit({SessionPlayback::Command::Close}, AnyState, Requested::Closed); }

HRESULT MediaSession::Shutdown() {
    std::shared_ptr<SessionPlayback> playback;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!playback_) return MF_E_SHUTDOWN;
        // Moved out under the lock, so of several concurrent callers just one does the teardown
        // and the others get MF_E_SHUTDOWN. The final release happens below, after mutex_ is given
        // up, because it may wait for the command thread.
        playback = std::move(playback_);
        topology_ = nullptr;
    }
    // Done before the playback is released: it wakes threads blocked in GetEvent, answers an
    // outstanding request, and makes the queue refuse events that arrive during teardown.
    events_->Shutdown();
    // The last holder frees the pipeline and joins the command thread; that is here unless a
    // request is being posted on another thread right now.
    playback.reset();
    return S_OK;
}

HRESULT MediaSession::GetClock(IMFClock** clock) {
    if (!clock) return E_POINTER;
    *clock = nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!playback_) return MF_E_SHUTDOWN;
    return ComReturn(clock_, clock);
}

HRESULT MediaSession::GetSessionCapabilities(DWORD* caps) {
    if (!caps) return E_POINTER;
    *caps = 0;
    HRESULT hr = CheckNotShutDown();
    if (SUCCEEDED(hr)) *caps = shared_->Capabilities();
    return hr;
}

HRESULT MediaSession::GetFullTopology(DWORD, TOPOID, IMFTopology** topology) {
    if (!topology) return E_POINTER;
    *topology = nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!playback_) return MF_E_SHUTDOWN;
    // Null until a SetTopology has been accepted. Neither ClearTopologies nor Close resets it, so
    // the last topology can still be read after them.
    if (!topology_) return MF_E_INVALIDREQUEST;
    return ComReturn(topology_, topology);
}

// ---------------------------------------------------------------------------------------------
// Services

HRESULT MediaSession::RendererService(ITqRenderer* renderer, REFIID riid, LPVOID* ppv) {
    // A media without this kind of renderer is reported as lacking the service, not as lacking the
    // interface.
    if (!renderer) return MF_E_UNSUPPORTED_SERVICE;
    return renderer->QueryInterface(riid, ppv);
}

HRESULT MediaSession::GetService(REFGUID service, REFIID riid, LPVOID* ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    HRESULT hr = CheckNotShutDown();
    if (FAILED(hr)) return hr;
    // Until the shared state is ready, every service is refused, rate control included.
    if (!shared_->Ready()) return MF_E_UNSUPPORTED_SERVICE;
    SessionShared::Media media = shared_->ReadyMedia();
    if (service == MR_STREAM_VOLUME_SERVICE) return RendererService(media.audio.Get(), riid, ppv);
    if (service == MR_VIDEO_RENDER_SERVICE) return RendererService(media.video.Get(), riid, ppv);
    if (service == MF_RATE_CONTROL_SERVICE) {
        // The session itself is the rate service, so the interface is checked first; otherwise its
        // QueryInterface would also hand out unrelated ones such as IMFMediaSession.
        if (riid != IID_IMFRateSupport && riid != IID_IMFRateControl && riid != IID_IUnknown) return E_NOINTERFACE;
        return QueryInterface(riid, ppv);
    }
    return MF_E_UNSUPPORTED_SERVICE;
}

// ---------------------------------------------------------------------------------------------
// Rate

HRESULT MediaSession::RateRange(MFRATE_DIRECTION direction, BOOL thin, float* slowest, float* fastest) {
    // The one source of rate limits for the three rate queries below, and through IsRateSupported
    // for SetRate. On failure the outputs stay untouched, which is why callers set them to zero
    // beforehand.
    HRESULT hr = CheckNotShutDown();
    if (FAILED(hr)) return hr;
    if (direction != MFRATE_FORWARD) return MF_E_REVERSE_UNSUPPORTED;
    shared_->RateRange(thin, slowest, fastest);
    return S_OK;
}

HRESULT MediaSession::GetSlowestRate(MFRATE_DIRECTION direction, BOOL thin, float* rate) {
    if (!rate) return E_POINTER;
    float slowest = 0, fastest = 0;
    HRESULT hr = RateRange(direction, thin, &slowest, &fastest);
    *rate = SUCCEEDED(hr) ? slowest : 0.0f;
    return hr;
}

HRESULT MediaSession::GetFastestRate(MFRATE_DIRECTION direction, BOOL thin, float* rate) {
    if (!rate) return E_POINTER;
    float slowest = 0, fastest = 0;
    HRESULT hr = RateRange(direction, thin, &slowest, &fastest);
    *rate = SUCCEEDED(hr) ? fastest : 0.0f;
    return hr;
}

HRESULT MediaSession::IsRateSupported(BOOL thin, float rate, float* nearestSupportedRate) {
    float slowest = 0, fastest = 0;
    // The sign of the rate chooses the direction, so -1.0 is refused as reverse with 1.0 as the
    // nearest rate, while 0 is tested against the forward range.
    HRESULT hr = RateRange(rate < 0 ? MFRATE_REVERSE : MFRATE_FORWARD, thin, &slowest, &fastest);
    if (FAILED(hr)) {
        if (nearestSupportedRate) *nearestSupportedRate = 1.0f;
        return hr;
    }
    bool inRange = rate >= slowest && rate <= fastest;
    // Clamps to the range: with limits 0.5 and 2.0, a rate of 3.0 gives 2.0 and 0.1 gives 0.5. A
    // NaN fails both comparisons above, and fmax then picks the slowest rate.
    if (nearestSupportedRate) *nearestSupportedRate = inRange ? rate : std::fmin(std::fmax(rate, slowest), fastest);
    return inRange ? S_OK : MF_E_UNSUPPORTED_RATE;
}

HRESULT MediaSession::SetRate(BOOL thin, float rate) {
    // Checked before posting, so an unsupported rate is refused in the return value and never
    // reaches the command thread.
    HRESULT hr = IsRateSupported(thin, rate, nullptr);
    if (FAILED(hr)) return hr;
    SessionPlayback::Request request{SessionPlayback::Command::SetRate};
    request.thin = thin ? TRUE : FALSE;
    request.rate = rate;
    // Needs a topology but changes no requested state: a paused session stays paused at the new
    // rate.
    return Submit(std::move(request), HasTopology, std::nullopt);
}

HRESULT MediaSession::GetRate(BOOL* thin, float* rate) {
    if (!rate) return E_POINTER;
    HRESULT hr = CheckNotShutDown();
    if (SUCCEEDED(hr)) shared_->Rate(thin, rate);
    return hr;
}

// ---------------------------------------------------------------------------------------------
// Entry points

// A new media session with its command thread; configuration is not read. Any thread; the
// caller owns the returned reference and shuts the session down when done.
HRESULT WINAPI MFCreateMediaSession(IMFAttributes*, IMFMediaSession** session) {
    if (!session) return E_POINTER;
    *session = nullptr;
    if (!TqMediaFrameworkStarted()) return MF_E_PLATFORM_NOT_INITIALIZED;
    // Construction allocates and may throw; exceptions must not cross this C-style entry point, so
    // each becomes E_OUTOFMEMORY.
    try {
        ComPtr<MediaSession> made = MakeComObject<MediaSession>();
        *session = made.Detach();
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

// The service of object: through its IMFGetService, MF_E_UNSUPPORTED_SERVICE when it has none.
// Any thread; the caller owns the returned reference.
HRESULT WINAPI MFGetService(IUnknown* object, REFGUID service, REFIID riid, LPVOID* ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!object) return E_POINTER;
    ComPtr<IMFGetService> getService;
    HRESULT hr = object->QueryInterface(IID_IMFGetService, reinterpret_cast<void**>(getService.GetAddressOf()));
    // Whatever the reason for the failure, the caller sees one code for an object that offers no
    // services.
    if (FAILED(hr)) return MF_E_UNSUPPORTED_SERVICE;
    return getService->GetService(service, riid, ppv);
}
