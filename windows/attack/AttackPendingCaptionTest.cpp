// SPDX-License-Identifier: LGPL-2.1-or-later
// The host's thread calls an export while a caption of the library waits for it: a load on a
// second thread has sent the owner window its caption, which the host's thread has not handled
// yet (a host busy elsewhere, or between two of its calls). The call returns and the load goes
// on, whatever lock the load holds while its caption waits: on Windows a thread's caption to a
// window of another thread is a sent message, which only that thread can answer.
#include "AttackCase.h"

#include <windows.h>

#include <atomic>
#include <thread>

namespace {

constexpr std::chrono::seconds kLoadBound{30};

// Until a message sent by another thread waits for this one, without handling it.
bool WaitForASentMessage(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!(HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE)) {
        if (std::chrono::steady_clock::now() > end) return false;
        Sleep(1);
    }
    return true;
}

const struct {
    const char* Name;
    void (*Call)(TAttackHost& h);
} kCalls[] = {
    // One export of those the export lock serialises; Tarquen_Free and a load, which overtake the
    // load under way.
    {"SetVolumeChannels", [](TAttackHost& h) { EXPECT_EQ(h.t.SetVolumeChannels(40), -1); }},
    {"Free", [](TAttackHost& h) { EXPECT_EQ(h.t.Free(), -1); }},
    {"MediaLoad", [](TAttackHost& h) { EXPECT_EQ(h.Load(TAttackHost::Fixture("pcm16.wav")), -1); }},
};

void CallWhileACaptionWaits(TAttackHost& h, void (*call)(TAttackHost&)) {
    if (!EnterState(h, TAttackState::Empty)) return;
    std::atomic<bool> loaded{false};
    std::thread load([&] {
        EXPECT_EQ(h.Load(TAttackHost::Fixture("h264_aac.mp4")), -1);
        loaded = true;
    });
    EXPECT_TRUE(WaitForASentMessage(kLoadBound)) << "no caption came";
    call(h);
    EXPECT_TRUE(TAttackHost::WaitFor([&] { return loaded.load(); }, kLoadBound)) << "the load did not end";
    load.join();
    EXPECT_TRUE(IsStateCode(h.t.GetState()));
}

std::vector<TAttackCase> PendingCaptionCases() {
    std::vector<TAttackCase> cases;
    for (const auto& call : kCalls)
        cases.push_back({call.Name, [run = call.Call](TAttackHost& h) { CallWhileACaptionWaits(h, run); }});
    return cases;
}

}  // namespace

TQ_ATTACK_CASES(PendingCaption, PendingCaptionCases());
