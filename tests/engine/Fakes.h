// SPDX-License-Identifier: LGPL-2.1-or-later
// Scripted platform objects for the engine suite. Each call that the player makes is a step of
// the script (Script.h): logged by name and failing when the test says so. Every object counts
// itself so a test can check that nothing outlives the player.
#pragma once

#include "Script.h"

#include <FakeStubs.h>
#include <MfIdentifiers.h>
#include <TqWide.h>
#include <mferror.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The attribute part of descriptors, nodes, events and activation objects: 32- and 64-bit values
// and object references, each set or read as a named step ("<prefix>.SetUINT32" ...).
template <class Base>
class FakeAttributes : public FakeAttributeStubs<Base> {
public:
    // The prefix starts each step name, so the same key can be told apart by object:
    // "Event.GetUINT32:..." against "OutputNode.GetUINT32:...".
    explicit FakeAttributes(std::string prefix) : prefix_(std::move(prefix)) {}
    ~FakeAttributes() override {
        // Entries may be present but null, after SetUnknown with a null object.
        for (auto& item : unknowns_) item.second->Release();
    }

    // Open to tests, which can plant or inspect values without causing a step. The keys are the
    // texts that KeyName returns.
    std::map<std::string, UINT32> Uint32s;
    std::map<std::string, UINT64> Uint64s;
    // Lets a test look at a stored object without a step. The pointer is borrowed, so the caller
    // must not release it; null means either that the key is absent or that null was stored.
    IUnknown* UnknownAt(REFGUID key) const {
        auto it = unknowns_.find(Key(key));
        return it == unknowns_.end() ? nullptr : it->second;
    }
    static std::string Key(REFGUID key);

    // The scripted failure takes precedence over a missing key, which gives
    // MF_E_ATTRIBUTENOTFOUND. In both cases the output is left alone.
    HRESULT STDMETHODCALLTYPE GetUINT32(REFGUID key, UINT32* value) override {
        HRESULT hr = Step(prefix_ + ".GetUINT32:" + Key(key));
        auto it = Uint32s.find(Key(key));
        if (FAILED(hr)) return hr;
        if (it == Uint32s.end()) return MF_E_ATTRIBUTENOTFOUND;
        *value = it->second;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetUINT64(REFGUID key, UINT64* value) override {
        HRESULT hr = Step(prefix_ + ".GetUINT64:" + Key(key));
        auto it = Uint64s.find(Key(key));
        if (FAILED(hr)) return hr;
        if (it == Uint64s.end()) return MF_E_ATTRIBUTENOTFOUND;
        *value = it->second;
        return S_OK;
    }
    // The value is stored only when the step succeeds, so after a scripted failure the map still
    // shows the earlier value or none.
    HRESULT STDMETHODCALLTYPE SetUINT32(REFGUID key, UINT32 value) override {
        HRESULT hr = Step(prefix_ + ".SetUINT32:" + Key(key));
        if (SUCCEEDED(hr)) Uint32s[Key(key)] = value;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE SetUINT64(REFGUID key, UINT64 value) override {
        HRESULT hr = Step(prefix_ + ".SetUINT64:" + Key(key));
        if (SUCCEEDED(hr)) Uint64s[Key(key)] = value;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE SetUnknown(REFGUID key, IUnknown* unknown) override {
        HRESULT hr = Step(prefix_ + ".SetUnknown:" + Key(key));
        if (FAILED(hr)) return hr;
        // The new object is counted before the old one is released, so storing the object that is
        // already there cannot destroy it.
        if (unknown) unknown->AddRef();
        // A reference to the map's pointer: the lookup adds a null entry for a new key, and the
        // assignment below fills it in place.
        IUnknown*& slot = unknowns_[Key(key)];
        if (slot) slot->Release();
        slot = unknown;
        return S_OK;
    }

protected:
    const std::string& Prefix() const { return prefix_; }

private:
    std::string prefix_;
    // Each non-null pointer here owns one reference, taken in SetUnknown and released on
    // replacement or in the destructor.
    std::map<std::string, IUnknown*> unknowns_;
};

// Short names of the keys the player uses, so that steps read as text.
std::string KeyName(REFGUID key);
// Defined down here because KeyName must be declared before the template body that calls it: the
// argument does not depend on Base, so the name is looked up at this point.
template <class Base>
std::string FakeAttributes<Base>::Key(REFGUID key) {
    return KeyName(key);
}

// What FakeSession::Deliver creates and the player fetches with EndGetEvent. Type and Status come
// from the constructor; further data travels as attributes, which the fill function of Deliver can
// plant before the callback runs.
class FakeEvent final : public FakeAttributes<IMFMediaEvent> {
public:
    FakeEvent(MediaEventType type, HRESULT status) : FakeAttributes("Event"), Type(type), Status(status) {}
    HRESULT STDMETHODCALLTYPE GetType(MediaEventType* type) override;
    HRESULT STDMETHODCALLTYPE GetExtendedType(GUID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetStatus(HRESULT* status) override;
    HRESULT STDMETHODCALLTYPE GetValue(PROPVARIANT*) override { return E_NOTIMPL; }
    MediaEventType Type;
    HRESULT Status;

protected:
    void* Find(REFIID iid) override;
};

// A request's answer: the requester's state object, and what the request made (either may be none).
class FakeAsyncResult final : public Fake<IMFAsyncResult> {
public:
    FakeAsyncResult(IUnknown* state, IUnknown* object) : State(state), Object(object) {}
    HRESULT STDMETHODCALLTYPE GetState(IUnknown** state) override;
    HRESULT STDMETHODCALLTYPE GetStatus() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetStatus(HRESULT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetObject(IUnknown** object) override;
    IUnknown* STDMETHODCALLTYPE GetStateNoAddRef() override { return State.Get(); }
    const ComPtr<IUnknown> State;
    const ComPtr<IUnknown> Object;
};

// A clock that stands still: it reports whatever the test last put into its fields, which makes
// position checks exact.
class FakeClock final : public Fake<IMFPresentationClock> {
public:
    HRESULT STDMETHODCALLTYPE GetClockCharacteristics(DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCorrelatedTime(DWORD reserved, LONGLONG* clockTime, MFTIME* systemTime) override;
    HRESULT STDMETHODCALLTYPE GetContinuityKey(DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetState(DWORD, MFCLOCK_STATE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTime(MFTIME* time) override;
#ifdef _WIN32
    // The SDK's clock has these too; the player never calls them.
    HRESULT STDMETHODCALLTYPE GetProperties(MFCLOCK_PROPERTIES*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetTimeSource(IMFPresentationTimeSource*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTimeSource(IMFPresentationTimeSource**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AddClockStateSink(IMFClockStateSink*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RemoveClockStateSink(IMFClockStateSink*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Start(LONGLONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Stop() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Pause() override { return E_NOTIMPL; }
#endif
    // In units of 100 ns, so 10000000 reads as one second.
    MFTIME Time = 0;
    MFTIME SystemTime = 12345;

protected:
    void* Find(REFIID iid) override;
};

// A media type of a subtype, and nothing more.
class FakeMediaType final : public FakeAttributeStubs<IMFMediaType> {
public:
    explicit FakeMediaType(GUID subtype) : Subtype(subtype) {}
    HRESULT STDMETHODCALLTYPE GetGUID(REFGUID key, GUID* value) override;
    HRESULT STDMETHODCALLTYPE GetMajorType(GUID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE IsCompressedFormat(BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE IsEqual(IMFMediaType*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetRepresentation(GUID, LPVOID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FreeRepresentation(GUID, LPVOID) override { return E_NOTIMPL; }
    const GUID Subtype;

protected:
    void* Find(REFIID iid) override;
};

// A stream's types: of its major type, offered in World's types (none: it answers no type), the
// first current; a type made current is noted in World.
class FakeTypeHandler final : public FakeTypeHandlerStubs {
public:
    explicit FakeTypeHandler(GUID major);
    HRESULT STDMETHODCALLTYPE GetMajorType(GUID* major) override;
    HRESULT STDMETHODCALLTYPE GetMediaTypeCount(DWORD* count) override;
    HRESULT STDMETHODCALLTYPE GetMediaTypeByIndex(DWORD index, IMFMediaType** type) override;
    HRESULT STDMETHODCALLTYPE GetCurrentMediaType(IMFMediaType** type) override;
    HRESULT STDMETHODCALLTYPE SetCurrentMediaType(IMFMediaType* type) override;
    GUID Major;
    std::vector<ComPtr<FakeMediaType>> Offered;
};

// One stream of the presentation. Its major type is what tells audio from video, and it is reached
// through the handler, not from the descriptor itself.
class FakeStreamDescriptor final : public FakeAttributes<IMFStreamDescriptor> {
public:
    explicit FakeStreamDescriptor(GUID major) : FakeAttributes("Stream"), Major(major) {}
    HRESULT STDMETHODCALLTYPE GetStreamIdentifier(DWORD* id) override;
    HRESULT STDMETHODCALLTYPE GetMediaTypeHandler(IMFMediaTypeHandler** handler) override;
    GUID Major;
};

// Lists the streams of a source. Tests can read the duration and other attributes here without a
// step.
class FakePresentationDescriptor final : public FakeAttributes<IMFPresentationDescriptor> {
public:
    FakePresentationDescriptor() : FakeAttributes("Presentation") {}
    ~FakePresentationDescriptor() override;
    // Adds to the end, so the order of the calls fixes the index of each stream.
    void AddStream(GUID major, bool selected);
    HRESULT STDMETHODCALLTYPE GetStreamDescriptorCount(DWORD* count) override;
    HRESULT STDMETHODCALLTYPE GetStreamDescriptorByIndex(DWORD index, BOOL* selected,
                                                         IMFStreamDescriptor** descriptor) override;
    HRESULT STDMETHODCALLTYPE SelectStream(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeselectStream(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clone(IMFPresentationDescriptor**) override { return E_NOTIMPL; }
    struct Entry {
        // Owns one reference, released by the descriptor's destructor. Entry has no clean-up of
        // its own, so removing one from the list by hand needs a Release.
        FakeStreamDescriptor* stream;
        bool selected;
    };
    std::vector<Entry> Streams;
};

class FakeSource final : public FakeSourceStubs {
public:
    FakeSource();
    ~FakeSource() override;
    HRESULT STDMETHODCALLTYPE CreatePresentationDescriptor(IMFPresentationDescriptor** descriptor) override;
    HRESULT STDMETHODCALLTYPE GetCharacteristics(DWORD* characteristics) override;
    HRESULT STDMETHODCALLTYPE Shutdown() override;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override;
    FakePresentationDescriptor* Descriptor;
};

// Resolves every URL into a FakeSource of World's streams; its asynchronous call answers at once,
// on the calling thread, before it returns.
class FakeResolver final : public Fake<IMFSourceResolver> {
public:
    HRESULT STDMETHODCALLTYPE CreateObjectFromURL(LPCWSTR url, DWORD flags, IPropertyStore* props, MF_OBJECT_TYPE* type,
                                                  IUnknown** object) override;
    HRESULT STDMETHODCALLTYPE BeginCreateObjectFromURL(LPCWSTR url, DWORD flags, IPropertyStore* props,
                                                       IUnknown** cancelCookie, IMFAsyncCallback* callback,
                                                       IUnknown* state) override;
    HRESULT STDMETHODCALLTYPE EndCreateObjectFromURL(IMFAsyncResult* result, MF_OBJECT_TYPE* type,
                                                     IUnknown** object) override;
    HRESULT STDMETHODCALLTYPE CancelObjectCreation(IUnknown*) override { return E_NOTIMPL; }
    // The player never calls these.
    HRESULT STDMETHODCALLTYPE CreateObjectFromByteStream(IMFByteStream*, LPCWSTR, DWORD, IPropertyStore*,
                                                         MF_OBJECT_TYPE*, IUnknown**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE BeginCreateObjectFromByteStream(IMFByteStream*, LPCWSTR, DWORD, IPropertyStore*,
                                                              IUnknown**, IMFAsyncCallback*, IUnknown*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE EndCreateObjectFromByteStream(IMFAsyncResult*, MF_OBJECT_TYPE*, IUnknown**) override {
        return E_NOTIMPL;
    }

private:
    HRESULT Resolve(LPCWSTR url, DWORD flags, IPropertyStore* props, ComPtr<IUnknown>& object);
    HRESULT resolved_ = S_OK;  // the answer of the last asynchronous call, which End gives
};

// Stands for a renderer that is never created: ActivateObject answers E_NOTIMPL, and a test checks
// only which kind was asked for and with which window.
class FakeActivate final : public FakeAttributes<IMFActivate> {
public:
    FakeActivate(std::string kind, HWND window) : FakeAttributes("Activate"), Kind(std::move(kind)), Window(window) {}
    HRESULT STDMETHODCALLTYPE ActivateObject(REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ShutdownObject() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DetachObject() override { return E_NOTIMPL; }
    std::string Kind;  // "audio" or "video"
    HWND Window;

protected:
    void* Find(REFIID iid) override;
};

// One end of a stream's path in the topology. It records the object and the connection it was
// given and does not check that they fit together.
class FakeNode final : public FakeAttributes<IMFTopologyNode> {
public:
    // The type picks the step prefix, so a test can fail "OutputNode.SetObject" and leave
    // "SourceNode.SetObject" alone. Any type other than output gets the source prefix.
    explicit FakeNode(MF_TOPOLOGY_TYPE type)
        : FakeAttributes(type == MF_TOPOLOGY_OUTPUT_NODE ? "OutputNode" : "SourceNode"), Type(type) {}
    ~FakeNode() override;
    HRESULT STDMETHODCALLTYPE SetObject(IUnknown* object) override;
    HRESULT STDMETHODCALLTYPE GetObject(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetNodeType(MF_TOPOLOGY_TYPE* type) override;
    HRESULT STDMETHODCALLTYPE GetTopoNodeID(TOPOID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetTopoNodeID(TOPOID) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetInputCount(DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetOutputCount(DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ConnectOutput(DWORD output, IMFTopologyNode* downstream, DWORD input) override;
    HRESULT STDMETHODCALLTYPE DisconnectOutput(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetInput(DWORD, IMFTopologyNode**, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetOutput(DWORD, IMFTopologyNode**, DWORD*) override { return E_NOTIMPL; }
#ifdef _WIN32
    // The SDK's node has these too; the player never calls them.
    HRESULT STDMETHODCALLTYPE SetOutputPrefType(DWORD, IMFMediaType*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetOutputPrefType(DWORD, IMFMediaType**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetInputPrefType(DWORD, IMFMediaType*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetInputPrefType(DWORD, IMFMediaType**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CloneFrom(IMFTopologyNode*) override { return E_NOTIMPL; }
#endif
    MF_TOPOLOGY_TYPE Type;
    // Owns one reference when not null, taken by SetObject and released on replacement or in the
    // destructor.
    IUnknown* Object = nullptr;
    FakeNode* Downstream = nullptr;  // not counted: the topology holds both nodes
    // Overwritten only by a ConnectOutput that succeeds, so 99 shows a node that was never
    // connected, while 0 would look like a real index.
    DWORD OutputIndex = 99, InputIndex = 99;
};

// Collects nodes in the order they were added and keeps them alive. The session that receives it
// exposes it to the test, which can then walk Nodes and follow Downstream from source to output.
class FakeTopology final : public FakeAttributes<IMFTopology> {
public:
    FakeTopology() : FakeAttributes("Topology") {}
    ~FakeTopology() override;
    HRESULT STDMETHODCALLTYPE GetTopologyID(TOPOID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AddNode(IMFTopologyNode* node) override;
    HRESULT STDMETHODCALLTYPE RemoveNode(IMFTopologyNode*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetNodeCount(WORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetNode(WORD, IMFTopologyNode**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clear() override { return E_NOTIMPL; }
#ifdef _WIN32
    // The SDK's topology has these too; the player never calls them.
    HRESULT STDMETHODCALLTYPE CloneFrom(IMFTopology*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetNodeByID(TOPOID, IMFTopologyNode**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSourceNodeCollection(IMFCollection**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetOutputNodeCollection(IMFCollection**) override { return E_NOTIMPL; }
#endif
    // Holds one reference per entry, released in the destructor. A node whose AddNode step failed
    // is not in here.
    std::vector<FakeNode*> Nodes;

protected:
    void* Find(REFIID iid) override;
};

// Answers questions about rates from the limits below. The limits are independent: raising Fastest
// does not move Unsupported, so a test that changes one may need to change the other.
class FakeRateSupport final : public Fake<IMFRateSupport> {
public:
    HRESULT STDMETHODCALLTYPE GetSlowestRate(MFRATE_DIRECTION direction, BOOL thin, float* rate) override;
    HRESULT STDMETHODCALLTYPE GetFastestRate(MFRATE_DIRECTION direction, BOOL thin, float* rate) override;
    HRESULT STDMETHODCALLTYPE IsRateSupported(BOOL thin, float rate, float* nearest) override;
    float Slowest = -0.25f, Fastest = 8.0f;
    float ThinOnlyAbove = 4.0f;  // rates above it need thinning
    float Unsupported = 16.0f;   // rates from it on are not supported at all
    // The thinning flag and rate of each IsRateSupported call in order, including those that were
    // refused.
    std::vector<std::pair<BOOL, float>> Asked;
};

// Remembers the rates it was asked to set and applies none of them; the clock is not affected.
class FakeRateControl final : public Fake<IMFRateControl> {
public:
    HRESULT STDMETHODCALLTYPE SetRate(BOOL thin, float rate) override;
    HRESULT STDMETHODCALLTYPE GetRate(BOOL*, float*) override { return E_NOTIMPL; }
    std::vector<std::pair<BOOL, float>> Set;
};

class FakeStreamVolume final : public Fake<IMFAudioStreamVolume> {
public:
    // Each channel starts at full level: two channels give {1.0, 1.0}.
    explicit FakeStreamVolume(UINT32 channels) : Levels(channels, 1.0f) {}
    HRESULT STDMETHODCALLTYPE GetChannelCount(UINT32* count) override;
    HRESULT STDMETHODCALLTYPE SetChannelVolume(UINT32, const float) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetChannelVolume(UINT32, float*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetAllVolumes(UINT32 count, const float* volumes) override;
    HRESULT STDMETHODCALLTYPE GetAllVolumes(UINT32 count, float* volumes) override;
    // Its size is the channel count, which GetChannelCount reports. SetAllVolumes refuses any
    // other count, so the calls cannot change the size.
    std::vector<float> Levels;
    std::vector<std::vector<float>> Sent;  // each SetAllVolumes, as handed over
    // Not recursive: SetAllVolumes and GetChannelCount run their step while holding it, so a hook
    // on those steps must not come back into this object. A test reading Levels or Sent while the
    // player may still be calling needs it too.
    std::mutex Lock;                       // the player calls from two threads
};

// Records what the player asks of the video window. Nothing is drawn, and the calls do not affect
// one another.
class FakeDisplay final : public FakeDisplayStubs {
public:
    HRESULT STDMETHODCALLTYPE SetVideoPosition(const MFVideoNormalizedRect* source, const LPRECT destination) override;
    HRESULT STDMETHODCALLTYPE SetAspectRatioMode(DWORD mode) override;
    HRESULT STDMETHODCALLTYPE RepaintVideo() override;
    // Grows together with WholeFrame, one entry in each per SetVideoPosition, so the same index
    // describes the same call. Calls whose step fails are included.
    std::vector<RECT> Positions;
    std::vector<bool> WholeFrame;  // source rectangle null at each SetVideoPosition
    std::vector<DWORD> Modes;
    HRESULT RepaintResult = S_OK;
    std::mutex Lock;  // the player calls from two threads
};

// The scripted media session. It keeps the callback of a pending event request and delivers the
// events a test hands it; its services are what MFGetService answers for it.
class FakeSession final : public Fake<IMFMediaSession> {
public:
    FakeSession();
    ~FakeSession() override;
    HRESULT STDMETHODCALLTYPE GetEvent(DWORD, IMFMediaEvent**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE BeginGetEvent(IMFAsyncCallback* callback, IUnknown* state) override;
    HRESULT STDMETHODCALLTYPE EndGetEvent(IMFAsyncResult* result, IMFMediaEvent** event) override;
    HRESULT STDMETHODCALLTYPE QueueEvent(MediaEventType, REFGUID, HRESULT, const PROPVARIANT*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetTopology(DWORD flags, IMFTopology* topology) override;
    HRESULT STDMETHODCALLTYPE ClearTopologies() override;
    HRESULT STDMETHODCALLTYPE Start(const GUID* format, const PROPVARIANT* position) override;
    HRESULT STDMETHODCALLTYPE Pause() override;
    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE Close() override;
    HRESULT STDMETHODCALLTYPE Shutdown() override;
    HRESULT STDMETHODCALLTYPE GetClock(IMFClock** clock) override;
    HRESULT STDMETHODCALLTYPE GetSessionCapabilities(DWORD* caps) override;
    HRESULT STDMETHODCALLTYPE GetFullTopology(DWORD, TOPOID, IMFTopology**) override { return E_NOTIMPL; }

    // Picks the object by service and interface together, and returns it with a reference the
    // caller must release. A pair it does not know fails the test and gives
    // MF_E_UNSUPPORTED_SERVICE, with the output already null.
    HRESULT Service(REFGUID service, REFIID iid, void** ppv);

    // Hands an event to the pending request's callback on the calling thread; the result of
    // Invoke. An event without a pending request fails the test.
    HRESULT Deliver(MediaEventType type, HRESULT status = S_OK, std::function<void(FakeEvent&)> fill = nullptr);
    // Needs a pending request like any Deliver. The ready status is planted as an attribute under
    // the name that KeyName gives its key, which is how the player's GetUINT32 finds it.
    HRESULT DeliverTopologyReady();
    // Lets a test check that the player asked for its next event, and so that Deliver may be
    // called.
    bool EventRequested() const { return callback_ != nullptr; }

    bool CloseAnswers = true;  // Close delivers MESessionClosed at once
    // Run by Start, Pause and Stop after their step, as the work-queue thread may run meanwhile.
    std::function<void(const std::string& step)> WhileRequested;
    // Playing in reverse is not among the defaults; a test that needs other abilities sets this
    // before the player asks.
    DWORD Caps = MFSESSIONCAP_START | MFSESSIONCAP_SEEK | MFSESSIONCAP_PAUSE | MFSESSIONCAP_RATE_FORWARD;
    ComPtr<FakeClock> Clock;
    ComPtr<FakeStreamVolume> Volume;
    ComPtr<FakeDisplay> Display;
    ComPtr<FakeRateSupport> RateSupport;
    ComPtr<FakeRateControl> RateControl;
    // The last topology whose SetTopology step succeeded, with its flags below. ClearTopologies
    // only logs its step and leaves both as they are.
    ComPtr<FakeTopology> Topology;
    DWORD TopologyFlags = 0;
    std::vector<PROPVARIANT> Starts;

protected:
    void* Find(REFIID iid) override;

private:
    // The shared tail of Start, Pause and Stop: runs the hook if there is one, then returns the
    // step's result unchanged.
    HRESULT Requested(const char* step, HRESULT hr);

    IMFAsyncCallback* callback_ = nullptr;
    ComPtr<IUnknown> state_;  // the pending request's
    // The event delivered last and not yet fetched, with one reference; EndGetEvent passes that
    // reference on.
    IMFMediaEvent* next_ = nullptr;
};

// What the scripted framework functions hand out in the current test.
struct World {
    static World& Get();
    void Reset();
    // Streams of the next source the resolver makes.
    std::vector<std::pair<GUID, bool>> Streams{{MFMediaType_Audio, true}, {MFMediaType_Video, true}};
    UINT64 Duration = 30000000;  // 3 s
    bool DurationKnown = true;   // false: the presentation stores no MF_PD_DURATION
    UINT32 AudioChannels = 2;
    // The subtypes a video stream is offered in, the first current; none by default.
    std::vector<GUID> VideoTypes;
    DWORD SourceCharacteristics = MFMEDIASOURCE_CAN_SEEK | MFMEDIASOURCE_CAN_PAUSE;
    std::vector<GUID> TypesMadeCurrent;
    std::vector<ComPtr<FakeSession>> Sessions;  // every session made, in order
    std::vector<ComPtr<FakeSource>> Sources;
    std::vector<TqWideString> Urls;
    FakeSession* Session() const { return Sessions.empty() ? nullptr : Sessions.back().Get(); }
    FakeSource* Source() const { return Sources.empty() ? nullptr : Sources.back().Get(); }
    int Startups = 0, Shutdowns = 0;
};
