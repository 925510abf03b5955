// SPDX-License-Identifier: LGPL-2.1-or-later
// The states a case starts from, reached the same way in both builds through the host's exports.
#include "AttackCase.h"

namespace {

// Brings the player to a requested starting state through the exports alone, as a host would.
// EnterState runs Init and then the steps of that state, checked by assertions; PlayFixture and
// PlayCamera wait up to 30 s for playback. A failed assertion ends only the helper it is in, so a
// caller must test EnterState's result before going on.
constexpr std::chrono::seconds kStateBound{30};

// The first camera of a video enumeration, playing.
void PlayCamera(TAttackHost& h) {
    h.ProvideCaptureDevices(1, 0);
    // A skip raised in the call above returns only from there; without this check the camera steps
    // would still run.
    if (::testing::Test::IsSkipped()) return;
    ASSERT_EQ(h.t.GetEnumerateCaptureDevices(1, nullptr), -1);
    ASSERT_EQ(h.t.SetPlayMode(TARQUEN_PM_CAPTURE_DEVICE), -1);
    ASSERT_EQ(h.t.MediaLoad(h.video, nullptr, 0), -1);  // device number 0
    ASSERT_TRUE(TAttackHost::WaitForState(TARQUEN_ST_PLAYING, kStateBound)) << "state " << int(h.t.GetState());
}

void EnterPlayerState(TAttackHost& h, TAttackState state) {
    ASSERT_EQ(h.t.Init(h.owner, 0), -1);
    switch (state) {
        case TAttackState::FailedOpen:
            ASSERT_EQ(h.Load(h.TempDir() + "/missing.mp4"), -1);
            // Load returns -1 for the missing file too, so it is the state that shows the failed
            // open.
            ASSERT_EQ(h.t.GetState(), TARQUEN_ST_OPENING);
            break;
        // 3 s of audio and video: a case works on it well within that.
        case TAttackState::Playing: PlayFixture(h, "h264_aac.mp4"); break;
        case TAttackState::Paused:
            PlayFixture(h, "h264_aac.mp4");
            ASSERT_EQ(h.t.MediaState(TARQUEN_REQ_PAUSE), -1);
            ASSERT_EQ(h.t.GetState(), TARQUEN_ST_PAUSED);
            break;
        case TAttackState::Closed:
            PlayFixture(h, "h264_aac.mp4");
            ASSERT_EQ(h.t.MediaState(TARQUEN_REQ_CLOSE), -1);
            ASSERT_EQ(h.t.GetState(), TARQUEN_ST_CLOSED);
            break;
        case TAttackState::CapturePlaying: PlayCamera(h); break;
        case TAttackState::Freed: ASSERT_EQ(h.t.Free(), -1); break;
        // Empty needs nothing beyond Init; NoPlayer does not get here, as EnterState skips the
        // call for it.
        default: break;
    }
}

}  // namespace

const char* AttackStateName(TAttackState state) {
    switch (state) {
        case TAttackState::NoPlayer: return "NoPlayer";
        case TAttackState::Empty: return "Empty";
        case TAttackState::FailedOpen: return "FailedOpen";
        case TAttackState::Playing: return "Playing";
        case TAttackState::Paused: return "Paused";
        case TAttackState::Closed: return "Closed";
        case TAttackState::CapturePlaying: return "CapturePlaying";
        case TAttackState::Freed: return "Freed";
    }
    return "?";
}

void PlayFixture(TAttackHost& h, const std::string& fixture) {
    ASSERT_EQ(h.Load(TAttackHost::Fixture(fixture)), -1);
    ASSERT_TRUE(TAttackHost::WaitForState(TARQUEN_ST_PLAYING, kStateBound)) << "state " << int(h.t.GetState());
}

bool EnterState(TAttackHost& h, TAttackState state) {
    if (state != TAttackState::NoPlayer) EnterPlayerState(h, state);
    // These flags belong to the whole running test, so a fatal failure from before this call gives
    // false as well.
    return !::testing::Test::HasFatalFailure() && !::testing::Test::IsSkipped();
}

// Accepts 0 to 4 and 6 to 8; 5 and everything from 9 up are rejected.
bool IsStateCode(uint8_t state) { return state <= 4 || state == 6 || state == 7 || state == 8; }

std::string AttackCaseName(const ::testing::TestParamInfo<TAttackCase>& info) { return info.param.Name; }
