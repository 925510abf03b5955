// SPDX-License-Identifier: LGPL-2.1-or-later
// The session callback: the event step, the handlers and the services taken when the topology is
// ready.
#include "EngineFixture.h"

// Each row is one way for an event to fail before its handler runs. failAt names the fake call
// that answers E_HANDLE, status is what the event itself carries, and result is what Invoke must
// hand back for the two.
struct InvokeCase {
    const char* failAt;
    HRESULT status;  // of the event
    HRESULT result;
    // False where the failure comes at or before Session.BeginGetEvent, true where it comes after,
    // because the callback asks for the next event before it reads the status of this one.
    bool nextRequested;
};

class InvokeSteps : public Engine, public ::testing::WithParamInterface<InvokeCase> {};

// MESessionTopologySet would start playback if it were handled. The unmoved stOpening, the missing
// caption and the missing Start call together show that the handler did not run.
TEST_P(InvokeSteps, FailAtStepLeavesTheEventUnhandled) {
    const InvokeCase& c = GetParam();
    Init();
    ASSERT_EQ(Load(), -1);
    ClearLog();
    // Armed only after the load, since the first Session.BeginGetEvent has to succeed before this.
    // Without that request the session holds no callback, and Deliver would report a test failure
    // instead of calling Invoke.
    Script::Get().FailAt(c.failAt, E_HANDLE);
    EXPECT_HR(c.result, Session()->Deliver(MESessionTopologySet, c.status));
    EXPECT_EQ(Session()->EventRequested(), c.nextRequested);
    EXPECT_EQ(Tarquen_GetState(), stOpening);
    EXPECT_TRUE(CaptionsSeen().empty());
    EXPECT_FALSE(Called("Session.Start:current"));
}

// The first four rows follow the order of the calls inside Invoke. With Event.GetStatus failing,
// the next request is already made, so nextRequested is true although the result is E_HANDLE. In
// the last row no step is called "none", so only the event's own status fails, and Invoke returns
// that status unchanged.
INSTANTIATE_TEST_SUITE_P(Engine, InvokeSteps,
                         ::testing::Values(InvokeCase{"Session.EndGetEvent", S_OK, E_HANDLE, false},
                                           InvokeCase{"Event.GetType", S_OK, E_HANDLE, false},
                                           InvokeCase{"Session.BeginGetEvent", S_OK, E_HANDLE, false},
                                           InvokeCase{"Event.GetStatus", S_OK, E_HANDLE, true},
                                           InvokeCase{"none", MF_E_INVALIDMEDIATYPE, MF_E_INVALIDMEDIATYPE, true}));

TEST_F(Engine, TopologySetStartsPlaybackFromTheCurrentPosition) {
    Init();
    ASSERT_EQ(Load(), -1);
    // Drops the calls and captions of the load, so that the captions compared below come from this
    // event alone.
    ClearLog();
    EXPECT_HR(S_OK, Session()->Deliver(MESessionTopologySet));
    EXPECT_EQ(Tarquen_GetState(), stPlaying);
    EXPECT_EQ(CaptionsSeen(), Captions({"PLAYING..."}));
    ASSERT_EQ(Session()->Starts.size(), 1u);
    // An empty variant asks the session to start from its current position. A start at a given
    // time would carry a value here.
    EXPECT_EQ(Session()->Starts[0].vt, VT_EMPTY);
    EXPECT_TRUE(Session()->EventRequested());
}

TEST_F(Engine, EventsWithoutHandlingChangeNothing) {
    Init();
    LoadAndPlay();
    // The last entry is a bare number cast to the type, so the test also covers a value given
    // without an enumerator.
    for (MediaEventType type : std::vector<MediaEventType>{
             MESessionTopologiesCleared, MESessionPaused, MESessionStopped, MESessionRateChanged,
             MESessionScrubSampleComplete, MESessionNotifyPresentationTime, MENewPresentation, MEEndOfPresentation,
             MediaEventType(999)}) {
        SCOPED_TRACE(type);
        ClearLog();
        EXPECT_HR(S_OK, Session()->Deliver(type));
        EXPECT_EQ(Tarquen_GetState(), stPlaying);
        EXPECT_TRUE(CaptionsSeen().empty());
        // The whole log is compared, not single calls. This pins the order in which the next event
        // is requested before the status is read, and shows that no handler made a scripted call
        // of its own.
        EXPECT_EQ(Script::Get().Calls(), std::vector<std::string>({"Session.EndGetEvent", "Event.GetType",
                                                                   "Session.BeginGetEvent", "Event.GetStatus"}));
    }
}

TEST_F(Engine, CapabilitiesChangedRefreshesTheCapsOnlyWhenReadable) {
    Init();
    LoadAndPlay();
    // The lambda fills the attribute before the event reaches the callback, so the handler finds
    // it when it reads the capabilities.
    EXPECT_HR(S_OK, Session()->Deliver(MESessionCapabilitiesChanged, S_OK,
                                       [](FakeEvent& e) { e.Uint32s["MF_EVENT_SESSIONCAPS"] = 0x45; }));
    EXPECT_EQ(Probe().SessionCaps(), 0x45u);
    // This event carries no capabilities. The failed read must leave the 0x45 of the first event
    // in place and not replace it with zero.
    EXPECT_HR(S_OK, Session()->Deliver(MESessionCapabilitiesChanged));
    EXPECT_EQ(Probe().SessionCaps(), 0x45u);
}

TEST_F(Engine, TopologyStatusOtherThanReadyTakesNoService) {
    Init();
    ASSERT_EQ(Load(), -1);
    ClearLog();
    EXPECT_HR(S_OK, Session()->Deliver(MESessionTopologyStatus, S_OK, [](FakeEvent& e) {
        e.Uint32s["MF_EVENT_TOPOLOGY_STATUS"] = MF_TOPOSTATUS_STARTED_SOURCE;
    }));
    // Here the status attribute is not set at all. A status that cannot be read has to count as
    // not ready, just like the other status above.
    EXPECT_HR(S_OK, Session()->Deliver(MESessionTopologyStatus));
    EXPECT_EQ(Probe().AudioVolume(), nullptr);
    EXPECT_EQ(Probe().VideoDisplay(), nullptr);
    EXPECT_EQ(Probe().RateSupport(), nullptr);
}

TEST_F(Engine, TopologyReadyTakesTheServicesFitsTheVideoAndReadsTheRates) {
    Init();
    // The client area is set before the topology is ready, because the handler measures the window
    // at that moment. The same 640 and 360 must come back as the right and bottom of the video
    // position.
    Script::Get().Client = RECT{0, 0, 640, 360};
    ASSERT_EQ(Load(), -1);
    EXPECT_HR(S_OK, Session()->Deliver(MESessionTopologySet));
    EXPECT_HR(S_OK, Session()->DeliverTopologyReady());
    EXPECT_EQ(Probe().AudioVolume(), Session()->Volume.Get());
    EXPECT_EQ(Probe().VideoDisplay(), Session()->Display.Get());
    EXPECT_EQ(Probe().RateSupport(), Session()->RateSupport.Get());
    EXPECT_EQ(Probe().RateControl(), Session()->RateControl.Get());
    ASSERT_EQ(Session()->Display->Positions.size(), 1u);
    // True means that the player passed no source rectangle, so the whole frame is shown and no
    // part of it is cut out.
    EXPECT_TRUE(Session()->Display->WholeFrame[0]);
    EXPECT_EQ(Session()->Display->Positions[0].right, 640);
    EXPECT_EQ(Session()->Display->Positions[0].bottom, 360);
    EXPECT_EQ(Tarquen_GetMinPlayRate(), 0.25f);
    EXPECT_EQ(Tarquen_GetMaxPlayRate(), 8.0f);
    EXPECT_EQ(Probe().SessionCaps(), Session()->Caps);
}

TEST_F(Engine, AudioOnlyMediumHasVolumeButNoDisplay) {
    Init();
    World::Get().Streams = {{MFMediaType_Audio, true}};
    ASSERT_EQ(Load(), -1);
    // A FakeSession makes a display whatever the streams are. Taking it away makes the request for
    // the display service fail with MF_E_UNSUPPORTED_SERVICE.
    Session()->Display = nullptr;
    EXPECT_HR(S_OK, Session()->Deliver(MESessionTopologySet));
    // Cleared after the first event, so the check for GetClientRect covers only the topology-ready
    // handler: without a display there is nothing to fit into the window.
    ClearLog();
    EXPECT_HR(S_OK, Session()->DeliverTopologyReady());
    EXPECT_EQ(Probe().VideoDisplay(), nullptr);
    EXPECT_NE(Probe().AudioVolume(), nullptr);
    EXPECT_FALSE(Called("GetClientRect"));
}

// Gives the call that fails and what the player must hold afterwards: which of the four services
// it has, the two rates it reports and whether it has read the session's capabilities.
struct ReadyCase {
    const char* failAt;
    bool volume, display, rateSupport, rateControl;
    float slowest, fastest;
    // False means that the capabilities still have the value MFSESSIONCAP_START, which the player
    // has before it reads them from the session.
    bool capsRead;
};

class TopologyReadySteps : public Engine, public ::testing::WithParamInterface<ReadyCase> {};

TEST_P(TopologyReadySteps, FailAtStep) {
    const ReadyCase& c = GetParam();
    Init();
    ASSERT_EQ(Load(), -1);
    EXPECT_HR(S_OK, Session()->Deliver(MESessionTopologySet));
    Script::Get().FailAt(c.failAt, MF_E_UNSUPPORTED_SERVICE);
    EXPECT_HR(S_OK, Session()->DeliverTopologyReady()) << "the handler's result is not Invoke's";
    EXPECT_EQ(Probe().AudioVolume() != nullptr, c.volume);
    EXPECT_EQ(Probe().VideoDisplay() != nullptr, c.display);
    // The video is fitted only through a display the player really got, so a failed display
    // service must leave no position behind.
    EXPECT_EQ(Session()->Display->Positions.size(), c.display ? 1u : 0u);
    EXPECT_EQ(Probe().RateSupport() != nullptr, c.rateSupport);
    EXPECT_EQ(Probe().RateControl() != nullptr, c.rateControl);
    EXPECT_EQ(Tarquen_GetMinPlayRate(), c.slowest);
    EXPECT_EQ(Tarquen_GetMaxPlayRate(), c.fastest);
    EXPECT_EQ(Probe().SessionCaps(), c.capsRead ? Session()->Caps : MFSESSIONCAP_START);
}

// Volume and display are optional: when one of them fails, the later steps still run. From the
// rate support on, the first failure ends the sequence. If ratesupport fails, the rate control is
// not taken, both rates stay 0.0f and the capabilities are not read.
INSTANTIATE_TEST_SUITE_P(
    Engine, TopologyReadySteps,
    ::testing::Values(ReadyCase{"MFGetService:volume", false, true, true, true, 0.25f, 8.0f, true},
                      ReadyCase{"MFGetService:display", true, false, true, true, 0.25f, 8.0f, true},
                      ReadyCase{"MFGetService:ratesupport", true, true, false, false, 0.0f, 0.0f, false},
                      ReadyCase{"MFGetService:ratecontrol", true, true, true, false, 0.0f, 0.0f, false},
                      // The slowest rate reads as the variable's start, the fastest stays.
                      ReadyCase{"RateSupport.GetSlowestRate", true, true, true, true, 0.0f, 0.0f, false},
                      // The fastest rate takes what the variable still holds: the slowest.
                      ReadyCase{"RateSupport.GetFastestRate", true, true, true, true, 0.25f, 0.25f, false},
                      ReadyCase{"Session.GetSessionCapabilities", true, true, true, true, 0.25f, 8.0f, false}));

TEST_F(Engine, TopologyReadyAssertsTheSessionAndInvokeSwallowsIt) {
    Init();
    // Called directly and without a session, the handler throws. This shows the exception that
    // Invoke has to catch in the second half of the test.
    EXPECT_THROW(Probe().OnTopologyReady(), EInternalFailure);
    ASSERT_EQ(Load(), -1);
    FakeSession* session = Session();
    // The hook runs after the next event was requested and before the handler starts. The handler
    // therefore finds no session, although Invoke was entered with one.
    Script::Get().OnCall("Event.GetStatus", [this] { Probe().DropSession(); });
    EXPECT_HR(S_OK, session->DeliverTopologyReady());
    EXPECT_EQ(Probe().AudioVolume(), nullptr);
    EXPECT_TRUE(session->EventRequested());
    session->Shutdown();  // the session the test took away from the player
}

TEST_F(Engine, SessionStartedReadsTheLevelsOnlyForALoadedFile) {
    Init();
    ASSERT_EQ(Load(), -1);
    EXPECT_HR(S_OK, Session()->Deliver(MESessionTopologySet));
    EXPECT_HR(S_OK, Session()->DeliverTopologyReady());
    // Two different levels, so that a wrong order or a level copied twice would show.
    Session()->Volume->Levels = {0.5f, 0.75f};
    EXPECT_HR(S_OK, Session()->Deliver(MESessionStarted));
    EXPECT_EQ(Tarquen_GetSoundChannels(), 2u);
    EXPECT_EQ(Probe().ChannelVolumes(), TFloatArray({0.5f, 0.75f}));
    // The reset takes away the loaded file. The session is then built by hand, so the same event
    // arrives with a session but with no file.
    Probe().Reset();
    ASSERT_EQ(Probe().CreateSession(), S_OK);
    // Takes the volume service for the new session. The zero channels below are then due to the
    // missing file and not to a missing volume.
    ASSERT_EQ(Probe().OnTopologyReady(), S_OK);
    EXPECT_HR(S_OK, Session()->Deliver(MESessionStarted));
    EXPECT_EQ(Tarquen_GetSoundChannels(), 0u);
    EXPECT_TRUE(Probe().ChannelVolumes().empty());
}

TEST_F(Engine, SessionClosedWithAFailedStatusStillReleasesTheWaiter) {
    Init();
    LoadAndPlay();
    ClearLog();
    EXPECT_HR(MF_E_SHUTDOWN, Session()->Deliver(MESessionClosed, MF_E_SHUTDOWN));
    // The event is signalled even though the status failed and no handler ran. A thread that waits
    // for the session to close would otherwise get no sign of it.
    EXPECT_TRUE(ScriptedEventSignalled(Probe().CloseEvent()));
    // MESessionClosed is the session's last event, so the callback must not ask for another one.
    EXPECT_FALSE(Session()->EventRequested());
    EXPECT_EQ(Tarquen_GetState(), stPlaying) << "a failed event runs no handler";
    EXPECT_TRUE(CaptionsSeen().empty());
}

// A stream that does not decode: the session reports its error, and the medium ends as at its
// end, where a failed event of any other type changes nothing.
TEST_F(Engine, SessionErrorEndsTheMediumAsItsEndDoes) {
    Init();
    LoadAndPlay();
    FakeSession* session = Session();
    ClearLog();
    // The control case: the same failed status on an ordinary event is returned by Invoke but
    // neither closes the session nor moves the state.
    EXPECT_HR(MF_E_INVALIDMEDIATYPE, session->Deliver(MESessionStarted, MF_E_INVALIDMEDIATYPE));
    EXPECT_FALSE(Called("Session.Close"));
    EXPECT_EQ(Tarquen_GetState(), stPlaying);
    // The next event is requested before the error is handled, so a request is pending when the
    // player calls Close. The fake answers it with MESessionClosed inside that call, and both
    // events are done when Deliver returns.
    EXPECT_HR(MF_E_INVALIDMEDIATYPE, session->Deliver(MEError, MF_E_INVALIDMEDIATYPE));
    EXPECT_TRUE(Called("Session.Close"));
    EXPECT_FALSE(session->EventRequested()) << "the session's close was its last event";
    EXPECT_EQ(Tarquen_GetState(), stEmpty);
    EXPECT_EQ(CaptionsSeen(), Captions({"EMPTY..."}));
    EXPECT_EQ(Probe().Session(), session) << "the closed session is held until the next reset";
}
