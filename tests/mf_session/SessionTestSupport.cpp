// SPDX-License-Identifier: LGPL-2.1-or-later
#include "SessionTestSupport.h"

#include "Waiting.h"

#include <evr.h>
#include <tq_testing.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

// Drives a media session from a test thread and makes what it reports observable. Opening a file
// or the virtual camera yields a source; a branch is then built for each selected stream, ending
// in a real renderer activation or in a GStreamer fakesink. The recorder receives session events
// on work-queue threads, keeps one request outstanding, and stores what it saw under a mutex that
// the waiting test thread shares. The fixture joins the two: start the framework, create the
// session, begin recording, load, start, then read the clock and the picture. Teardown goes the
// other way and needs the session shut down before the recorder is waited for.
std::string FixturePath(const char* name) { return tqtest::FixtureFile(name); }

// ---------------------------------------------------------------------------------------------
// EventRecorder

EventRecorder::EventRecorder(IMFMediaEventGenerator* generator) : generator_(generator) {}

HRESULT EventRecorder::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // Any interface but these two is refused with the out pointer already null.
    if (riid != IID_IUnknown && riid != IID_IMFAsyncCallback) return E_NOINTERFACE;
    AddRef();
    *ppv = static_cast<IMFAsyncCallback*>(this);
    return S_OK;
}

ULONG EventRecorder::AddRef() { return InterlockedIncrement(&refs_); }

ULONG EventRecorder::Release() {
    LONG left = InterlockedDecrement(&refs_);
    // The count starts at one for the creator, so the object goes when the creator and every later
    // holder have let go.
    if (left == 0) delete this;
    return left;
}

// Asks the generator for one event; Invoke delivers the answer and calls this again, so a single
// call from the test keeps the chain going.
HRESULT EventRecorder::Begin() {
    // Marked first: the answer may come on the work queue before BeginGetEvent returns.
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_ = true;
    }
    HRESULT hr = generator_->BeginGetEvent(this, nullptr);
    // With the request refused no Invoke will follow, so the mark is taken back; left set, it
    // would make WaitUntilNoRequestPending run to its time-out.
    if (FAILED(hr)) {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_ = false;
    }
    changed_.notify_all();
    return hr;
}

bool EventRecorder::WaitUntilNoRequestPending(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is checked under the lock before sleeping and at each wake-up, so a
    // notification for another reason does not end the wait early.
    return changed_.wait_for(lock, timeout, [&] { return !pending_; });
}

namespace {
// Copies all that the tests look at out of the event, so nothing has to be read from it later.
// Invoke calls this on the delivering thread, which is why thread and time are those of the
// delivery and not of the test's later look.
SeenEvent Describe(IMFMediaEvent* event) {
    SeenEvent seen;
    event->GetType(&seen.type);
    event->GetStatus(&seen.status);
    PROPVARIANT value;
    PropVariantInit(&value);
    if (SUCCEEDED(event->GetValue(&value))) {
        seen.valueType = value.vt;
        if (value.vt == VT_I8) seen.valueI8 = value.hVal;
        // The ComPtr keeps its own reference, so the object outlives the PropVariantClear below,
        // which drops the one held by the variant.
        if (value.vt == VT_UNKNOWN) seen.valueUnknown = ComPtr<IUnknown>(value.punkVal);
        PropVariantClear(&value);
    }
    event->GetUINT32(MF_EVENT_TOPOLOGY_STATUS, &seen.topologyStatus);
    event->GetUINT32(MF_EVENT_SESSIONCAPS, &seen.sessionCaps);
    seen.thread = std::this_thread::get_id();
    seen.when = std::chrono::steady_clock::now();
    return seen;
}
}  // namespace

// Runs on a work-queue thread in a fixed order: take the answer, clear the pending mark, describe
// the event, request the next, run the hook, record. A failed EndGetEvent, as after a shutdown,
// ends the chain: it is counted and its code kept, but no event is recorded and no new request
// made.
HRESULT EventRecorder::Invoke(IMFAsyncResult* result) {
    ComPtr<IMFMediaEvent> event;
    HRESULT hr = generator_->EndGetEvent(result, event.GetAddressOf());
    std::function<void(const SeenEvent&)> hook;
    SeenEvent seen;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++invokes_;
        pending_ = false;
        // Successes do not overwrite it, so an earlier failure stays readable.
        if (FAILED(hr)) lastEnd_ = hr;
        // Copied under the lock and called without it: the mutex is not recursive, and a hook that
        // called Events or SetHook with it held would deadlock.
        hook = hook_;
    }
    if (SUCCEEDED(hr)) {
        seen = Describe(event.Get());
        // MESessionClosed is the last event asked for; the mark then stays clear and a wait for no
        // pending request can succeed.
        if (seen.type != MESessionClosed) Begin();
        // The event is stored only after its hook returns. A test that sees it through WaitFor
        // therefore knows that the hook has finished, while the hook itself does not find its own
        // event in Events.
        if (hook) hook(seen);
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(seen);
    }
    // All three waits share this condition variable, and a failed answer must wake them too, since
    // it has cleared the pending mark.
    changed_.notify_all();
    return hr;
}

// Looks through what is already recorded before it sleeps, so an event that came before the call
// is found at once. With TopologySet, TopologyStatus and Started recorded, waiting for Started
// from 0 returns 2; from 3 it waits for another one.
int EventRecorder::WaitFor(MediaEventType type, std::chrono::milliseconds timeout, size_t from) {
    std::unique_lock<std::mutex> lock(mutex_);
    int found = -1;
    changed_.wait_for(lock, timeout, [&] {
        for (size_t i = from; i < events_.size(); ++i)
            if (events_[i].type == type) {
                found = static_cast<int>(i);
                return true;
            }
        return false;
    });
    return found;
}

bool EventRecorder::WaitForCount(size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return events_.size() >= count; });
}

// Returns a copy, so the caller may read it while events still arrive. Events are only ever
// appended, so an index from WaitFor stays valid in any later copy.
std::vector<SeenEvent> EventRecorder::Events() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
}

HRESULT EventRecorder::LastEndResult() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastEnd_;
}

int EventRecorder::InvokeCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return invokes_;
}

// Takes effect from the next Invoke that copies the hook; one already past that step still runs
// the previous hook.
void EventRecorder::SetHook(std::function<void(const SeenEvent&)> hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    hook_ = std::move(hook);
}

// ---------------------------------------------------------------------------------------------
// Fake renderer

namespace {

// Wraps a converter and a fakesink in one bin, so that the session can use it as it would a
// renderer's sink element. The failing kind swaps the converter for an identity element that
// raises the error.
class FakeRenderer final : public ITqRenderer {
public:
    FakeRenderer(bool video, bool failing) : video_(video) {
        GstElement* bin = gst_bin_new(nullptr);
        GstElement* convert = gst_element_factory_make(failing ? "identity"
                                                       : video ? "videoconvert"
                                                               : "audioconvert",
                                                       nullptr);
        // identity passes buffers through unchanged and posts its error once the set number, here
        // 5, has gone by, so the stream starts normally before it fails.
        if (failing) g_object_set(convert, "error-after", 5, nullptr);
        GstElement* sink = gst_element_factory_make("fakesink", nullptr);
        // fakesink does not synchronise by default; without this the buffers would be swallowed as
        // fast as they come and the clock would mean nothing to the test.
        g_object_set(sink, "sync", TRUE, nullptr);
        gst_bin_add_many(GST_BIN(bin), convert, sink, nullptr);
        gst_element_link(convert, sink);
        GstPad* pad = gst_element_get_static_pad(convert, "sink");
        // Pads inside a bin cannot be linked from outside, so the converter's sink pad is exposed
        // as the bin's own. The ghost pad refers to its target itself, which lets the local
        // reference go.
        gst_element_add_pad(bin, gst_ghost_pad_new("sink", pad));
        gst_object_unref(pad);
        // A new element has a floating reference. Sinking it here makes it ours, so the bin
        // survives being added to and removed from a pipeline until the destructor unrefs it.
        bin_ = GST_ELEMENT(gst_object_ref_sink(bin));
    }
    ~FakeRenderer() { gst_object_unref(bin_); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // Only the service that fits the stream kind is known: a video fake refuses
        // IMFAudioStreamVolume and an audio fake refuses IMFVideoDisplayControl.
        bool known = riid == IID_IUnknown || riid == IID_ITqRenderer ||
                     riid == (video_ ? IID_IMFVideoDisplayControl : IID_IMFAudioStreamVolume);
        if (!known) return E_NOINTERFACE;
        // Identity only: the tests compare pointers and never call through the service.
        AddRef();
        *ppv = static_cast<ITqRenderer*>(this);
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
    ULONG STDMETHODCALLTYPE Release() override {
        LONG left = InterlockedDecrement(&refs_);
        if (left == 0) delete this;
        return left;
    }
    // Lends the bin without adding a reference; it is valid while this renderer lives unless the
    // caller takes its own.
    GstElement* SinkElement() override { return bin_; }
    void Detach() override {}

private:
    const bool video_;
    LONG volatile refs_ = 1;
    GstElement* bin_;
};

// Chooses by the stream's major type. Anything but audio or video gives E_FAIL, so a test whose
// file has a subtitle stream must deselect it or the whole open fails.
HRESULT RendererFor(IMFStreamDescriptor* stream, RendererKind kind, ComPtr<IUnknown>* renderer) {
    ComPtr<IMFMediaTypeHandler> handler;
    HRESULT hr = stream->GetMediaTypeHandler(handler.GetAddressOf());
    GUID major = GUID_NULL;
    if (SUCCEEDED(hr)) hr = handler->GetMajorType(&major);
    if (FAILED(hr)) return hr;
    bool video = major == MFMediaType_Video;
    if (!video && major != MFMediaType_Audio) return E_FAIL;
    if (kind != RendererKind::Real) {
        ComPtr<ITqRenderer> fake;
        hr = MakeFakeRenderer(video, kind == RendererKind::FailingFake, fake.GetAddressOf());
        *renderer = ComPtr<IUnknown>(fake.Get());
        return hr;
    }
    // Only the activation object is made here; the renderer itself does not exist yet when the
    // topology is handed over.
    ComPtr<IMFActivate> activate;
    hr = video ? MFCreateVideoRendererActivate(nullptr, activate.GetAddressOf())
               : MFCreateAudioRendererActivate(activate.GetAddressOf());
    *renderer = ComPtr<IUnknown>(activate.Get());
    return hr;
}

HRESULT AddBranch(const OpenedMedia& media, DWORD index, RendererKind kind) {
    BOOL selected = FALSE;
    ComPtr<IMFStreamDescriptor> stream;
    HRESULT hr = media.descriptor->GetStreamDescriptorByIndex(index, &selected, stream.GetAddressOf());
    // An unselected stream returns the success code with no nodes added, so the caller's loop
    // moves on to the next one.
    if (FAILED(hr) || !selected) return hr;
    ComPtr<IUnknown> renderer;
    ComPtr<IMFTopologyNode> source, output;
    hr = MFCreateTopologyNode(MF_TOPOLOGY_SOURCESTREAM_NODE, source.GetAddressOf());
    if (SUCCEEDED(hr)) hr = source->SetUnknown(MF_TOPONODE_SOURCE, media.source.Get());
    if (SUCCEEDED(hr)) hr = source->SetUnknown(MF_TOPONODE_PRESENTATION_DESCRIPTOR, media.descriptor.Get());
    if (SUCCEEDED(hr)) hr = source->SetUnknown(MF_TOPONODE_STREAM_DESCRIPTOR, stream.Get());
    if (SUCCEEDED(hr)) hr = media.topology->AddNode(source.Get());
    if (SUCCEEDED(hr)) hr = RendererFor(stream.Get(), kind, &renderer);
    if (SUCCEEDED(hr)) hr = MFCreateTopologyNode(MF_TOPOLOGY_OUTPUT_NODE, output.GetAddressOf());
    if (SUCCEEDED(hr)) hr = output->SetObject(renderer.Get());
    if (SUCCEEDED(hr)) hr = output->SetUINT32(MF_TOPONODE_STREAMID, 0);
    if (SUCCEEDED(hr)) hr = media.topology->AddNode(output.Get());
    if (SUCCEEDED(hr)) hr = source->ConnectOutput(0, output.Get(), 0);
    return hr;
}

}  // namespace

// The object is born with a count of one, and that reference passes to the caller without a
// further AddRef.
HRESULT MakeFakeRenderer(bool video, bool failing, ITqRenderer** renderer) {
    *renderer = new FakeRenderer(video, failing);
    return S_OK;
}

namespace {
// Needs out->source set. The selection callback must run before the loop, because AddBranch reads
// the selected flag from the same descriptor. The first failing step stops the rest and leaves in
// out what was made so far.
HRESULT BuildTopology(RendererKind kind, OpenedMedia* out,
                      const std::function<HRESULT(IMFPresentationDescriptor*)>& select = nullptr) {
    HRESULT hr = out->source->CreatePresentationDescriptor(out->descriptor.GetAddressOf());
    if (SUCCEEDED(hr) && select) hr = select(out->descriptor.Get());
    if (SUCCEEDED(hr)) hr = MFCreateTopology(out->topology.GetAddressOf());
    DWORD count = 0;
    if (SUCCEEDED(hr)) hr = out->descriptor->GetStreamDescriptorCount(&count);
    for (DWORD i = 0; SUCCEEDED(hr) && i < count; ++i) hr = AddBranch(*out, i, kind);
    return hr;
}
}  // namespace

HRESULT OpenMedia(const std::string& path, RendererKind kind, OpenedMedia* out,
                  const std::function<HRESULT(IMFPresentationDescriptor*)>& select) {
    // Widens byte by byte, which is right only for ASCII paths.
    std::u16string url(path.begin(), path.end());
    ComPtr<IMFSourceResolver> resolver;
    HRESULT hr = MFCreateSourceResolver(resolver.GetAddressOf());
    MF_OBJECT_TYPE type = MF_OBJECT_INVALID;
    ComPtr<IUnknown> object;
    if (SUCCEEDED(hr))
        hr = resolver->CreateObjectFromURL(url.c_str(), MF_RESOLUTION_MEDIASOURCE, nullptr, &type,
                                           object.GetAddressOf());
    // The source is stored before the topology is built, so if that fails TearDown still finds it
    // in media_ and shuts it down.
    if (SUCCEEDED(hr)) hr = object.As(IID_IMFMediaSource, &out->source);
    if (SUCCEEDED(hr)) hr = BuildTopology(kind, out, select);
    return hr;
}

HRESULT OpenVirtualCamera(RendererKind kind, OpenedMedia* out) {
    TqTestRegisterVirtualDevices(1, 0);
    ComPtr<IMFAttributes> query;
    HRESULT hr = MFCreateAttributes(query.GetAddressOf(), 1);
    if (SUCCEEDED(hr))
        hr = query->SetGUID(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE, MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_GUID);
    IMFActivate** devices = nullptr;
    UINT32 count = 0;
    if (SUCCEEDED(hr)) hr = MFEnumDeviceSources(query.Get(), &devices, &count);
    // A successful enumeration may be empty; turning that into an error keeps devices[0] below
    // from being read.
    if (SUCCEEDED(hr) && count == 0) hr = MF_E_NOT_FOUND;
    if (SUCCEEDED(hr))
        hr = devices[0]->ActivateObject(IID_IMFMediaSource, reinterpret_cast<void**>(out->source.GetAddressOf()));
    // The array and each activation in it belong to the caller. This also runs after a failure,
    // when count is still 0 and the pointer null unless the enumeration filled them.
    for (UINT32 i = 0; i < count; ++i) devices[i]->Release();
    CoTaskMemFree(devices);
    if (SUCCEEDED(hr)) hr = BuildTopology(kind, out);
    return hr;
}

// ---------------------------------------------------------------------------------------------
// GstErrorWatch

// ---------------------------------------------------------------------------------------------
// SessionTest

void SessionTest::SetUp() {
    ASSERT_OK(MFStartup(MF_VERSION, MFSTARTUP_FULL));
    // Set up before the session, so errors logged while the session is being created count as
    // well.
    watch_ = std::make_unique<GstErrorWatch>();
    ASSERT_OK(MFCreateMediaSession(nullptr, session_.GetAddressOf()));
    // Attach takes over the reference the recorder was born with; an extra AddRef here would keep
    // it from ever being deleted.
    recorder_ = ComPtr<EventRecorder>::Attach(new EventRecorder(session_.Get()));
    ASSERT_OK(recorder_->Begin());
}

void SessionTest::TearDown() {
    // The shutdown comes first because it answers the recorder's outstanding request, which the
    // next step waits for.
    if (session_) session_->Shutdown();
    if (recorder_) {
        EXPECT_TRUE(recorder_->WaitUntilNoRequestPending()) << "shutdown left the request unanswered";
    }
    if (media_.source) media_.source->Shutdown();
    // Checked after the session and source are down, so errors during shutdown fail the test too,
    // unless it set expectGstErrors_.
    if (watch_ && !expectGstErrors_) watch_->ExpectNone();
    watch_.reset();
    MFShutdown();
}

// Fills media_ and clock_, which the helpers below use. Both waits search from index 0, so this is
// for the first load of a test. An ASSERT_ leaves only this function: the test itself runs on
// after a failure here.
void SessionTest::LoadAndWaitReady(const char* fixture, RendererKind kind) {
    if (fixture)
        ASSERT_OK(OpenMedia(FixturePath(fixture), kind, &media_));
    else
        ASSERT_OK(OpenVirtualCamera(kind, &media_));
    ASSERT_OK(session_->SetTopology(MFSESSION_SETTOPOLOGY_IMMEDIATE, media_.topology.Get()));
    int set = recorder_->WaitFor(MESessionTopologySet);
    ASSERT_GE(set, 0) << "no MESessionTopologySet";
    int ready = recorder_->WaitFor(MESessionTopologyStatus);
    ASSERT_GE(ready, 0) << "no MESessionTopologyStatus";
    ASSERT_EQ(UINT32(MF_TOPOSTATUS_READY), recorder_->Events()[ready].topologyStatus);
    ComPtr<IMFClock> clock;
    ASSERT_OK(session_->GetClock(clock.GetAddressOf()));
    ASSERT_OK(clock.As(IID_IMFPresentationClock, &clock_));
}

void SessionTest::StartAndWait(LONGLONG position) {
    // Taken before Start, so only a later MESessionStarted counts. With 5 events recorded the
    // search begins at index 5, and a start already seen among 0 to 4 cannot satisfy it.
    size_t from = recorder_->Events().size();
    PROPVARIANT start;
    PropVariantInit(&start);
    // Positions are in 100 ns units: 20000000 starts at 2 seconds. A negative one leaves the
    // variant VT_EMPTY, which resumes from the current position.
    if (position >= 0) {
        start.vt = VT_I8;
        start.hVal = position;
    }
    ASSERT_OK(session_->Start(&GUID_NULL, &start));
    ASSERT_GE(recorder_->WaitFor(MESessionStarted, std::chrono::seconds(10), from), 0) << "no MESessionStarted";
}

// Needs clock_ from LoadAndWaitReady; a failed read is reported and gives -1.
MFTIME SessionTest::Now() {
    MFTIME now = -1;
    EXPECT_OK(clock_->GetTime(&now));
    return now;
}

int SessionTest::FrameShown() {
    ComPtr<IMFVideoDisplayControl> display;
    if (FAILED(MFGetService(session_.Get(), MR_VIDEO_RENDER_SERVICE, IID_IMFVideoDisplayControl,
                            reinterpret_cast<void**>(display.GetAddressOf()))))
        return -1;
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    BYTE* dib = nullptr;
    DWORD size = 0;
    LONGLONG time = 0;
    if (FAILED(display->GetCurrentImage(&header, &dib, &size, &time))) return -1;
    // A packed bottom-up DIB: its last row is the top of the picture.
    const auto* pixels = reinterpret_cast<const uint32_t*>(dib);
    const int width = header.biWidth, height = header.biHeight;
    int frame = -1;
    // The size check keeps the reader inside the buffer at 4 bytes a pixel. For 320 by 240 it
    // needs 307200 bytes, starts at pixel 239 * 320 = 76480, the top row of the picture, and steps
    // by -320 to go down it.
    if (width > 0 && height > 0 && size >= DWORD(width) * DWORD(height) * 4)
        frame = tqtest::ReadFrameNumber(pixels + size_t(height - 1) * width, width, height, -ptrdiff_t(width));
    CoTaskMemFree(dib);
    return frame;
}

tqtest::Where SessionTest::Look() {
    tqtest::Where where;
    MFTIME now = 0;
    // The clock counts 100 ns units, so 15000000 becomes 1.5 seconds. Before a load there is no
    // clock, and the default of where.clock stays.
    if (clock_ && SUCCEEDED(clock_->GetTime(&now))) where.clock = double(now) / 10000000;
    where.frame = FrameShown();
    return where;
}
