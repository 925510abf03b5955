// SPDX-License-Identifier: LGPL-2.1-or-later
// The player's life: construction, COM identity, reset, close, create and shut down of the session.
#include "EngineFixture.h"

#include <thread>

// Drives the player's exports, and its inner methods through Probe(), against a scripted Media
// Foundation. Script makes a named call fail or hooks into it and logs the calls, while World sets
// up the medium and counts framework starts and shutdowns. The usual order is Init, LoadAndPlay,
// ClearLog, the step under test, then the checks. Clearing comes after the loading so that the log
// and the captions hold just what that step caused. Failures are scripted before the call that is
// to meet them.
TEST_F(Engine, NewPlayerIsEmptyInFileModeWithItsCaption) {
    Init();
    EXPECT_EQ(Tarquen_GetState(), stEmpty);
    EXPECT_EQ(CaptionsSeen(), Captions({"EMPTY..."}));
    EXPECT_EQ(Probe().PlayMode(), pmFile);
    EXPECT_EQ(Probe().RefCount(), 1);
    EXPECT_NE(Probe().CloseEvent(), nullptr);
    EXPECT_EQ(World::Get().Startups, 1);
}

TEST_F(Engine, FailedStartupCreatesNoPlayer) {
    // Startup runs inside the export, so the failure has to be in place before it. The export then
    // answers 0 and leaves the player pointer null, which the state export reports as stNoPlayer.
    Script::Get().FailAt("MFStartup", E_OUTOFMEMORY);
    EXPECT_EQ(Tarquen_Init(reinterpret_cast<TARQUEN_HWND>(kOwner), 0), 0);
    EXPECT_EQ(MfPlayer, nullptr);
    EXPECT_EQ(Tarquen_GetState(), stNoPlayer);
}

TEST_F(Engine, PlayerWithoutCloseEventStillWorksAndClosesWithoutWaitingOnIt) {
    // Must be set before Init, because the player makes its close event while it is being
    // constructed.
    Script::Get().CreateEventFails = true;
    Init();
    EXPECT_EQ(Probe().CloseEvent(), nullptr);
    LoadAndPlay();
    // The session will not report its close by itself. With no event handle there is nothing to
    // wait on either, and the close must still run through to stClosed.
    Session()->CloseAnswers = false;
    EXPECT_HR(S_OK, Probe().CloseSession());
    EXPECT_EQ(Tarquen_GetState(), stClosed);
}

TEST_F(Engine, QueryInterfaceAnswersOnlyUnknownAndCallback) {
    Init();
    // Starts out non-null so that the check below proves the refused query cleared it, as COM
    // demands of a failing QueryInterface.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_HR(E_NOINTERFACE, Player().QueryInterface(IID_IMFMediaSession, &out));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(Probe().RefCount(), 1);
    for (const GUID* iid : {&IID_IUnknown, &IID_IMFAsyncCallback}) {
        EXPECT_HR(S_OK, Player().QueryInterface(*iid, &out));
        // Both interface ids must give the very same pointer; COM compares IUnknown pointers to
        // decide whether two interfaces belong to one object.
        EXPECT_EQ(out, static_cast<IMFAsyncCallback*>(MfPlayer));
        EXPECT_EQ(Probe().RefCount(), 2);
        // Release returns the count that is left, so 1 shows that the query had added exactly one
        // reference.
        EXPECT_EQ(Player().Release(), 1u);
    }
    EXPECT_EQ(Player().AddRef(), 2u);
    EXPECT_EQ(Player().Release(), 1u);
    // Arbitrary non-zero values: if they survive, GetParameters wrote nothing. Media Foundation
    // takes E_NOTIMPL as a wish for the default behaviour.
    DWORD flags = 7, queue = 9;
    EXPECT_HR(E_NOTIMPL, Player().GetParameters(&flags, &queue));
    EXPECT_EQ(flags, 7u);
    EXPECT_EQ(queue, 9u);
}

TEST_F(Engine, PendingEventRequestHoldsTheOnlyOtherReference) {
    Init();
    ASSERT_EQ(Load(), -1);
    EXPECT_TRUE(Session()->EventRequested());
    // One reference belongs to the library, the other to the session's pending event request,
    // which holds the player as its callback.
    EXPECT_EQ(Probe().RefCount(), 2);
    EXPECT_HR(S_OK, Session()->Deliver(MESessionTopologySet));
    EXPECT_EQ(Probe().RefCount(), 2) << "Invoke asks for the next event before the last is let go";
    // Free: the library's reference goes, the shut-down session drops its request.
    TMfPlayer* player = MfPlayer;
    // Keeps the object alive past Tarquen_Free so that its count can still be read. Without it the
    // probe would look into a deleted player.
    player->AddRef();
    EXPECT_EQ(Tarquen_Free(), -1);
    EXPECT_EQ(TMfPlayerProbe(player).RefCount(), 1);
    EXPECT_EQ(player->Release(), 0u);
}

TEST_F(Engine, ResetWhilePlayingStopsThenEmptiesAndKeepsWhatItLeaves) {
    Init();
    LoadAndPlay();
    // Clock and capabilities are noted before the reset, because the test compares them afterwards
    // with what the player still holds.
    IMFPresentationClock* clock = Probe().Clock();
    UINT32 caps = Probe().SessionCaps();
    ASSERT_NE(clock, nullptr);
    ASSERT_EQ(Tarquen_GetSoundChannels(), 2u);
    ClearLog();
    Probe().Reset();
    EXPECT_EQ(CaptionsSeen(), Captions({"STOPPED...", "EMPTY..."}));
    EXPECT_EQ(Tarquen_GetState(), stEmpty);
    EXPECT_TRUE(Called("Session.Stop"));
    EXPECT_EQ(Probe().Session(), nullptr);
    EXPECT_EQ(Probe().Source(), nullptr);
    EXPECT_EQ(Probe().Clock(), clock);
    EXPECT_EQ(Probe().VideoWindow(), kVideo);
    EXPECT_EQ(Probe().SessionCaps(), caps);
    EXPECT_EQ(Probe().PlayMode(), pmFile);
    EXPECT_EQ(Tarquen_GetSoundChannels(), 0u);
    EXPECT_TRUE(Probe().ChannelVolumes().empty());
    EXPECT_FALSE(Probe().MediaLoaded());
    EXPECT_EQ(Tarquen_GetLength(), 0u);
    // The services stay until the next topology is ready, but the rate services go with the session.
    EXPECT_NE(Probe().VideoDisplay(), nullptr);
    EXPECT_NE(Probe().AudioVolume(), nullptr);
    EXPECT_EQ(Probe().RateSupport(), nullptr);
    EXPECT_EQ(Probe().RateControl(), nullptr);
}

// What a reset lets go of is closed and shut down, off the host's thread, and its events, its
// close among them, no longer reach the player.
TEST_F(Engine, ResetClosesAndShutsDownWhatItLetsGoOf) {
    Init();
    LoadAndPlay();
    // Taken before the reset, after which the player has no session pointer, while events must
    // still be delivered to this one.
    FakeSession* first = Session();
    // Without an answer of its own the session stays between Close and Shutdown until the test
    // reports the close, which makes the order of the two visible.
    first->CloseAnswers = false;
    ClearLog();
    Probe().Reset();
    // Polled, because Close may come after Reset has returned.
    EXPECT_TRUE(WaitUntil([&] { return Called("Session.Close"); })) << "the let-go session is asked to close";
    EXPECT_FALSE(Called("Session.Shutdown")) << "before its close is reported";
    EXPECT_HR(S_OK, first->Deliver(MESessionTopologySet));
    // This report lets the retirement go on to the shutdown, so the drain has to come after it;
    // before it, the drain would have nothing to complete.
    EXPECT_HR(S_OK, first->Deliver(MESessionClosed));
    ASSERT_TRUE(DrainRetirement());
    EXPECT_TRUE(Called("Source.Shutdown"));
    EXPECT_TRUE(Called("Session.Shutdown"));
    EXPECT_FALSE(first->EventRequested());
    EXPECT_EQ(Tarquen_GetState(), stEmpty);
    EXPECT_EQ(CaptionsSeen(), Captions({"STOPPED...", "EMPTY..."})) << "the retired session writes nothing";
}

// Loads one after the other: each session the next load lets go of is shut down (the fixture's
// end checks that no session outlives the player).
TEST_F(Engine, EveryLoadShutsThePreviousSessionDown) {
    Init();
    for (int load = 0; load < 5; ++load) LoadAndPlay();
    ASSERT_TRUE(DrainRetirement());
    // Stops one short, since the last session is still the player's own: with five sessions, 0 to
    // 3 are checked. Adding to i instead of subtracting from size() keeps the unsigned bound from
    // wrapping on an empty list.
    for (size_t i = 0; i + 1 < World::Get().Sessions.size(); ++i)
        EXPECT_FALSE(World::Get().Sessions[i]->EventRequested()) << "session " << i;
}

// A request of a session that is neither the player's nor retired delivers into nothing.
TEST_F(Engine, AnEventOfAnotherSessionIsNobodys) {
    Init();
    ASSERT_EQ(Load(), -1);
    // The result carries the player itself in place of a session, so Invoke finds no match and
    // leaves the live session's request unended.
    ComPtr<FakeAsyncResult> foreign = Make<FakeAsyncResult>(static_cast<IUnknown*>(MfPlayer), nullptr);
    EXPECT_HR(E_POINTER, Player().Invoke(foreign.Get()));
    EXPECT_FALSE(Called("Session.EndGetEvent"));
}

TEST_F(Engine, CloseSessionWithoutSessionMakesNoCallAndStillReleasesTheDisplay) {
    Init();
    LoadAndPlay();
    // A reset drops the session but keeps the video display, which is just the starting point this
    // test needs.
    Probe().Reset();
    ASSERT_NE(Probe().VideoDisplay(), nullptr);
    // Waits until the let-go session is finished, or its late Close and Shutdown calls could land
    // in the log after it is cleared.
    ASSERT_TRUE(DrainRetirement());
    ClearLog();
    EXPECT_HR(S_OK, Probe().CloseSession());
    EXPECT_EQ(Probe().VideoDisplay(), nullptr);
    EXPECT_EQ(Tarquen_GetState(), stClosed);
    EXPECT_EQ(CaptionsSeen(), Captions({"CLOSEED..."}));
    EXPECT_TRUE(Script::Get().Waits.empty());
    EXPECT_TRUE(Script::Get().Calls().empty());
}

// One row of the close table: the call that fails, and what CloseSession returns and leaves. A
// failure in ClearTopologies or Close ends the teardown early with everything kept, whereas a
// failing Shutdown is passed over and the close still succeeds.
struct CloseCase {
    const char* failAt;
    HRESULT result;
    TPlayerState state;
    bool keepsSession;
    Captions captions;
};

class CloseSessionSteps : public Engine, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseSessionSteps, FailAtStep) {
    const CloseCase& c = GetParam();
    Init();
    LoadAndPlay();
    ClearLog();
    Script::Get().FailAt(c.failAt, E_ACCESSDENIED);
    EXPECT_HR(c.result, Probe().CloseSession());
    EXPECT_EQ(Tarquen_GetState(), c.state);
    // The first EMPTY... is written by CloseSession itself, even if the session never answers. The
    // second comes with MESessionClosed, so rows that fail before the close is reported show one.
    EXPECT_EQ(CaptionsSeen(), c.captions);
    EXPECT_EQ(Probe().Session() != nullptr, c.keepsSession);
    EXPECT_EQ(Probe().Source() != nullptr, c.keepsSession);
    // A call that is scripted to fail is logged all the same. In the Source.Shutdown row both
    // shutdowns are therefore expected: the source's failure must not keep the session from its
    // own.
    EXPECT_EQ(Called("Source.Shutdown"), !c.keepsSession);
    EXPECT_EQ(Called("Session.Shutdown"), !c.keepsSession);
    // Holds for every row: the display is released even when the close fails at its first step.
    EXPECT_EQ(Probe().VideoDisplay(), nullptr);
    // The rate services go with the session, and stay while it stays.
    EXPECT_EQ(Probe().RateSupport() != nullptr, c.keepsSession);
    EXPECT_EQ(Probe().RateControl() != nullptr, c.keepsSession);
}

// The session answers Close with MESessionClosed at once: its EMPTY... comes before CLOSEED....
INSTANTIATE_TEST_SUITE_P(
    Engine, CloseSessionSteps,
    ::testing::Values(CloseCase{"Session.ClearTopologies", E_ACCESSDENIED, stEmpty, true, {"EMPTY..."}},
                      CloseCase{"Session.Close", E_ACCESSDENIED, stEmpty, true, {"EMPTY..."}},
                      CloseCase{"Source.Shutdown", S_OK, stClosed, false, {"EMPTY...", "EMPTY...", "CLOSEED..."}},
                      CloseCase{"Session.Shutdown", S_OK, stClosed, false, {"EMPTY...", "EMPTY...", "CLOSEED..."}},
                      CloseCase{"none", S_OK, stClosed, false, {"EMPTY...", "EMPTY...", "CLOSEED..."}}));

TEST_F(Engine, CloseWaitsForTheClosedEventAtMostOneSecond) {
    Init();
    LoadAndPlay();
    Session()->CloseAnswers = false;
    ClearLog();
    EXPECT_HR(S_OK, Probe().CloseSession());
    ASSERT_FALSE(Script::Get().Waits.empty());
    // In milliseconds. Running out of time is no error: CloseSession still returns S_OK and ends
    // in stClosed.
    EXPECT_EQ(Script::Get().Waits.front(), 1000u);
    EXPECT_EQ(Tarquen_GetState(), stClosed);
    EXPECT_EQ(CaptionsSeen(), Captions({"EMPTY...", "CLOSEED..."}));
}

TEST_F(Engine, EndOfMediumLeavesTheCloseEventSignalledForTheNextClose) {
    Init();
    LoadAndPlay();
    FakeSession* session = Session();
    session->CloseAnswers = false;
    // The end of the medium makes the player call Close from its event handling. The test then
    // reports the close by hand.
    EXPECT_HR(S_OK, session->Deliver(MESessionEnded));
    EXPECT_TRUE(Called("Session.Close"));
    EXPECT_HR(S_OK, session->Deliver(MESessionClosed));
    EXPECT_FALSE(session->EventRequested());
    EXPECT_EQ(Tarquen_GetState(), stEmpty);
    // Nobody waited for this close, so the signal is still up.
    EXPECT_TRUE(ScriptedEventSignalled(Probe().CloseEvent()));
    EXPECT_EQ(Probe().Session(), session) << "the closed session is held until the next reset";
    // The player survives the end: exports keep working.
    EXPECT_EQ(Tarquen_MediaState(2), -1);
    EXPECT_EQ(Tarquen_GetState(), stEmpty);
}

TEST_F(Engine, CreateSessionAssertsTheClosedState) {
    Init();
    LoadAndPlay();
    Probe().Reset();
    // The event thread writing a state between the close and the check.
    Script::Get().OnCall("Caption:CLOSEED...", [this] { Probe().SetState(stPaused); });
    ClearLog();
    EXPECT_EQ(Load(), 0) << "the assertion ends the export with its failure value";
    // The hook runs while the caption is written, so the state is already stPaused when it is
    // checked, and the load stops before it asks for a new session.
    EXPECT_FALSE(Called("MFCreateMediaSession"));
    EXPECT_EQ(CaptionsSeen(), Captions({"EMPTY...", "CLOSEED..."}));
}

// One row per failing call. When MFCreateMediaSession fails, the state stays stClosed from the
// close that came first. When BeginGetEvent fails, the session exists and stReady is already set,
// and neither is taken back.
struct CreateCase {
    const char* failAt;
    TPlayerState state;
    bool hasSession;
};

class CreateSessionSteps : public Engine, public ::testing::WithParamInterface<CreateCase> {};

TEST_P(CreateSessionSteps, FailAtStep) {
    const CreateCase& c = GetParam();
    Init();
    ClearLog();
    Script::Get().FailAt(c.failAt, E_OUTOFMEMORY);
    EXPECT_HR(E_OUTOFMEMORY, Probe().CreateSession());
    EXPECT_EQ(Tarquen_GetState(), c.state);
    EXPECT_EQ(Probe().Session() != nullptr, c.hasSession);
}

INSTANTIATE_TEST_SUITE_P(Engine, CreateSessionSteps,
                         ::testing::Values(CreateCase{"MFCreateMediaSession", stClosed, false},
                                           CreateCase{"Session.BeginGetEvent", stReady, true}));

TEST_F(Engine, ShutdownClosesShutsDownAndDropsTheCloseEventOnce) {
    Init();
    LoadAndPlay();
    // The player forgets the handle at shutdown, so it is kept here to ask afterwards whether it
    // was really closed.
    HANDLE event = Probe().CloseEvent();
    ClearLog();
    EXPECT_EQ(Tarquen_MediaState(7), -1);
    EXPECT_EQ(Tarquen_GetState(), stClosed);
    EXPECT_EQ(CaptionsSeen().back(), "CLOSEED...");
    EXPECT_EQ(Probe().CloseEvent(), nullptr);
    EXPECT_FALSE(ScriptedEventAlive(event));
    EXPECT_EQ(World::Get().Shutdowns, 1);
    ClearLog();
    // A second request finds no session, no event and no start left to undo, yet answers -1 like
    // the first.
    EXPECT_EQ(Tarquen_MediaState(7), -1);
    EXPECT_EQ(World::Get().Shutdowns, 1) << "one shutdown per start: a host's own start stays";
    EXPECT_FALSE(Called("Session.Close"));
    EXPECT_FALSE(Called("CloseHandle"));
}

// One shutdown of the framework for the one start of the player, however it ends: a host that
// started the framework itself keeps its own start.
TEST_F(Engine, TheFrameworkIsShutDownOncePerStart) {
    // With 0 requests Tarquen_Free has to shut the framework down; with 1 or 2 the first request
    // has done so and Tarquen_Free must not repeat it.
    for (int closeRequests : {0, 1, 2}) {
        // The counters would otherwise add up over the passes, and the second would see two
        // startups.
        World::Get().Reset();
        Init();
        LoadAndPlay();
        for (int i = 0; i < closeRequests; ++i) EXPECT_EQ(Tarquen_MediaState(7), -1);
        EXPECT_EQ(Tarquen_Free(), -1);
        EXPECT_EQ(World::Get().Startups, 1);
        EXPECT_EQ(World::Get().Shutdowns, 1) << "after " << closeRequests << " close requests";
    }
}

TEST_F(Engine, FreeShutsTheSessionDownAndMatchesTheStartup) {
    Init();
    LoadAndPlay();
    ClearLog();
    EXPECT_EQ(Tarquen_Free(), -1);
    EXPECT_EQ(MfPlayer, nullptr);
    EXPECT_TRUE(Called("Session.Close"));
    EXPECT_TRUE(Called("Session.Shutdown"));
    EXPECT_TRUE(Called("Source.Shutdown"));
    EXPECT_EQ(World::Get().Shutdowns, 1);
}

// After a close request the player has no close event: a later session's close is not waited
// for, and it is shut down once it reports its close, never on the host's thread before that.
TEST_F(Engine, FreeAfterACloseRequestAndAFailedLoadShutsTheSessionDownAfterItsClose) {
    Init();
    LoadAndPlay();
    EXPECT_EQ(Tarquen_MediaState(7), -1);
    Script::Get().FailAt("Resolver.CreateObjectFromURL", static_cast<HRESULT>(0x80070002u));
    // A medium that cannot be opened does not fail the export. The session is created before the
    // resolver runs, so one is left behind for Tarquen_Free to deal with.
    ASSERT_EQ(Load(), -1);
    FakeSession* failed = Session();
    failed->CloseAnswers = false;
    ClearLog();
    // Tarquen_Free keeps this thread busy, so a helper, started beforehand, has to report the
    // close. It looks for a premature Shutdown first, since after the report one is due.
    std::thread closer([&] {
        EXPECT_TRUE(WaitUntil([&] { return Called("Session.Close"); }));
        EXPECT_FALSE(Called("Session.Shutdown"));
        failed->Deliver(MESessionClosed);
    });
    EXPECT_EQ(Tarquen_Free(), -1);
    // Joined before the last check and before the locals the helper refers to go out of scope.
    closer.join();
    EXPECT_TRUE(Called("Session.Shutdown"));
}
