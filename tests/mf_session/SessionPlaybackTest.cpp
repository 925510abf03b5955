// SPDX-License-Identifier: LGPL-2.1-or-later
// The session playing real files: the order of its events, transport, position and close.
#include "SessionTestSupport.h"

#include <mferror.h>

namespace {

using namespace std::chrono_literals;
// Plays fixture files and a live source through a session and checks the events it sends, its
// presentation clock and, for seeks, the picture shown. Transport calls only ask for something;
// the outcome comes later as an event, which the recorder collects on another thread and the tests
// wait for. Start needs a topology, Pause needs an earlier start, and a closed or shut down
// session refuses further transport calls. Media times are in units of 100 ns, so kSecond is ten
// million of them.
constexpr MFTIME kSecond = 10000000;
// Marks a result the callback has not stored yet, so that waiting for a change cannot mistake the
// initial value for an answer.
constexpr HRESULT kNotYet = TQ_HR(0x8000000A);

// A negative position leaves the variant VT_EMPTY, which starts from where the session stands: the
// paused position after a pause, 0 after a stop. StartValue(0) would instead ask for position 0
// outright.
PROPVARIANT StartValue(LONGLONG position = -1) {
    PROPVARIANT v;
    PropVariantInit(&v);
    if (position >= 0) {
        v.vt = VT_I8;
        v.hVal = position;
    }
    return v;
}

using SessionPlaybackTest = SessionTest;

// The player's way through a file: Start on MESessionTopologySet (before the topology is ready),
// Close on MESessionEnded. Each event must be the next step or one the order leaves free.
TEST_F(SessionPlaybackTest, PlaysToTheEndInTheFrameworksOrder) {
    IMFMediaSession* session = session_.Get();
    // The hook runs on the session's callback thread and drives the whole playback from there; the
    // test's thread only sets the topology and waits. It captures a plain pointer, so the recorder
    // holds no reference to the session through it.
    recorder_->SetHook([session](const SeenEvent& e) {
        PROPVARIANT empty = StartValue();
        if (e.type == MESessionTopologySet) session->Start(&GUID_NULL, &empty);
        if (e.type == MESessionEnded) session->Close();
    });
    ASSERT_OK(OpenMedia(FixturePath("h264_aac.mp4"), RendererKind::Real, &media_));
    ASSERT_OK(session_->SetTopology(MFSESSION_SETTOPOLOGY_IMMEDIATE, media_.topology.Get()));
    // The limit has to cover the file's full playing time as well as opening and closing.
    ASSERT_GE(recorder_->WaitFor(MESessionClosed, 15s), 0) << "the file did not play to its close";

    // The steps index expected[], so the two lists must keep the same order. kDone is one past the
    // last entry, and the loop checks for it before indexing.
    enum Step { kTopologySet, kReady, kStarted, kEndOfPresentation, kEnded, kClosed, kDone };
    const MediaEventType expected[] = {MESessionTopologySet, MESessionTopologyStatus, MESessionStarted,
                                       MEEndOfPresentation,  MESessionEnded,          MESessionClosed};
    int step = kTopologySet;
    for (const SeenEvent& e : recorder_->Events()) {
        EXPECT_HR(S_OK, e.status) << "event " << e.type;
        if (step < kDone && e.type == expected[step]) {
            if (step == kTopologySet) {
                EXPECT_EQ(VT_UNKNOWN, e.valueType);
                // The event has to carry the very topology object that was handed in, not a copy.
                EXPECT_EQ(static_cast<IUnknown*>(media_.topology.Get()), e.valueUnknown.Get());
            }
            if (step == kReady) {
                EXPECT_EQ(UINT32(MF_TOPOSTATUS_READY), e.topologyStatus);
            }
            if (step == kStarted) {
                EXPECT_EQ(VT_I8, e.valueType);
            }
            ++step;
        } else {
            // step names the event awaited next, so step >= kReady means MESessionTopologySet has
            // been seen. A repeated event fails here: a second MESessionStarted, for instance,
            // arrives when step is already kEndOfPresentation and matches nothing.
            EXPECT_TRUE(e.type == MESessionCapabilitiesChanged && step >= kReady)
                << "event " << e.type << " out of order at step " << step;
        }
    }
    // The loop alone would accept a sequence that breaks off early; reaching kDone proves that all
    // six events came.
    EXPECT_EQ(kDone, step) << "the last step reached";
}

TEST_F(SessionPlaybackTest, ClockFollowsWallTimeWhileStartedAndHoldsWhilePaused) {
    ASSERT_NO_FATAL_FAILURE(LoadAndWaitReady("audio_only.m4a"));
    EXPECT_EQ(0, Now()) << "before start";
    ASSERT_NO_FATAL_FAILURE(StartAndWait());
    LONGLONG c0 = 0, c1 = 0;
    MFTIME s0 = 0, s1 = 0;
    // Let the sink settle into real time before measuring.
    for (int i = 0; i < 200 && Now() < kSecond / 4; ++i) std::this_thread::sleep_for(10ms);
    // Each call samples the clock and the system time together, so a sleep that overruns on a busy
    // machine lengthens both differences and leaves the ratio alone. The check accepts 0.75 to
    // 1.25; a stopped clock gives 0 and a doubled one 2.
    ASSERT_OK(clock_->GetCorrelatedTime(0, &c0, &s0));
    std::this_thread::sleep_for(1s);
    ASSERT_OK(clock_->GetCorrelatedTime(0, &c1, &s1));
    double ratio = double(c1 - c0) / double(s1 - s0);
    // An audio sink starved of CPU (sanitizer builds run in parallel) lets its clock slip a little;
    // a stopped or a doubled clock still fails.
    EXPECT_NEAR(1.0, ratio, 0.25) << "clock advanced " << (c1 - c0) << " in " << (s1 - s0);

    // The event count is taken before the call. Taken afterwards, it could already include a quick
    // answer, and the wait would then miss it.
    size_t from = recorder_->Events().size();
    ASSERT_OK(session_->Pause());
    ASSERT_GE(recorder_->WaitFor(MESessionPaused, 5s, from), 0);
    MFCLOCK_STATE state = MFCLOCK_STATE_INVALID;
    ASSERT_OK(clock_->GetState(0, &state));
    EXPECT_EQ(MFCLOCK_STATE_PAUSED, state);
    // Read only after MESessionPaused has arrived, since until then the clock may still be
    // running.
    MFTIME held = Now();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(held, Now()) << "the clock moved while paused";
    EXPECT_GE(held, c1);

    ASSERT_NO_FATAL_FAILURE(StartAndWait());
    // The clock may stay at the held position until the sink is running again, so up to 2 s are
    // allowed. The loop ends soon after the first movement, which is why a reading a full second
    // ahead means a jump.
    for (int i = 0; i < 200 && Now() <= held; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_GT(Now(), held) << "resume goes on from the paused position";
    EXPECT_LT(Now(), held + kSecond);
}

struct SeekCase {
    // The name becomes part of the generated test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    enum { FromReady, WhilePlaying, WhilePaused } before;
};

void PrintTo(const SeekCase& c, std::ostream* os) { *os << c.name; }

class SessionSeekTest : public SessionTest, public ::testing::WithParamInterface<SeekCase> {};

// Where playback lands is read from the picture as well as from the clock, on a clip long
// enough that playing on from where it was does not reach the target.
TEST_P(SessionSeekTest, StartAtAPositionLandsThere) {
    ASSERT_NO_FATAL_FAILURE(LoadAndWaitReady("frames.mp4"));
    // A paused case passes through this block and the next, because a session must have started
    // before it can pause. FromReady skips both, which makes the start with a position the
    // session's first.
    if (GetParam().before != SeekCase::FromReady) {
        ASSERT_NO_FATAL_FAILURE(StartAndWait());
    }
    if (GetParam().before == SeekCase::WhilePaused) {
        size_t from = recorder_->Events().size();
        ASSERT_OK(session_->Pause());
        ASSERT_GE(recorder_->WaitFor(MESessionPaused, 5s, from), 0);
    }
    const MFTIME target = 6 * kSecond;
    size_t from = recorder_->Events().size();
    ASSERT_NO_FATAL_FAILURE(StartAndWait(target));
    // StartAndWait has already seen this event; searching again from the same count gives its
    // index, so that its value can be read.
    int started = recorder_->WaitFor(MESessionStarted, 1s, from);
    ASSERT_GE(started, 0);
    EXPECT_EQ(target, recorder_->Events()[started].valueI8);
    const tqtest::Look look{[this] { return Look(); }};
    // The predicate turns no landing down, so the place is judged by ExpectPlayingOnFrom, against
    // 60000000 / 10000000 = 6.0 seconds.
    tqtest::Where at = tqtest::WaitForLanding(look, [](const tqtest::Where&) { return true; });
    tqtest::ExpectPlayingOnFrom(look, at, double(target) / kSecond, 1);
}

INSTANTIATE_TEST_SUITE_P(Seeks, SessionSeekTest,
                         ::testing::Values(SeekCase{"FromReady", SeekCase::FromReady},
                                           SeekCase{"WhilePlaying", SeekCase::WhilePlaying},
                                           SeekCase{"WhilePaused", SeekCase::WhilePaused}),
                         [](const ::testing::TestParamInfo<SeekCase>& info) { return info.param.name; });

TEST_F(SessionPlaybackTest, StopThenStartBeginsAtZero) {
    ASSERT_NO_FATAL_FAILURE(LoadAndWaitReady("audio_only.m4a"));
    ASSERT_NO_FATAL_FAILURE(StartAndWait());
    // Playing past one second first makes the final check telling: a start that resumed would read
    // at least 10000000, well above the 5000000 allowed there.
    for (int i = 0; i < 300 && Now() < kSecond; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_GE(Now(), kSecond);

    size_t from = recorder_->Events().size();
    ASSERT_OK(session_->Stop());
    ASSERT_GE(recorder_->WaitFor(MESessionStopped, 5s, from), 0);
    EXPECT_EQ(0, Now()) << "a stopped clock reads 0";
    MFCLOCK_STATE state = MFCLOCK_STATE_INVALID;
    ASSERT_OK(clock_->GetState(0, &state));
    EXPECT_EQ(MFCLOCK_STATE_STOPPED, state);

    from = recorder_->Events().size();
    ASSERT_NO_FATAL_FAILURE(StartAndWait());
    int started = recorder_->WaitFor(MESessionStarted, 1s, from);
    ASSERT_GE(started, 0);
    EXPECT_EQ(0, recorder_->Events()[started].valueI8);
    EXPECT_LT(Now(), kSecond / 2) << "the start after a stop did not begin at 0";
}

TEST_F(SessionPlaybackTest, CloseWhilePlayingAnswersClosedWellWithinThePlayersWait) {
    ASSERT_NO_FATAL_FAILURE(LoadAndWaitReady("ball.mp4"));
    ASSERT_NO_FATAL_FAILURE(StartAndWait());
    auto asked = std::chrono::steady_clock::now();
    ASSERT_OK(session_->Close());
    // The wait is longer than the second allowed below, so a slow close is reported with the time
    // it took and not just as missing.
    int closed = recorder_->WaitFor(MESessionClosed, 5s);
    ASSERT_GE(closed, 0);
    // Measured to the time recorded with the event, so a late wake-up of the test's thread does
    // not count against the session.
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(recorder_->Events()[closed].when - asked);
    EXPECT_LT(took.count(), 1000) << "the player waits at most 1000 ms for MESessionClosed";
    EXPECT_EQ(0, Now()) << "a closed session has no position";
    ComPtr<IUnknown> service;
    // After a close the session acts as one without a topology: its stream volume service is not
    // found, and Start gets the same refusal as before any SetTopology.
    EXPECT_HR(MF_E_UNSUPPORTED_SERVICE, MFGetService(session_.Get(), MR_STREAM_VOLUME_SERVICE, IID_IMFAudioStreamVolume,
                                                     reinterpret_cast<void**>(service.GetAddressOf())));
    PROPVARIANT empty = StartValue();
    EXPECT_HR(MF_E_INVALIDREQUEST, session_->Start(&GUID_NULL, &empty));
}

TEST_F(SessionPlaybackTest, RequestsWithoutATopologyAreRefused) {
    PROPVARIANT empty = StartValue();
    EXPECT_HR(MF_E_INVALIDREQUEST, session_->Start(&GUID_NULL, &empty));
    EXPECT_HR(MF_E_INVALIDREQUEST, session_->Pause());
    EXPECT_HR(MF_E_INVALIDREQUEST, session_->Stop());
    EXPECT_HR(E_INVALIDARG, session_->SetTopology(MFSESSION_SETTOPOLOGY_IMMEDIATE, nullptr));
    PROPVARIANT text;
    PropVariantInit(&text);
    // A floating-point value is not a position Start takes. The topology is loaded first, so that
    // the refusal comes from the value's type and not from a missing topology.
    text.vt = VT_R8;
    ASSERT_NO_FATAL_FAILURE(LoadAndWaitReady("audio_only.m4a", RendererKind::Fake));
    EXPECT_HR(MF_E_UNSUPPORTED_TIME_FORMAT, session_->Start(&GUID_NULL, &text));
    // The refused Start must not have counted as a start, so Pause is still an invalid transition.
    EXPECT_HR(MF_E_INVALID_STATE_TRANSITION, session_->Pause()) << "pause before any start";
}

// A topology the session cannot build answers MESessionTopologySet with a failure and nothing
// more; the session can still be closed.
TEST_F(SessionPlaybackTest, UnbuildableTopologyFailsTopologySetAndNothingElse) {
    ComPtr<IMFTopology> empty;
    ASSERT_OK(MFCreateTopology(empty.GetAddressOf()));
    ASSERT_OK(session_->SetTopology(MFSESSION_SETTOPOLOGY_IMMEDIATE, empty.Get()));
    ASSERT_GE(recorder_->WaitFor(MESessionTopologySet), 0);
    ASSERT_OK(session_->Close());
    ASSERT_GE(recorder_->WaitFor(MESessionClosed), 0);
    std::vector<SeenEvent> seen = recorder_->Events();
    // The list is read after MESessionClosed, so a topology status or error sent in between would
    // show up as a third event.
    ASSERT_EQ(2u, seen.size()) << "only TopologySet and Closed";
    EXPECT_TRUE(FAILED(seen[0].status)) << HrText(seen[0].status);
    EXPECT_EQ(MediaEventType(MESessionClosed), seen[1].type);
}

TEST_F(SessionPlaybackTest, StreamingErrorBecomesMEErrorAndTheSessionStillCloses) {
    expectGstErrors_ = true;
    ASSERT_NO_FATAL_FAILURE(LoadAndWaitReady("audio_only.m4a", RendererKind::FailingFake));
    ASSERT_NO_FATAL_FAILURE(StartAndWait());
    // The failure comes after a good start, so it has no request to answer and must arrive as an
    // event of its own.
    int error = recorder_->WaitFor(MEError, 10s);
    ASSERT_GE(error, 0);
    EXPECT_TRUE(FAILED(recorder_->Events()[error].status));
    ASSERT_OK(session_->Close());
    EXPECT_GE(recorder_->WaitFor(MESessionClosed, 5s), 0);
}

// A file whose container reads but whose streams do not decode: the resolver describes it from
// the container, and the session's preroll ends in MEError, never in a ready topology.
TEST_F(SessionPlaybackTest, UndecodableStreamsResolveAndTheirPrerollEndsInMEError) {
    expectGstErrors_ = true;
    // Opened step by step, because LoadAndWaitReady would wait for the ready status that must not
    // come here.
    ASSERT_OK(OpenMedia(FixturePath("undecodable.mp4"), RendererKind::Fake, &media_));
    ASSERT_OK(session_->SetTopology(MFSESSION_SETTOPOLOGY_IMMEDIATE, media_.topology.Get()));
    int error = recorder_->WaitFor(MEError, 10s);
    ASSERT_GE(error, 0);
    std::vector<SeenEvent> seen = recorder_->Events();
    EXPECT_TRUE(FAILED(seen[error].status)) << HrText(seen[error].status);
    for (const SeenEvent& e : seen)
        EXPECT_FALSE(e.type == MESessionTopologyStatus && e.topologyStatus == MF_TOPOSTATUS_READY);
    ASSERT_OK(session_->Close());
    EXPECT_GE(recorder_->WaitFor(MESessionClosed, 5s), 0);
}

// Shutdown from inside the session's own callback (as Tarquen_Free may do while an event is
// handled) returns, and every reference of the callback is given back.
TEST_F(SessionPlaybackTest, ShutdownFromInsideACallback) {
    std::mutex mutex;
    std::condition_variable done;
    HRESULT shutdown = kNotYet;
    IMFMediaSession* session = session_.Get();
    recorder_->SetHook([&, session](const SeenEvent& e) {
        if (e.type != MESessionStarted) return;
        HRESULT hr = session->Shutdown();
        // Shutdown runs before the lock is taken; the mutex guards only the stored result the
        // test's thread is waiting for.
        std::lock_guard<std::mutex> lock(mutex);
        shutdown = hr;
        done.notify_all();
    });
    ASSERT_NO_FATAL_FAILURE(LoadAndWaitReady("ball.mp4"));
    PROPVARIANT empty = StartValue();
    ASSERT_OK(session_->Start(&GUID_NULL, &empty));
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(done.wait_for(lock, 10s, [&] { return shutdown != kNotYet; }));
    }
    EXPECT_OK(shutdown);
    // The hook refers to locals of this test, so it is removed before they go out of scope.
    recorder_->SetHook(nullptr);
    for (int i = 0; i < 500 && recorder_->RefCount() != 1; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(1, recorder_->RefCount());
    EXPECT_HR(MF_E_SHUTDOWN, session_->Pause());
    // Starts at -1 so that the 0 expected below must have been written by the clock.
    MFTIME time = -1;
    EXPECT_OK(clock_->GetTime(&time)) << "the clock outlives the session";
    EXPECT_EQ(0, time);
}

// Shutdown from the host while the callback is still busy with an event.
TEST_F(SessionPlaybackTest, ShutdownWhileACallbackRuns) {
    std::mutex mutex;
    std::condition_variable changed;
    // inside tells the test that the callback is busy; release lets the callback go on. Between
    // the two the test calls Shutdown, which fixes the order of events.
    bool inside = false, release = false;
    HRESULT fromCallback = S_OK;
    IMFMediaSession* session = session_.Get();
    recorder_->SetHook([&, session](const SeenEvent& e) {
        if (e.type != MESessionStarted) return;
        std::unique_lock<std::mutex> lock(mutex);
        inside = true;
        changed.notify_all();
        // Waiting gives up the mutex, so the test's thread can see inside and set release. The
        // time limit keeps the callback from being stuck for good if the test stops early.
        changed.wait_for(lock, 10s, [&] { return release; });
        fromCallback = session->Pause();
    });
    ASSERT_NO_FATAL_FAILURE(LoadAndWaitReady("ball.mp4"));
    PROPVARIANT empty = StartValue();
    ASSERT_OK(session_->Start(&GUID_NULL, &empty));
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return inside; }));
    }
    // Called before release is set, so a Shutdown that waited for the callback would be held up
    // until the callback's own 10 s ran out.
    ASSERT_OK(session_->Shutdown());
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    changed.notify_all();
    for (int i = 0; i < 500 && recorder_->RefCount() != 1; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(1, recorder_->RefCount());
    std::lock_guard<std::mutex> lock(mutex);
    // fromCallback began as S_OK, so this also fails if the callback never got as far as its
    // Pause.
    EXPECT_HR(MF_E_SHUTDOWN, fromCallback);
}

}  // namespace

namespace {

// A live device: no preroll, no seeking, rate 1 only; it starts, runs and closes.
TEST_F(SessionPlaybackTest, LiveCameraStartsRunsAndCloses) {
    // A null fixture name selects the live source in place of a file.
    ASSERT_NO_FATAL_FAILURE(LoadAndWaitReady(nullptr));
    DWORD caps = 0;
    ASSERT_OK(session_->GetSessionCapabilities(&caps));
    // Compared as a whole, so a seek or rate capability reported by mistake fails as well.
    EXPECT_EQ(MFSESSIONCAP_START | MFSESSIONCAP_PAUSE, caps);
    ComPtr<IMFRateSupport> support;
    ASSERT_OK(MFGetService(session_.Get(), MF_RATE_CONTROL_SERVICE, IID_IMFRateSupport,
                           reinterpret_cast<void**>(support.GetAddressOf())));
    float slowest = 0, fastest = 0;
    // Both ends of the range are asked for; each being 1 leaves no other forward rate. The zeros
    // they start from would fail if nothing were written.
    ASSERT_OK(support->GetSlowestRate(MFRATE_FORWARD, TRUE, &slowest));
    ASSERT_OK(support->GetFastestRate(MFRATE_FORWARD, TRUE, &fastest));
    EXPECT_FLOAT_EQ(1.0f, slowest);
    EXPECT_FLOAT_EQ(1.0f, fastest);
    ComPtr<IMFVideoDisplayControl> display;
    EXPECT_OK(MFGetService(session_.Get(), MR_VIDEO_RENDER_SERVICE, IID_IMFVideoDisplayControl,
                           reinterpret_cast<void**>(display.GetAddressOf())));

    ASSERT_NO_FATAL_FAILURE(StartAndWait());
    // With no preroll the device may take a while to deliver, so up to 3 s are allowed for half a
    // second on the clock.
    for (int i = 0; i < 300 && Now() < kSecond / 2; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_GE(Now(), kSecond / 2) << "a started camera's clock runs";
    ASSERT_OK(session_->Close());
    EXPECT_GE(recorder_->WaitFor(MESessionClosed, 2s), 0);
}

}  // namespace
