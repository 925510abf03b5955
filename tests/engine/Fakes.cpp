// SPDX-License-Identifier: LGPL-2.1-or-later
#include "Fakes.h"

#include <CallbackCaption.h>
#include <gtest/gtest.h>

// The tests and fakes index attributes by these strings, as in Uint64s["MF_PD_DURATION"]. A key
// not listed here becomes "other-key", so two unlisted keys cannot be told apart; a key that a
// test must set or read by name needs its own line.
std::string KeyName(REFGUID key) {
    if (key == MF_PD_DURATION) return "MF_PD_DURATION";
    if (key == MF_TOPONODE_SOURCE) return "MF_TOPONODE_SOURCE";
    if (key == MF_TOPONODE_PRESENTATION_DESCRIPTOR) return "MF_TOPONODE_PRESENTATION_DESCRIPTOR";
    if (key == MF_TOPONODE_STREAM_DESCRIPTOR) return "MF_TOPONODE_STREAM_DESCRIPTOR";
    if (key == MF_TOPONODE_STREAMID) return "MF_TOPONODE_STREAMID";
    if (key == MF_TOPONODE_NOSHUTDOWN_ON_REMOVE) return "MF_TOPONODE_NOSHUTDOWN_ON_REMOVE";
    if (key == MF_EVENT_TOPOLOGY_STATUS) return "MF_EVENT_TOPOLOGY_STATUS";
    if (key == MF_EVENT_SESSIONCAPS) return "MF_EVENT_SESSIONCAPS";
    return "other-key";
}

// ---------------------------------------------------------------------------------------------
HRESULT FakeEvent::GetType(MediaEventType* type) { return StepAnswer("Event.GetType", type, Type); }

// The status is an answer with its own result: the call can succeed and deliver a failed status,
// or fail itself. InvokeSteps tests both.
HRESULT FakeEvent::GetStatus(HRESULT* status) { return StepAnswer("Event.GetStatus", status, Status); }

// The cast picks the base that belongs to the requested interface. Identifiers not known here go
// on to the base class, which answers for the attributes.
void* FakeEvent::Find(REFIID iid) {
    if (iid == IID_IMFMediaEvent) return static_cast<IMFMediaEvent*>(this);
    return FakeAttributes::Find(iid);
}

// ---------------------------------------------------------------------------------------------
HRESULT FakeClock::GetCorrelatedTime(DWORD reserved, LONGLONG* clockTime, MFTIME* systemTime) {
    // One step covers both times, so a scripted failure leaves both of the caller's variables as
    // they were.
    HRESULT hr = Step("Clock.GetCorrelatedTime");
    if (FAILED(hr)) return hr;
    *clockTime = Time;
    *systemTime = SystemTime;
    return S_OK;
}

HRESULT FakeClock::GetTime(MFTIME* time) { return StepAnswer("Clock.GetTime", time, Time); }

void* FakeClock::Find(REFIID iid) {
    // Both clock interfaces lead to the same object, so a clock received as IMFClock can be
    // queried for IMFPresentationClock and shows the same time.
    if (iid == IID_IMFClock) return static_cast<IMFClock*>(this);
    if (iid == IID_IMFPresentationClock) return static_cast<IMFPresentationClock*>(this);
    return Fake::Find(iid);
}

// ---------------------------------------------------------------------------------------------
HRESULT FakeMediaType::GetGUID(REFGUID key, GUID* value) {
    // Only the subtype is known. Any other key counts as an attribute the type does not have.
    if (key != MF_MT_SUBTYPE) return MF_E_ATTRIBUTENOTFOUND;
    *value = Subtype;
    return S_OK;
}

void* FakeMediaType::Find(REFIID iid) {
    if (iid == IID_IMFMediaType) return static_cast<IMFMediaType*>(this);
    return FakeAttributeStubs::Find(iid);
}

// The offered types are copied from World when the handler is made, so a test has to set
// VideoTypes before that. For other major types the list stays empty: the count is 0 and there is
// no current type.
FakeTypeHandler::FakeTypeHandler(GUID major) : Major(major) {
    if (major == MFMediaType_Video)
        for (const GUID& subtype : World::Get().VideoTypes) Offered.push_back(Make<FakeMediaType>(subtype));
}

HRESULT FakeTypeHandler::GetMajorType(GUID* major) { return StepAnswer("Handler.GetMajorType", major, Major); }

HRESULT FakeTypeHandler::GetMediaTypeCount(DWORD* count) {
    *count = static_cast<DWORD>(Offered.size());
    return S_OK;
}

HRESULT FakeTypeHandler::GetMediaTypeByIndex(DWORD index, IMFMediaType** type) {
    // With two types offered, the indexes 0 and 1 succeed and 2 gives MF_E_NO_MORE_TYPES, which
    // ends an enumeration without asking for the count.
    if (index >= Offered.size()) return MF_E_NO_MORE_TYPES;
    *type = ComPtr<IMFMediaType>(Offered[index].Get()).Detach();
    return S_OK;
}

HRESULT FakeTypeHandler::GetCurrentMediaType(IMFMediaType** type) {
    // The current type is the first one offered, and SetCurrentMediaType does not change that; it
    // only records what was asked.
    if (Offered.empty()) return MF_E_NOT_INITIALIZED;
    *type = ComPtr<IMFMediaType>(Offered.front().Get()).Detach();
    return S_OK;
}

HRESULT FakeTypeHandler::SetCurrentMediaType(IMFMediaType* type) {
    // The result of GetGUID is not checked, so a type without a subtype is recorded as GUID_NULL.
    GUID subtype = GUID_NULL;
    type->GetGUID(MF_MT_SUBTYPE, &subtype);
    // Recorded before the step, so the attempt is in the list even when the step is scripted to
    // fail.
    World::Get().TypesMadeCurrent.push_back(subtype);
    return Step("Handler.SetCurrentMediaType");
}

HRESULT FakeStreamDescriptor::GetStreamIdentifier(DWORD* id) { return E_NOTIMPL; }

HRESULT FakeStreamDescriptor::GetMediaTypeHandler(IMFMediaTypeHandler** handler) {
    HRESULT hr = Step("Stream.GetMediaTypeHandler");
    // Each call makes a new handler, and its first reference goes to the caller. On failure
    // nothing is made and the caller's pointer stays untouched.
    if (SUCCEEDED(hr)) *handler = new FakeTypeHandler(Major);
    return hr;
}

FakePresentationDescriptor::~FakePresentationDescriptor() {
    // Gives back the reference that each stream has had since AddStream. A caller that still holds
    // a stream keeps it alive through its own reference.
    for (Entry& e : Streams) e.stream->Release();
}

void FakePresentationDescriptor::AddStream(GUID major, bool selected) {
    Streams.push_back({new FakeStreamDescriptor(major), selected});
}

HRESULT FakePresentationDescriptor::GetStreamDescriptorCount(DWORD* count) {
    return StepAnswer("Presentation.GetStreamDescriptorCount", count, static_cast<DWORD>(Streams.size()));
}

HRESULT FakePresentationDescriptor::GetStreamDescriptorByIndex(DWORD index, BOOL* selected,
                                                               IMFStreamDescriptor** descriptor) {
    // The step comes before the range check, so a call with a bad index is still logged, and a
    // scripted failure wins over E_INVALIDARG.
    HRESULT hr = Step("Presentation.GetStreamDescriptorByIndex");
    if (FAILED(hr)) return hr;
    if (index >= Streams.size()) return E_INVALIDARG;
    *selected = Streams[index].selected ? TRUE : FALSE;
    *descriptor = Streams[index].stream;
    (*descriptor)->AddRef();
    return S_OK;
}

// ---------------------------------------------------------------------------------------------
FakeSource::FakeSource() : Descriptor(new FakePresentationDescriptor) {}
FakeSource::~FakeSource() { Descriptor->Release(); }

// Each call gives out the same descriptor with one more reference, not a copy. What one caller
// changes in it, the next one sees.
HRESULT FakeSource::CreatePresentationDescriptor(IMFPresentationDescriptor** descriptor) {
    HRESULT hr = Step("Source.CreatePresentationDescriptor");
    if (FAILED(hr)) return hr;
    *descriptor = Descriptor;
    Descriptor->AddRef();
    return S_OK;
}

HRESULT FakeSource::GetCharacteristics(DWORD* characteristics) {
    *characteristics = World::Get().SourceCharacteristics;
    return S_OK;
}

HRESULT FakeSource::Shutdown() { return Step("Source.Shutdown"); }

// Only the request for IMFMediaSource is a step, so a test can let the resolver succeed and the
// query for the source fail. The output is set to null on failure, as COM requires.
HRESULT FakeSource::QueryInterface(REFIID iid, void** ppv) {
    if (iid == IID_IMFMediaSource) {
        HRESULT hr = Step("Source.QueryInterface:IMFMediaSource");
        if (FAILED(hr)) {
            *ppv = nullptr;
            return hr;
        }
    }
    return Fake::QueryInterface(iid, ppv);
}

HRESULT FakeAsyncResult::GetState(IUnknown** state) {
    // A missing state is reported as E_POINTER and not as success with a null pointer. GetObject
    // does the same, and EndCreateObjectFromURL relies on it.
    if (!State) return E_POINTER;
    *state = ComPtr<IUnknown>(State).Detach();
    return S_OK;
}

HRESULT FakeAsyncResult::GetObject(IUnknown** object) {
    if (!Object) return E_POINTER;
    *object = ComPtr<IUnknown>(Object).Detach();
    return S_OK;
}

// The shared work of the synchronous and the asynchronous way. The url is recorded before the
// step, so a failed attempt is listed too.
HRESULT FakeResolver::Resolve(LPCWSTR url, DWORD flags, IPropertyStore* props, ComPtr<IUnknown>& object) {
    World& world = World::Get();
    world.Urls.push_back(url ? url : TQ_WIDE(""));
    HRESULT hr = Step("Resolver.CreateObjectFromURL");
    if (FAILED(hr)) return hr;
    EXPECT_EQ(flags, MF_RESOLUTION_MEDIASOURCE);
    EXPECT_EQ(props, nullptr);
    ComPtr<FakeSource> source = Make<FakeSource>();
    // World is read at the moment of resolving. A test must set streams and duration before it
    // loads; later changes do not reach this source.
    for (auto& s : world.Streams) source->Descriptor->AddStream(s.first, s.second);
    // An unknown duration means that the attribute is missing, not that it is zero.
    if (world.DurationKnown) source->Descriptor->Uint64s["MF_PD_DURATION"] = world.Duration;
    // World holds a reference of its own, so a test can still look at the source after the player
    // has let go of it, until World is reset.
    world.Sources.push_back(source);
    object = ComPtr<IUnknown>(static_cast<IMFMediaSource*>(source.Get()));
    return S_OK;
}

HRESULT FakeResolver::CreateObjectFromURL(LPCWSTR url, DWORD flags, IPropertyStore* props, MF_OBJECT_TYPE* type,
                                          IUnknown** object) {
    ComPtr<IUnknown> made;
    HRESULT hr = Resolve(url, flags, props, made);
    if (FAILED(hr)) return hr;
    *type = MF_OBJECT_MEDIASOURCE;
    *object = made.Detach();
    return S_OK;
}

// The callback runs inside this call, before it returns, so a test needs no thread and no waiting.
// A failed resolve is not returned here: it is kept in resolved_ and comes out of
// EndCreateObjectFromURL, while the return value is that of the callback.
HRESULT FakeResolver::BeginCreateObjectFromURL(LPCWSTR url, DWORD flags, IPropertyStore* props, IUnknown** cancelCookie,
                                               IMFAsyncCallback* callback, IUnknown* state) {
    if (cancelCookie) *cancelCookie = nullptr;
    ComPtr<IUnknown> made;
    resolved_ = Resolve(url, flags, props, made);
    ComPtr<FakeAsyncResult> result = Make<FakeAsyncResult>(state, made.Get());
    return callback->Invoke(result.Get());
}

HRESULT FakeResolver::EndCreateObjectFromURL(IMFAsyncResult* result, MF_OBJECT_TYPE* type, IUnknown** object) {
    *type = MF_OBJECT_INVALID;
    *object = nullptr;
    // resolved_ has room for one result, so the end call has to come before the next begin call on
    // the same resolver.
    if (FAILED(resolved_)) return resolved_;
    if (FAILED(result->GetObject(object))) return E_UNEXPECTED;
    *type = MF_OBJECT_MEDIASOURCE;
    return S_OK;
}

// ---------------------------------------------------------------------------------------------
void* FakeActivate::Find(REFIID iid) {
    if (iid == IID_IMFActivate) return static_cast<IMFActivate*>(this);
    return FakeAttributes::Find(iid);
}

FakeNode::~FakeNode() {
    if (Object) Object->Release();
}

HRESULT FakeNode::SetObject(IUnknown* object) {
    HRESULT hr = Step(Prefix() + ".SetObject");
    if (FAILED(hr)) return hr;
    // The new object is referenced before the old one is released. Setting the same object again
    // takes its count from 1 to 2 and back to 1; in the other order it would drop to 0 and the
    // object would be destroyed. A null object just clears the node.
    if (object) object->AddRef();
    if (Object) Object->Release();
    Object = object;
    return S_OK;
}

HRESULT FakeNode::GetNodeType(MF_TOPOLOGY_TYPE* type) {
    *type = Type;
    return S_OK;
}

HRESULT FakeNode::ConnectOutput(DWORD output, IMFTopologyNode* downstream, DWORD input) {
    HRESULT hr = Step(Prefix() + ".ConnectOutput");
    if (FAILED(hr)) return hr;
    // The downstream node is kept without a reference. It stays valid through whoever else holds
    // it, such as the topology it was added to. The cast requires that each node passed in is a
    // FakeNode.
    Downstream = static_cast<FakeNode*>(downstream);
    OutputIndex = output;
    InputIndex = input;
    return S_OK;
}

FakeTopology::~FakeTopology() {
    for (FakeNode* n : Nodes) n->Release();
}

HRESULT FakeTopology::AddNode(IMFTopologyNode* node) {
    FakeNode* fake = static_cast<FakeNode*>(node);
    // The node type is part of the step's name, so a test can fail one AddNode and not the other.
    // Every type but the output node is logged as "source".
    HRESULT hr = Step("Topology.AddNode:" + std::string(fake->Type == MF_TOPOLOGY_OUTPUT_NODE ? "output" : "source"));
    if (FAILED(hr)) return hr;
    fake->AddRef();
    Nodes.push_back(fake);
    return S_OK;
}

void* FakeTopology::Find(REFIID iid) {
    if (iid == IID_IMFTopology) return static_cast<IMFTopology*>(this);
    return FakeAttributes::Find(iid);
}

// ---------------------------------------------------------------------------------------------
HRESULT FakeRateSupport::GetSlowestRate(MFRATE_DIRECTION direction, BOOL thin, float* rate) {
    EXPECT_EQ(direction, MFRATE_FORWARD);
    // BOOL is an integer, and the test wants exactly -1 here. TRUE, which is 1, would fail this
    // check.
    EXPECT_EQ(thin, -1);
    return StepAnswer("RateSupport.GetSlowestRate", rate, Slowest);
}

HRESULT FakeRateSupport::GetFastestRate(MFRATE_DIRECTION direction, BOOL thin, float* rate) {
    EXPECT_EQ(direction, MFRATE_FORWARD);
    EXPECT_EQ(thin, -1);
    return StepAnswer("RateSupport.GetFastestRate", rate, Fastest);
}

// The checks run from strict to mild. If Unsupported were 8 and ThinOnlyAbove 2, a rate of 8 would
// be refused either way, 4 only when thin is not set, and 2 would be accepted. A scripted failure
// comes before both limits.
HRESULT FakeRateSupport::IsRateSupported(BOOL thin, float rate, float* nearest) {
    EXPECT_EQ(nearest, nullptr);
    Asked.push_back({thin, rate});
    HRESULT hr = Step("RateSupport.IsRateSupported");
    if (FAILED(hr)) return hr;
    if (rate >= Unsupported) return MF_E_UNSUPPORTED_RATE;
    if (rate > ThinOnlyAbove && !thin) return MF_E_THINNING_UNSUPPORTED;
    return S_OK;
}

HRESULT FakeRateControl::SetRate(BOOL thin, float rate) {
    // Noted before the step, so a refused rate also appears in Set.
    Set.push_back({thin, rate});
    return Step("RateControl.SetRate");
}

HRESULT FakeStreamVolume::GetChannelCount(UINT32* count) {
    // The lock is held while the step runs, so a hook on this step must not call the volume again
    // from the same thread: std::mutex cannot be taken twice.
    std::lock_guard<std::mutex> guard(Lock);
    return StepAnswer("Volume.GetChannelCount", count, static_cast<UINT32>(Levels.size()));
}

HRESULT FakeStreamVolume::SetAllVolumes(UINT32 count, const float* volumes) {
    std::lock_guard<std::mutex> guard(Lock);
    // What the player sends is kept before the count is checked. With two levels, a call with
    // three is refused with E_INVALIDARG and leaves Levels alone, but still shows up in Sent.
    Sent.emplace_back(volumes, volumes + count);
    if (count != Levels.size()) return E_INVALIDARG;
    Levels.assign(volumes, volumes + count);
    return Step("Volume.SetAllVolumes");
}

HRESULT FakeStreamVolume::GetAllVolumes(UINT32 count, float* volumes) {
    // The step runs unlocked: a hook of it may call the player, which calls back in here.
    HRESULT hr = Step("Volume.GetAllVolumes");
    if (FAILED(hr)) return hr;
    // The lock is taken only after the step, and the count is compared after that, because a hook
    // may have changed the levels in the meantime.
    std::lock_guard<std::mutex> guard(Lock);
    if (count != Levels.size()) return E_INVALIDARG;
    std::copy(Levels.begin(), Levels.end(), volumes);
    return S_OK;
}

HRESULT FakeDisplay::SetVideoPosition(const MFVideoNormalizedRect* source, const LPRECT destination) {
    std::lock_guard<std::mutex> guard(Lock);
    // Positions and WholeFrame grow together under the lock, so the same index in both belongs to
    // the same call.
    Positions.push_back(*destination);
    WholeFrame.push_back(source == nullptr);
    return Step("Display.SetVideoPosition");
}

HRESULT FakeDisplay::SetAspectRatioMode(DWORD mode) {
    std::lock_guard<std::mutex> guard(Lock);
    Modes.push_back(mode);
    return Step("Display.SetAspectRatioMode");
}

HRESULT FakeDisplay::RepaintVideo() {
    Step("Display.RepaintVideo");
    // The answer comes from RepaintResult and not from the step. To make a repaint fail, a test
    // sets this field; scripting the step has no effect on the result.
    return RepaintResult;
}

// ---------------------------------------------------------------------------------------------
FakeSession::FakeSession()
    : Clock(Make<FakeClock>()),
      Volume(Make<FakeStreamVolume>(World::Get().AudioChannels)),
      Display(Make<FakeDisplay>()),
      RateSupport(Make<FakeRateSupport>()),
      RateControl(Make<FakeRateControl>()) {}

// Releases what may still be pending: a request that got no event, and an event that was not
// collected.
FakeSession::~FakeSession() {
    if (callback_) callback_->Release();
    state_.Reset();
    if (next_) next_->Release();
}

HRESULT FakeSession::BeginGetEvent(IMFAsyncCallback* callback, IUnknown* state) {
    HRESULT hr = Step("Session.BeginGetEvent");
    if (FAILED(hr)) return hr;
    // A non-null callback_ is what a pending request means throughout this class, and there can be
    // only one. The reference taken below is given back by Deliver, Shutdown or the destructor.
    if (callback_) return MF_E_MULTIPLE_SUBSCRIBERS;
    callback->AddRef();
    callback_ = callback;
    state_ = ComPtr<IUnknown>(state);
    return S_OK;
}

HRESULT FakeSession::EndGetEvent(IMFAsyncResult* result, IMFMediaEvent** event) {
    HRESULT hr = Step("Session.EndGetEvent");
    if (FAILED(hr)) return hr;
    if (!next_) return E_UNEXPECTED;
    *event = std::exchange(next_, nullptr);
    return S_OK;
}

// Plays the part of the framework's event thread on the caller's own thread: it makes the event,
// lets fill set its attributes, and calls the callback, which collects the event through
// EndGetEvent. The result is that of Invoke.
HRESULT FakeSession::Deliver(MediaEventType type, HRESULT status, std::function<void(FakeEvent&)> fill) {
    if (!callback_) {
        ADD_FAILURE() << "event " << type << " delivered without a pending request";
        return E_UNEXPECTED;
    }
    ComPtr<FakeEvent> event = Make<FakeEvent>(type, status);
    if (fill) fill(*event.Get());
    // An event is still here if the last EndGetEvent failed. It is dropped, so the callback gets
    // the new one.
    if (next_) next_->Release();
    next_ = event.Detach();
    // The request is taken away before the callback runs, because Invoke itself asks for the next
    // event. With callback_ still set, BeginGetEvent would refuse that with
    // MF_E_MULTIPLE_SUBSCRIBERS.
    IMFAsyncCallback* callback = std::exchange(callback_, nullptr);
    ComPtr<FakeAsyncResult> result = Make<FakeAsyncResult>(std::exchange(state_, nullptr).Get(), nullptr);
    HRESULT hr = callback->Invoke(result.Get());
    // Gives back the reference from BeginGetEvent, and only after Invoke has returned, so the
    // callback cannot vanish while it runs.
    callback->Release();
    // Where the callback's captions go through a writer of their own, they are in before the test looks.
    WaitForCallbackCaptions(1000);
    return hr;
}

HRESULT FakeSession::DeliverTopologyReady() {
    return Deliver(MESessionTopologyStatus, S_OK,
                   [](FakeEvent& e) { e.Uint32s["MF_EVENT_TOPOLOGY_STATUS"] = MF_TOPOSTATUS_READY; });
}

HRESULT FakeSession::SetTopology(DWORD flags, IMFTopology* topology) {
    HRESULT hr = Step("Session.SetTopology");
    if (FAILED(hr)) return hr;
    TopologyFlags = flags;
    // Kept with a reference and only when the step succeeds, so a refused topology does not
    // replace the one before.
    Topology = ComPtr<FakeTopology>(static_cast<FakeTopology*>(topology));
    return S_OK;
}

HRESULT FakeSession::ClearTopologies() { return Step("Session.ClearTopologies"); }

HRESULT FakeSession::Start(const GUID* format, const PROPVARIANT* position) {
    EXPECT_TRUE(format && *format == GUID_NULL);
    // The two ways to start have different step names, so a test can fail or look for one of them
    // alone.
    const char* step = position->vt == VT_EMPTY ? "Session.Start:current" : "Session.Start:position";
    HRESULT hr = Step(step);
    // The position is recorded even when the step fails, so Starts counts the attempts and not the
    // successes.
    Starts.push_back(*position);
    return Requested(step, hr);
}

HRESULT FakeSession::Pause() { return Requested("Session.Pause", Step("Session.Pause")); }
HRESULT FakeSession::Stop() { return Requested("Session.Stop", Step("Session.Stop")); }

HRESULT FakeSession::Requested(const char* step, HRESULT hr) {
    // Runs after the step and before the player gets its result, with the name of the step. A test
    // can let something happen while the request is still under way; the result is passed on
    // unchanged.
    if (WhileRequested) WhileRequested(step);
    return hr;
}

HRESULT FakeSession::Close() {
    HRESULT hr = Step("Session.Close");
    // The closed event arrives inside Close itself, before the caller gets its result. Without a
    // pending request nothing is delivered, as Deliver would count that as a test failure. What
    // Invoke returns is ignored.
    if (SUCCEEDED(hr) && CloseAnswers && callback_) Deliver(MESessionClosed);
    return hr;
}

HRESULT FakeSession::Shutdown() {
    HRESULT hr = Step("Session.Shutdown");
    // A shut-down session drops its pending request, as the framework does.
    if (IMFAsyncCallback* callback = std::exchange(callback_, nullptr)) callback->Release();
    state_.Reset();
    return hr;
}

HRESULT FakeSession::GetClock(IMFClock** clock) {
    HRESULT hr = Step("Session.GetClock");
    if (FAILED(hr)) return hr;
    *clock = static_cast<IMFClock*>(Clock.Get());
    Clock->AddRef();
    return S_OK;
}

HRESULT FakeSession::GetSessionCapabilities(DWORD* caps) {
    return StepAnswer("Session.GetSessionCapabilities", caps, Caps);
}

HRESULT FakeSession::Service(REFGUID service, REFIID iid, void** ppv) {
    *ppv = nullptr;
    IUnknown* object = nullptr;
    std::string name;
    if (service == MR_STREAM_VOLUME_SERVICE && iid == IID_IMFAudioStreamVolume) {
        name = "volume";
        object = Volume.Get();
    } else if (service == MR_VIDEO_RENDER_SERVICE && iid == IID_IMFVideoDisplayControl) {
        name = "display";
        object = Display.Get();
    } else if (service == MF_RATE_CONTROL_SERVICE && iid == IID_IMFRateSupport) {
        name = "ratesupport";
        object = RateSupport.Get();
    } else if (service == MF_RATE_CONTROL_SERVICE && iid == IID_IMFRateControl) {
        name = "ratecontrol";
        object = RateControl.Get();
    } else {
        // Service and interface must match as a pair. Any other combination fails the test itself
        // as well as the call, so a wrong request by the player cannot pass as a missing service.
        ADD_FAILURE() << "unexpected service request";
        return MF_E_UNSUPPORTED_SERVICE;
    }
    // The name makes each service a step of its own, so "MFGetService:ratecontrol" can fail while
    // "MFGetService:ratesupport" succeeds.
    HRESULT hr = Step("MFGetService:" + name);
    if (FAILED(hr)) return hr;
    // A test that sets one of the members to null gets the same answer as from a topology without
    // that service.
    if (!object) return MF_E_UNSUPPORTED_SERVICE;
    object->AddRef();
    *ppv = object;
    return S_OK;
}

void* FakeSession::Find(REFIID iid) {
    if (iid == IID_IMFMediaSession) return static_cast<IMFMediaSession*>(this);
    return Fake::Find(iid);
}

// ---------------------------------------------------------------------------------------------
World& World::Get() {
    // One object for the whole program, made on first use. What a test sets here stays for the
    // next one until Reset is called.
    static World world;
    return world;
}

// Assigns a new World over the old one, which brings back the defaults and drops the references to
// the sources. The object itself stays the same, so references obtained from Get remain valid.
void World::Reset() { *this = World(); }
