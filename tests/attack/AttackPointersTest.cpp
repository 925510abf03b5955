// SPDX-License-Identifier: LGPL-2.1-or-later
// Null addresses handed to every export that takes one, in every state of the player: each call
// returns what its export returns, writes nothing through the null address and leaves a player
// that still answers. Found by Tarquen_GetMediaInfo(NULL) after a load (a write at address 8).
#include "AttackCase.h"

#include "include/tarquen.h"

namespace {

struct TPointerCall {
    const char* Name;
    void (*Call)(TAttackHost& h);
};

const TPointerCall kPointerCalls[] = {
    {"GetMediaInfo", [](TAttackHost& h) { EXPECT_EQ(h.t.GetMediaInfo(nullptr), -1); }},
    {"GetTimeOfPosition", [](TAttackHost& h) { h.t.GetTime(nullptr, 0); }},
    {"GetTimeOfDuration", [](TAttackHost& h) { h.t.GetTime(nullptr, 1); }},
    {"GetCurrentFrame",
     [](TAttackHost& h) {
         // Without a name nothing can be written: true when there was nothing to write, else false.
         const int32_t saved = h.t.GetCurrentFrame(nullptr);
         EXPECT_TRUE(saved == -1 || saved == 0) << saved;
     }},
    {"MediaLoadOfFile",
     [](TAttackHost& h) {
         EXPECT_EQ(h.t.SetPlayMode(TARQUEN_PM_FILE), -1);
         EXPECT_EQ(h.t.MediaLoad(h.video, nullptr, 0), -1);
         const uint8_t state = h.t.GetState();
         // A failed open, or no player at all.
         EXPECT_TRUE(state == TARQUEN_ST_OPENING || state == TARQUEN_ST_NO_PLAYER) << int(state);
     }},
    {"EnumerateVideoDevicesWithoutCallback",
     [](TAttackHost& h) { EXPECT_EQ(h.t.GetEnumerateCaptureDevices(1, nullptr), -1); }},
    {"EnumerateAudioDevicesWithoutCallback",
     [](TAttackHost& h) { EXPECT_EQ(h.t.GetEnumerateCaptureDevices(0, nullptr), -1); }},
};

const TAttackState kStates[] = {TAttackState::NoPlayer,       TAttackState::Empty,  TAttackState::FailedOpen,
                                TAttackState::Playing,        TAttackState::Paused, TAttackState::Closed,
                                TAttackState::CapturePlaying, TAttackState::Freed};

std::vector<TAttackCase> PointerCases() {
    std::vector<TAttackCase> cases;
    for (const TPointerCall& call : kPointerCalls) {
        for (TAttackState state : kStates) {
            cases.push_back({std::string(call.Name) + "_" + AttackStateName(state), [call, state](TAttackHost& h) {
                                 if (!EnterState(h, state)) return;
                                 call.Call(h);
                                 EXPECT_TRUE(IsStateCode(h.t.GetState()));
                                 EXPECT_EQ(h.t.RepaintVideo(), -1) << "the player answers afterwards";
                             }});
        }
    }
    return cases;
}

}  // namespace

TQ_ATTACK_CASES(Pointers, PointerCases());
