// SPDX-License-Identifier: LGPL-2.1-or-later
// Playback rate: the support tests, the commit and the pause of the first change.
#include "EngineFixture.h"

#include <cmath>

// One requested rate with the (thin, rate) pairs expected in IsRateSupported and in SetRate, each
// in call order. An empty list means that the call must not be made at all.
struct RateCase {
    float rate;
    std::vector<std::pair<BOOL, float>> asked;
    std::vector<std::pair<BOOL, float>> set;
};

class RateRequests : public Engine, public ::testing::WithParamInterface<RateCase> {};

// The entry point answers -1 in each case, also when no rate is accepted, so the outcome is read
// from the fakes' records and the stored rate. With nothing committed the current rate stays 0.
TEST_P(RateRequests, AskWithoutThenWithThinning) {
    const RateCase& c = GetParam();
    Init();
    LoadAndPlay();
    Probe().SetState(stPaused);  // no first-change pause in the way
    EXPECT_EQ(Tarquen_SetRate(c.rate), -1);
    EXPECT_EQ(Session()->RateSupport->Asked, c.asked);
    EXPECT_EQ(Session()->RateControl->Set, c.set);
    EXPECT_EQ(Probe().CurrentRate(), c.set.empty() ? 0.0f : c.set.back().second);
    EXPECT_EQ(Probe().RequestedRate(), 0.0f) << "written by the reset alone";
    EXPECT_FALSE(Called("Session.Pause"));
}

// The fake needs thinning above 4 and supports nothing from 16 on. So 2 passes at the first
// question, 6 is refused plain and then set thinned (-1), and 20 is refused twice and never set.
// The sign is dropped: -2 is asked and set as 2. Zero of either sign and NaN end before the first
// question.
INSTANTIATE_TEST_SUITE_P(Engine, RateRequests,
                         ::testing::Values(RateCase{2.0f, {{0, 2.0f}}, {{0, 2.0f}}},
                                           RateCase{-2.0f, {{0, 2.0f}}, {{0, 2.0f}}},
                                           RateCase{6.0f, {{0, 6.0f}, {-1, 6.0f}}, {{-1, 6.0f}}},
                                           RateCase{20.0f, {{0, 20.0f}, {-1, 20.0f}}, {}}, RateCase{0.0f, {}, {}},
                                           RateCase{-0.0f, {}, {}}, RateCase{std::nanf(""), {}, {}}));

TEST_F(Engine, FirstRateChangeWhilePlayingIsMadePausedAndPlaysOn) {
    Init();
    LoadAndPlay();
    ClearLog();
    EXPECT_EQ(Tarquen_SetRate(1.5f), -1);
    // The clock is read before the pause, so a clock failure can still leave playback untouched.
    // The rate is set between Pause and Start, and the start resumes from the current position.
    EXPECT_EQ(Script::Get().Calls(),
              std::vector<std::string>({"RateSupport.IsRateSupported", "Session.GetClock", "Clock.GetCorrelatedTime",
                                        "Session.Pause", "RateControl.SetRate", "Session.Start:current"}));
    EXPECT_EQ(Tarquen_GetState(), stPlaying);
    EXPECT_TRUE(CaptionsSeen().empty());
    EXPECT_EQ(Probe().CurrentRate(), 1.5f);
    ClearLog();
    EXPECT_EQ(Tarquen_SetRate(1.5f), -1) << "the same rate again goes on";
    EXPECT_EQ(Tarquen_SetRate(0.5f), -1);
    EXPECT_FALSE(Called("Session.Pause"));
    // One commit from the first change plus two from here: an equal rate is sent again, not
    // skipped.
    EXPECT_EQ(Session()->RateControl->Set.size(), 3u);
    EXPECT_FALSE(Called("Session.Start:current"));
    EXPECT_EQ(Probe().CurrentRate(), 0.5f);
}

// Without a ready topology not even the support question is asked, yet the answer is still -1.
TEST_F(Engine, RateChangeBeforeTheTopologyIsReadyDoesNothing) {
    Init();
    ASSERT_EQ(Load(), -1);
    ClearLog();
    EXPECT_EQ(Tarquen_SetRate(2.0f), -1);
    EXPECT_TRUE(Script::Get().Calls().empty());
    EXPECT_EQ(Probe().CurrentRate(), 0.0f);
}

// The rate services go with the session they came from. After a reload, before the new topology
// is ready, a rate change reaches neither session: not while the new one opens, nor once its
// topology is set and it plays (the first change would pause it).
class RateAfterReload : public Engine, public ::testing::WithParamInterface<bool> {};

TEST_P(RateAfterReload, ReachesNeitherSessionBeforeTheNewTopologyIsReady) {
    const bool topologySet = GetParam();
    Init();
    LoadAndPlay();
    // World holds a reference to every session made, so this plain pointer stays usable after the
    // reload.
    FakeSession* first = Session();
    ASSERT_EQ(Load(), -1);
    ASSERT_NE(Session(), first);
    if (topologySet) {
        EXPECT_HR(S_OK, Session()->Deliver(MESessionTopologySet));
    }
    // The first session is closed on the retirement's thread; its calls are not the rate's.
    ASSERT_TRUE(DrainRetirement());
    ClearLog();
    EXPECT_EQ(Tarquen_SetRate(2.0f), -1);
    EXPECT_EQ(Script::Get().Calls(), std::vector<std::string>());
    EXPECT_TRUE(first->RateSupport->Asked.empty());
    EXPECT_TRUE(first->RateControl->Set.empty());
    EXPECT_EQ(Probe().CurrentRate(), 0.0f);
    // The new session's own services take the change once its topology is ready.
    EXPECT_HR(S_OK, Session()->DeliverTopologyReady());
    EXPECT_EQ(Tarquen_SetRate(2.0f), -1);
    EXPECT_EQ(Session()->RateControl->Set, (std::vector<std::pair<BOOL, float>>{{0, 2.0f}}));
    EXPECT_TRUE(first->RateControl->Set.empty());
}

INSTANTIATE_TEST_SUITE_P(Engine, RateAfterReload, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "TopologySet" : "Opening";
                         });

TEST_F(Engine, RateSupportWithoutRateControlCommitsNothing) {
    Init();
    LoadAndPlay();
    Probe().DropRateControl();
    ClearLog();
    EXPECT_EQ(Tarquen_SetRate(2.0f), -1);
    // The missing control must be noticed before the pause; otherwise playback would be
    // interrupted for a rate that cannot be set.
    EXPECT_FALSE(Called("Session.Pause"));
    EXPECT_EQ(Probe().CurrentRate(), 0.0f);
    EXPECT_TRUE(Session()->RateControl->Set.empty());
}

// The step to fail and the system time that the fake clock holds. "none" matches no step, so in
// that case the zero time alone must stop the change.
struct CommitCase {
    const char* failAt;
    MFTIME systemTime;
};

class CommitAssertion : public Engine, public ::testing::WithParamInterface<CommitCase> {};

TEST_P(CommitAssertion, EndsTheExportBeforeThePauseAndTheRate) {
    Init();
    LoadAndPlay();
    Script::Get().FailAt(GetParam().failAt);
    Session()->Clock->SystemTime = GetParam().systemTime;
    // Only the log may be emptied here: the failure scripted above has to survive until the rate
    // call.
    ClearLog();
    EXPECT_EQ(Tarquen_SetRate(2.0f), 0);
    EXPECT_FALSE(Called("Session.Pause"));
    EXPECT_TRUE(Session()->RateControl->Set.empty());
    EXPECT_EQ(Probe().CurrentRate(), 0.0f);
    EXPECT_EQ(Tarquen_GetState(), stPlaying);
}

INSTANTIATE_TEST_SUITE_P(Engine, CommitAssertion,
                         ::testing::Values(CommitCase{"Session.GetClock", 12345},
                                           CommitCase{"Clock.GetCorrelatedTime", 12345}, CommitCase{"none", 0}));

// CommitRate is called directly so that its HRESULT can be seen. The current rate is therefore the
// last one committed, even if the platform refused it.
TEST_F(Engine, FailedSetRateStillStoresTheRate) {
    Init();
    LoadAndPlay();
    Script::Get().FailAt("RateControl.SetRate", MF_E_UNSUPPORTED_RATE);
    EXPECT_HR(MF_E_UNSUPPORTED_RATE, Probe().CommitRate(FALSE, 3.0f));
    EXPECT_EQ(Probe().CurrentRate(), 3.0f);
}

// The fake holds 8 as fastest and -0.25 as slowest; the minimum is reported as a positive 0.25.
// After either state request both ends read 0.
TEST_F(Engine, RateRangeIsReportedOnlyWhilePlaying) {
    Init();
    LoadAndPlay();
    EXPECT_EQ(Tarquen_GetMaxPlayRate(), 8.0f);
    EXPECT_EQ(Tarquen_GetMinPlayRate(), 0.25f);
    for (int32_t request : {3, 1}) {
        EXPECT_EQ(Tarquen_MediaState(request), -1);
        EXPECT_EQ(Tarquen_GetMaxPlayRate(), 0.0f);
        EXPECT_EQ(Tarquen_GetMinPlayRate(), 0.0f);
    }
}
