// SPDX-License-Identifier: LGPL-2.1-or-later
// Helpers of the session tests: result-code assertions that name the caller's line, an event
// recorder standing where the player's callback stands, topologies built the way the player
// builds them, a GStreamer error watch, and a fakesink renderer for tests that must not depend
// on the real renderers.
#pragma once

#include "GstErrorWatch.h"
#include "HrAssert.h"
#include "PlaybackReadback.h"
#include "platform/src/mf/MfInternal.h"

#include <ComPtr.h>
#include <gtest/gtest.h>
#include <mfapi.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Path of a generated fixture (TQ_FIXTURES, or /tmp/tqfx when run by hand).
std::string FixturePath(const char* name);

// One event as the recorder saw it.
struct SeenEvent {
    MediaEventType type = MEUnknown;
    HRESULT status = S_OK;
    VARTYPE valueType = VT_EMPTY;
    LONGLONG valueI8 = 0;
    ComPtr<IUnknown> valueUnknown;
    UINT32 topologyStatus = 0;  // MF_EVENT_TOPOLOGY_STATUS, 0 when absent
    UINT32 sessionCaps = 0;     // MF_EVENT_SESSIONCAPS, 0 when absent
    std::thread::id thread;
    std::chrono::steady_clock::time_point when;
};

// The session's event callback: takes each event with EndGetEvent, asks for the next one
// (until MESessionClosed, as the player does) and records it. An optional hook runs on the
// work-queue thread for each event, after the next request.
class EventRecorder final : public IMFAsyncCallback {
public:
    explicit EventRecorder(IMFMediaEventGenerator* generator);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetParameters(DWORD*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(IMFAsyncResult* result) override;

    HRESULT Begin();
    // Waits until no request of this recorder is pending, as after the generator's shutdown was
    // answered; false after the time-out.
    bool WaitUntilNoRequestPending(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Waits until an event of that type arrives after the from-th recorded one; returns its
    // index or -1 after the time-out.
    int WaitFor(MediaEventType type, std::chrono::milliseconds timeout = std::chrono::seconds(10), size_t from = 0);
    // Waits until at least count events were recorded.
    bool WaitForCount(size_t count, std::chrono::milliseconds timeout);
    std::vector<SeenEvent> Events();
    // The last EndGetEvent failure (e.g. MF_E_SHUTDOWN), S_OK when none.
    HRESULT LastEndResult();
    int InvokeCount();
    LONG RefCount() const { return refs_; }
    void SetHook(std::function<void(const SeenEvent&)> hook);

private:
    // Held, so that an answer coming after the test let go of the generator still finds it; the
    // pending request's reference back to the recorder is given up by the generator's shutdown.
    const ComPtr<IMFMediaEventGenerator> generator_;
    LONG volatile refs_ = 1;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<SeenEvent> events_;
    HRESULT lastEnd_ = S_OK;
    int invokes_ = 0;
    bool pending_ = false;
    std::function<void(const SeenEvent&)> hook_;
};

// What one open made: the source, its descriptor and the topology of the selected streams.
struct OpenedMedia {
    ComPtr<IMFMediaSource> source;
    ComPtr<IMFPresentationDescriptor> descriptor;
    ComPtr<IMFTopology> topology;
};

// Fake renderers are fakesinks; FailingFake ones post a stream error after a few buffers.
enum class RendererKind { Real, Fake, FailingFake };

// Resolves path and builds the player's topology: for each selected stream a source node
// (source, presentation and stream descriptor) and an output node whose object is the
// renderer activation (Real) or a fakesink renderer (Fake), connected 0 to 0.
// select, when given, changes the stream selection of the presentation descriptor first.
HRESULT OpenMedia(const std::string& path, RendererKind kind, OpenedMedia* out,
                  const std::function<HRESULT(IMFPresentationDescriptor*)>& select = nullptr);
// The same for the first virtual camera (registered here).
HRESULT OpenVirtualCamera(RendererKind kind, OpenedMedia* out);

// A renderer whose sink is a clock-synchronised fakesink; answers IMFAudioStreamVolume or
// IMFVideoDisplayControl only by identity (no methods are meant to be called).
HRESULT MakeFakeRenderer(bool video, bool failing, ITqRenderer** renderer);

// The test fixture: framework started, a session, its recorder, and a GStreamer error watch that
// fails the test when an error was logged and the test did not expect one.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Sets the topology of the fixture (null: the virtual camera) and waits for TopologySet and
    // TopologyStatus ready.
    void LoadAndWaitReady(const char* fixture, RendererKind kind = RendererKind::Real);
    // Start with VT_EMPTY (or the position) and waits for MESessionStarted.
    void StartAndWait(LONGLONG position = -1);
    MFTIME Now();
    // The frame number that the video renderer's current image shows (the frames fixture), -1
    // when there is none.
    int FrameShown();
    // The clock (clock_, once taken) and the picture at one moment.
    tqtest::Where Look();

    ComPtr<IMFMediaSession> session_;
    ComPtr<EventRecorder> recorder_;
    OpenedMedia media_;
    ComPtr<IMFPresentationClock> clock_;
    bool expectGstErrors_ = false;
    std::unique_ptr<GstErrorWatch> watch_;
};
