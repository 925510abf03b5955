// SPDX-License-Identifier: LGPL-2.1-or-later
#include "GapSession.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

namespace gap {

namespace {

const wchar_t kWindowClass[] = L"TarquenGapProof";

// The events a proof meets, by name; others print as their number.
const char* EventName(MediaEventType type) {
    // A null return makes HandleQueuedEvents print the number instead.
    switch (type) {
        case MEError: return "MEError";
        case MESessionTopologySet: return "MESessionTopologySet";
        case MESessionTopologiesCleared: return "MESessionTopologiesCleared";
        case MESessionStarted: return "MESessionStarted";
        case MESessionPaused: return "MESessionPaused";
        case MESessionStopped: return "MESessionStopped";
        case MESessionClosed: return "MESessionClosed";
        case MESessionEnded: return "MESessionEnded";
        case MESessionRateChanged: return "MESessionRateChanged";
        case MESessionCapabilitiesChanged: return "MESessionCapabilitiesChanged";
        case MESessionTopologyStatus: return "MESessionTopologyStatus";
        case MESessionNotifyPresentationTime: return "MESessionNotifyPresentationTime";
        case MEEndOfPresentation: return "MEEndOfPresentation";
        default: return nullptr;
    }
}

// The GUID's first four groups: enough to tell the subtypes apart (their last group is the same).
std::string GuidText(const GUID& g) {
    // The text is 23 characters long (8, 4, 4 and 4 hex digits and three hyphens), so it fits with
    // its terminator.
    char text[40];
    std::snprintf(text, sizeof text, "%08lX-%04X-%04X-%02X%02X", static_cast<unsigned long>(g.Data1), g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1]);
    return text;
}

// Selects NV12 as the stream's current type when it offers NV12 and another type is current.
void SelectOfferedNv12(IMFMediaTypeHandler* handler) {
    auto isNv12 = [](IMFMediaType* type) {
        GUID subtype = GUID_NULL;
        return SUCCEEDED(type->GetGUID(MF_MT_SUBTYPE, &subtype)) && subtype == MFVideoFormat_NV12;
    };
    ComPtr<IMFMediaType> current;
    // A stream already on NV12 is left alone, so its current type keeps its other attributes.
    if (SUCCEEDED(handler->GetCurrentMediaType(current.GetAddressOf())) && isNv12(current.Get())) return;
    DWORD count = 0;
    handler->GetMediaTypeCount(&count);
    for (DWORD i = 0; i < count; ++i) {
        ComPtr<IMFMediaType> offered;
        if (SUCCEEDED(handler->GetMediaTypeByIndex(i, offered.GetAddressOf())) && isNv12(offered.Get())) {
            // The handler belongs to the stream descriptor that AddBranch puts on the source node,
            // so the choice made here carries into the topology. A stream that offers no NV12
            // keeps its current type.
            handler->SetCurrentMediaType(offered.Get());
            return;
        }
    }
}

// Makes only an activation object, from which the session creates the renderer later. The major
// type decides which one; a selected stream that is neither audio nor video gives E_FAIL, which
// fails the whole of TPlayback::Open.
HRESULT CreateRendererActivate(IMFStreamDescriptor* stream, HWND video, ComPtr<IMFActivate>& activate) {
    ComPtr<IMFMediaTypeHandler> handler;
    HRESULT hr = stream->GetMediaTypeHandler(handler.GetAddressOf());
    GUID major = GUID_NULL;
    if (SUCCEEDED(hr)) hr = handler->GetMajorType(&major);
    if (FAILED(hr)) return hr;
    if (major == MFMediaType_Audio) return MFCreateAudioRendererActivate(activate.GetAddressOf());
    if (major != MFMediaType_Video) return E_FAIL;
    SelectOfferedNv12(handler.Get());
    return MFCreateVideoRendererActivate(video, activate.GetAddressOf());
}

// Adds one source node and one output node for a selected stream and connects them. An unselected
// stream returns the success code of the lookup without adding anything, so the loop in Open goes
// on to the next one.
HRESULT AddBranch(IMFTopology* topology, IMFMediaSource* source, IMFPresentationDescriptor* descriptor, DWORD index,
                  HWND video) {
    BOOL selected = FALSE;
    ComPtr<IMFStreamDescriptor> stream;
    HRESULT hr = descriptor->GetStreamDescriptorByIndex(index, &selected, stream.GetAddressOf());
    if (FAILED(hr) || !selected) return hr;
    ComPtr<IMFActivate> activate;
    ComPtr<IMFTopologyNode> sourceNode, outputNode;
    hr = CreateRendererActivate(stream.Get(), video, activate);
    if (SUCCEEDED(hr)) hr = MFCreateTopologyNode(MF_TOPOLOGY_SOURCESTREAM_NODE, sourceNode.GetAddressOf());
    // A source node needs all three of these: the source, its presentation descriptor and the
    // stream's descriptor. They must come from the same source object.
    if (SUCCEEDED(hr)) hr = sourceNode->SetUnknown(MF_TOPONODE_SOURCE, source);
    if (SUCCEEDED(hr)) hr = sourceNode->SetUnknown(MF_TOPONODE_PRESENTATION_DESCRIPTOR, descriptor);
    if (SUCCEEDED(hr)) hr = sourceNode->SetUnknown(MF_TOPONODE_STREAM_DESCRIPTOR, stream.Get());
    if (SUCCEEDED(hr)) hr = topology->AddNode(sourceNode.Get());
    if (SUCCEEDED(hr)) hr = MFCreateTopologyNode(MF_TOPOLOGY_OUTPUT_NODE, outputNode.GetAddressOf());
    if (SUCCEEDED(hr)) hr = outputNode->SetObject(activate.Get());
    if (SUCCEEDED(hr)) hr = outputNode->SetUINT32(MF_TOPONODE_STREAMID, 0);
    // FALSE leaves it to the session to shut the renderer down when its node leaves the topology.
    if (SUCCEEDED(hr)) hr = outputNode->SetUINT32(MF_TOPONODE_NOSHUTDOWN_ON_REMOVE, FALSE);
    if (SUCCEEDED(hr)) hr = topology->AddNode(outputNode.Get());
    // No decoder stands between the two nodes. This is a partial topology, and the session inserts
    // the transforms it needs when it resolves it after SetTopology.
    if (SUCCEEDED(hr)) hr = sourceNode->ConnectOutput(0, outputNode.Get(), 0);
    return hr;
}

}  // namespace

// The session's events, queued by its callback (a work-queue thread) for the host's thread, which
// takes them. session_ and signal_ are immutable after construction; queued_ is guarded by mutex_.
class TEventQueue final : public IMFAsyncCallback {
public:
    // The signal is an auto-reset event, initially unset: one wait that sees it also clears it.
    // That loses nothing, because Take empties the whole queue at once.
    explicit TEventQueue(IMFMediaSession* session)
        : session_(session), signal_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    ~TEventQueue() { CloseHandle(signal_); }

    HANDLE Signal() const { return signal_; }
    // Takes the queued events, oldest first.
    std::deque<std::pair<MediaEventType, HRESULT>> Take() {
        std::deque<std::pair<MediaEventType, HRESULT>> taken;
        // The swap keeps the lock short: the caller goes through the events and prints them
        // without holding up the callback thread.
        std::lock_guard<std::mutex> guard(mutex_);
        taken.swap(queued_);
        return taken;
    }

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        if (iid != __uuidof(IUnknown) && iid != __uuidof(IMFAsyncCallback)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<IMFAsyncCallback*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&references_); }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG left = InterlockedDecrement(&references_);
        if (left == 0) delete this;
        return left;
    }
    STDMETHODIMP GetParameters(DWORD*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(IMFAsyncResult* result) override {
        ComPtr<IMFMediaEvent> event;
        // Completes the pending request. When that fails there is no event to queue, and no
        // further request is made.
        if (FAILED(session_->EndGetEvent(result, event.GetAddressOf()))) return S_OK;
        MediaEventType type = MEUnknown;
        HRESULT status = S_OK;
        event->GetType(&type);
        // The event's own status, such as a topology that failed to resolve, as distinct from the
        // result of fetching the event. It is queued with the type so that the host's thread can
        // print it.
        event->GetStatus(&status);
        {
            std::lock_guard<std::mutex> guard(mutex_);
            queued_.emplace_back(type, status);
        }
        // Set after the event is in the queue and the lock is released, so a thread woken by it
        // finds the event and does not block on the mutex.
        SetEvent(signal_);
        // A request yields one event, so the next must be asked for here or the stream of events
        // stops. MESessionClosed is the session's last event, so the chain ends with it.
        if (type != MESessionClosed) session_->BeginGetEvent(this, nullptr);
        return S_OK;
    }

private:
    // Held while a request for the next event is pending, which holds this queue in turn: the
    // session's shutdown ends the request and with it the cycle.
    const ComPtr<IMFMediaSession> session_;
    const HANDLE signal_;  // set when an event is queued
    // Starts at 1 for the creator; Open hands that reference to its ComPtr.
    LONG references_ = 1;
    std::mutex mutex_;
    std::deque<std::pair<MediaEventType, HRESULT>> queued_;  // guarded by mutex_
};

std::string Hex(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

// A millisecond is 10,000 units of 100 ns, so 15,000,000 ticks print as "1500 ms". The division
// drops the remainder, so the -1 of an unreadable position prints as "0 ms".
std::string Ms(LONGLONG ticks) { return std::to_string(ticks / 10000) + " ms"; }

int GapPresent(const std::string& seen) {
    std::printf("the gap is there: %s\n", seen.c_str());
    // Flushed at once because EndProcessAfter may end the process with TerminateProcess, which
    // does not write out buffered output.
    std::fflush(stdout);
    return 0;
}

int GapClosed(const char* skippedCase, const std::string& seen) {
    std::printf("%s\nthe gap is closed: un-skip %s\n", seen.c_str(), skippedCase);
    std::fflush(stdout);
    return 1;
}

int SetUpFailed(const std::string& step, HRESULT hr) {
    std::printf("FAILED: %s (%s): the proof cannot show the gap\n", step.c_str(), Hex(hr).c_str());
    std::fflush(stdout);
    return 1;
}

void EndProcessAfter(DWORD limitMs, int exitCode, const std::string& why) {
    // The thread is detached and may outlive the caller's frame, so it captures copies, the text
    // included. If the process exits before the limit, the thread goes with it and prints nothing.
    std::thread([=] {
        Sleep(limitMs);
        std::printf("%s after %lu ms: the process ends\n", why.c_str(), static_cast<unsigned long>(limitMs));
        std::fflush(stdout);
        TerminateProcess(GetCurrentProcess(), exitCode);
    }).detach();
}

HRESULT Report(const char* what, HRESULT hr) {
    std::printf("  %s: %s\n", what, Hex(hr).c_str());
    std::fflush(stdout);
    return hr;
}

std::string DescribeMediaType(IMFMediaType* type) {
    GUID major = GUID_NULL, subtype = GUID_NULL;
    type->GetMajorType(&major);
    type->GetGUID(MF_MT_SUBTYPE, &subtype);
    std::string text = major == MFMediaType_Audio ? "audio" : major == MFMediaType_Video ? "video" : GuidText(major);
    text += " " + GuidText(subtype);
    BOOL compressed = FALSE;
    if (SUCCEEDED(type->IsCompressedFormat(&compressed))) text += compressed ? ", compressed" : ", uncompressed";
    // Adds a number only when the type carries the attribute, so a video type simply gets no
    // channels or bits.
    auto number = [&](const GUID& key, const char* name) {
        UINT32 value = 0;
        if (SUCCEEDED(type->GetUINT32(key, &value))) text += std::string(", ") + name + " " + std::to_string(value);
    };
    number(MF_MT_AUDIO_NUM_CHANNELS, "channels");
    number(MF_MT_AUDIO_BITS_PER_SAMPLE, "bits");
    UINT32 a = 0, b = 0;
    // The ratio is one attribute holding two 32-bit halves. Its absence is spelled out for video
    // alone, since for audio it says nothing.
    if (SUCCEEDED(MFGetAttributeRatio(type, MF_MT_PIXEL_ASPECT_RATIO, &a, &b)))
        text += ", pixel aspect " + std::to_string(a) + ":" + std::to_string(b);
    else if (major == MFMediaType_Video)
        text += ", no pixel aspect ratio";
    return text;
}

HRESULT CreateSource(const std::wstring& path, ComPtr<IMFMediaSource>& source,
                     ComPtr<IMFPresentationDescriptor>& descriptor) {
    ComPtr<IMFSourceResolver> resolver;
    MF_OBJECT_TYPE type = MF_OBJECT_INVALID;
    ComPtr<IUnknown> object;
    HRESULT hr = MFCreateSourceResolver(resolver.GetAddressOf());
    if (SUCCEEDED(hr))
        hr = resolver->CreateObjectFromURL(path.c_str(), MF_RESOLUTION_MEDIASOURCE, nullptr, &type,
                                           object.GetAddressOf());
    // The resolver hands back a bare IUnknown, which is queried for the source interface. If the
    // next step fails, source is already set and the caller still has to shut it down.
    if (SUCCEEDED(hr)) hr = object.As(&source);
    if (SUCCEEDED(hr)) hr = source->CreatePresentationDescriptor(descriptor.GetAddressOf());
    return hr;
}

std::wstring FixturePath(const wchar_t* folder, const wchar_t* name) { return std::wstring(folder) + L"\\" + name; }

// Sets up COM, then the framework, then the window, and records what succeeded. A failure does not
// throw: it is printed and kept in setUp_, so callers must check SetUpResult before using the
// object.
TProcess::TProcess() {
    // The thread enters an apartment as a host's thread does before it makes a player.
    com_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
    HRESULT hr = MFStartup(MF_VERSION, MFSTARTUP_FULL);
    mf_ = SUCCEEDED(hr);
    if (!mf_) {
        setUp_ = SetUpFailed("MFStartup", hr);
        return;
    }
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = kWindowClass;
    // The result is not tested here: without a registered class CreateWindowW fails, and that is
    // reported.
    RegisterClassW(&windowClass);
    window_ = CreateWindowW(kWindowClass, L"gap", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr,
                            windowClass.hInstance, nullptr);
    if (!window_) setUp_ = SetUpFailed("CreateWindowW", HRESULT_FROM_WIN32(GetLastError()));
}

// Undoes the steps in reverse order, and only those that succeeded, so that each start-up call is
// matched by one shutdown. Playback objects must be gone by then.
TProcess::~TProcess() {
    if (window_) DestroyWindow(window_);
    if (mf_) MFShutdown();
    if (com_) CoUninitialize();
}

// Builds everything up to a topology handed to the session. SetTopology only queues the work, so 0
// does not mean the topology is ready: that comes later as MESessionTopologySet. A failed step
// leaves the earlier objects in place for the destructor.
int TPlayback::Open(const std::wstring& path, HWND video) {
    HRESULT hr = MFCreateMediaSession(nullptr, session_.GetAddressOf());
    if (FAILED(hr)) return SetUpFailed("MFCreateMediaSession", hr);
    // Attach takes over the queue's initial reference without adding one. A plain assignment would
    // leave the count at 2 and the queue would never be deleted.
    events_.Attach(new TEventQueue(session_.Get()));
    // The first request; after it, Invoke renews the chain itself.
    hr = session_->BeginGetEvent(events_.Get(), nullptr);
    if (FAILED(hr)) return SetUpFailed("BeginGetEvent", hr);

    hr = CreateSource(path, source_, descriptor_);
    if (FAILED(hr)) return SetUpFailed("the source of the file", hr);

    ComPtr<IMFTopology> topology;
    DWORD count = 0;
    hr = MFCreateTopology(topology.GetAddressOf());
    if (SUCCEEDED(hr)) hr = descriptor_->GetStreamDescriptorCount(&count);
    // Stops at the first branch that fails, and that error becomes the set-up verdict.
    for (DWORD i = 0; SUCCEEDED(hr) && i < count; ++i)
        hr = AddBranch(topology.Get(), source_.Get(), descriptor_.Get(), i, video);
    if (SUCCEEDED(hr)) hr = session_->SetTopology(MFSESSION_SETTOPOLOGY_IMMEDIATE, topology.Get());
    if (FAILED(hr)) return SetUpFailed("the topology", hr);

    ComPtr<IMFClock> clock;
    hr = session_->GetClock(clock.GetAddressOf());
    // GetClock returns the general clock interface; Position needs the presentation clock's
    // GetTime.
    if (SUCCEEDED(hr)) hr = clock.As(&clock_);
    if (FAILED(hr)) return SetUpFailed("the presentation clock", hr);
    return 0;
}

// Each step waits for the event of the one before it. The position is waited for as well, because
// a started session need not have a moving clock yet. That last wait is 5 seconds, so pastTicks
// must be well below what plays in that time.
int TPlayback::OpenAndPlay(const std::wstring& path, HWND video, LONGLONG pastTicks) {
    if (const int failed = Open(path, video)) return failed;
    // Opening a video under Wine on a loaded machine takes seconds.
    if (!WaitForEvent(MESessionTopologySet, 15000)) return SetUpFailed("no MESessionTopologySet", E_FAIL);
    const HRESULT hr = Start();
    if (FAILED(hr)) return SetUpFailed("Start", hr);
    if (!WaitForEvent(MESessionStarted, 15000)) return SetUpFailed("no MESessionStarted", E_FAIL);
    if (!WaitForPosition(pastTicks, 5000)) return SetUpFailed("the position does not pass " + Ms(pastTicks), E_FAIL);
    std::printf("  playing at %s\n", Ms(Position()).c_str());
    std::fflush(stdout);
    return 0;
}

int ProveWhilePlaying(int argc, wchar_t** argv, const wchar_t* fixture, LONGLONG pastTicks,
                      const std::function<int(TPlayback&)>& prove) {
    if (argc != 2) return SetUpFailed("usage: PROOF.exe FIXTURES_FOLDER", E_INVALIDARG);
    TProcess process;
    if (process.SetUpResult()) return process.SetUpResult();
    // Declared after process so that it is destroyed first: the session has to close while the
    // window and the framework still exist.
    TPlayback playback;
    if (const int failed = playback.OpenAndPlay(FixturePath(argv[1], fixture), process.Window(), pastTicks))
        return failed;
    const int verdict = prove(playback);
    // Armed only after the verdict, to cover the destructors that run on return. If they hang for
    // 10 seconds, the process still ends with the same verdict as its exit code.
    EndProcessAfter(10000, verdict, "the session's shutdown did not return");
    return verdict;
}

// Defined here, not in the header, because destroying the ComPtr to TEventQueue needs the complete
// class, which the header only declares.
TPlayback::TPlayback() = default;

TPlayback::~TPlayback() {
    if (!session_) return;
    // Close is asynchronous, so its event is awaited before anything is shut down. The wait also
    // pumps messages; after 3 seconds the shutdown goes ahead regardless.
    if (SUCCEEDED(session_->Close())) WaitForEvent(MESessionClosed, 3000);
    // The session does not shut down a source it was given, so this is done here, before the
    // session's own shutdown.
    if (source_) source_->Shutdown();
    session_->Shutdown();
}

HRESULT TPlayback::Start() {
    PROPVARIANT start{};
    // An empty start value means the current position: the beginning for a new session, the point
    // of the pause after a pause. Success means the request was accepted; MESessionStarted reports
    // the outcome.
    start.vt = VT_EMPTY;
    return session_->Start(&GUID_NULL, &start);
}

HRESULT TPlayback::StartAt(LONGLONG ticks) {
    PROPVARIANT start{};
    // With GUID_NULL as the time format the position is a signed 64-bit count of 100-ns units, so
    // 2 * kSecond starts at 2 seconds.
    start.vt = VT_I8;
    start.hVal.QuadPart = ticks;
    return session_->Start(&GUID_NULL, &start);
}

LONGLONG TPlayback::Position() const {
    MFTIME time = 0;
    return clock_ && SUCCEEDED(clock_->GetTime(&time)) ? time : -1;
}

void TPlayback::HandleQueuedEvents() {
    // There is no queue until Open has made the session, and PumpUntil may be called before that.
    if (!events_) return;
    for (const auto& event : events_->Take()) {
        const char* name = EventName(event.first);
        // The temporary string behind a number's text lives until the end of this call, so the
        // pointer stays valid while it prints.
        std::printf("  event %s%s%s\n", name ? name : std::to_string(event.first).c_str(),
                    FAILED(event.second) ? ", failed " : "", FAILED(event.second) ? Hex(event.second).c_str() : "");
        handled_.push_back(event.first);
    }
    std::fflush(stdout);
}

// Handles events before it tests done, so a condition sees what has just arrived, and tests it at
// least once even with a time-out of 0. It must run on the thread that owns the window, whose
// messages it dispatches.
bool TPlayback::PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        HandleQueuedEvents();
        if (done()) return true;
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // gives 32 ms.
        const DWORD passed = GetTickCount() - start;
        if (passed >= timeoutMs) return false;
        const HANDLE signal = events_ ? events_->Signal() : nullptr;
        // Wakes on an event, on a message, or after 20 ms at the latest, because a condition such
        // as the clock's position changes without any signal. With 4990 of 5000 ms gone it waits
        // 10 at most.
        MsgWaitForMultipleObjects(signal ? 1 : 0, &signal, FALSE, std::min<DWORD>(timeoutMs - passed, 20), QS_ALLINPUT);
        MSG message;
        // Empties the message queue: the wait above wakes only for newly arrived input, so
        // messages left over would not wake it again.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

bool TPlayback::WaitForEvent(MediaEventType type, DWORD timeoutMs) {
    return PumpUntil(
        [&] {
            // The search starts after the last match, so events handled during an earlier wait
            // still count. With topology set, capabilities changed and started handled in that
            // order, a wait for the first moves waited_ to 1 and a wait for the third to 3. The
            // one skipped between them can no longer be matched.
            for (size_t i = waited_; i < handled_.size(); ++i)
                if (handled_[i] == type) {
                    waited_ = i + 1;
                    return true;
                }
            return false;
        },
        timeoutMs);
}

bool TPlayback::WaitForPosition(LONGLONG ticks, DWORD timeoutMs) {
    // The comparison is strict, and an unreadable clock gives -1, so with ticks of 0 or more it
    // cannot pass as progress.
    return PumpUntil([&] { return Position() > ticks; }, timeoutMs);
}

}  // namespace gap
