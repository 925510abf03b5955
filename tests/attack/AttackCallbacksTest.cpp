// SPDX-License-Identifier: LGPL-2.1-or-later
// Every export called again from inside the capture-device callback, Tarquen_Free and
// Tarquen_Init included, with nothing loaded and while a file plays: the enumeration returns
// true after exactly one callback, nothing is used after its release (the sanitizer tree) and the
// library goes on working; where the audio server takes no part, nothing is left behind either
// (LeakSanitizer). The devices are the host's: the Linux layer's virtual ones; under Wine, which
// offers none, every case is a named skip.
// Found by Tarquen_Free from the callback, after which the enumeration went on with the record of
// the freed player, and by a capture open from the callback, which took the enumeration's slot for
// its own activation array.
#include "AttackCase.h"

#include <windows.h>

#include <thread>

namespace {

struct TReentry {
    const char* Name;
    void (*Call)(TAttackHost& h);
};

// The call the callback makes, for the one enumeration under way.
struct TCallbackPlan {
    TAttackHost* Host = nullptr;
    int32_t Kind = 1;
    const TReentry* Reentry = nullptr;
    int Calls = 0;
};
TCallbackPlan Plan;

// The name of the snapshot file a re-entrant call writes.
TWideText FramePath(TAttackHost& h) { return TAttackHost::Wide(h.TempDir() + "/frame.bmp"); }

void ShowAndCloseAboutBox(TAttackHost& h) {
    std::thread closer = h.AboutBoxCloser();
    if (!closer.joinable()) GTEST_SKIP() << "no window system to show the About box on";
    EXPECT_EQ(h.t.ShowAboutBox(), 1);
    closer.join();
}

const TReentry kReentries[] = {
    {"Init", [](TAttackHost& h) { EXPECT_EQ(h.t.Init(h.owner, 0), 0) << "a player exists"; }},
    {"Free", [](TAttackHost& h) { EXPECT_EQ(h.t.Free(), -1); }},
    {"FreeThenInit",
     [](TAttackHost& h) {
         EXPECT_EQ(h.t.Free(), -1);
         EXPECT_EQ(h.t.Init(h.owner, 0), -1);
     }},
    {"MediaLoadOfFile",
     [](TAttackHost& h) {
         EXPECT_EQ(h.t.SetPlayMode(TARQUEN_PM_FILE), -1);
         EXPECT_EQ(h.Load(TAttackHost::Fixture("h264_aac.mp4")), -1);
     }},
    {"MediaLoadOfCamera",
     [](TAttackHost& h) {
         EXPECT_EQ(h.t.SetPlayMode(TARQUEN_PM_CAPTURE_DEVICE), -1);
         // An audio enumeration leaves no camera to open: the open fails.
         EXPECT_EQ(h.t.MediaLoad(h.video, nullptr, 0), Plan.Kind == 1 ? -1 : 0);
     }},
    {"MediaStateStop", [](TAttackHost& h) { EXPECT_EQ(h.t.MediaState(TARQUEN_REQ_STOP), -1); }},
    {"MediaStatePlay", [](TAttackHost& h) { EXPECT_EQ(h.t.MediaState(TARQUEN_REQ_PLAY), -1); }},
    {"MediaStatePause", [](TAttackHost& h) { EXPECT_EQ(h.t.MediaState(TARQUEN_REQ_PAUSE), -1); }},
    {"MediaStateClose", [](TAttackHost& h) { EXPECT_EQ(h.t.MediaState(TARQUEN_REQ_CLOSE), -1); }},
    {"SetVideoWindowResize", [](TAttackHost& h) { EXPECT_EQ(h.t.SetVideoWindowResize(), -1); }},
    {"SetVideoAspectRatioMode", [](TAttackHost& h) { EXPECT_EQ(h.t.SetVideoAspectRatioMode(1), -1); }},
    {"SetVolumeChannels", [](TAttackHost& h) { EXPECT_EQ(h.t.SetVolumeChannels(50), -1); }},
    {"SetPosition", [](TAttackHost& h) { EXPECT_EQ(h.t.SetPosition(10000000), -1); }},
    {"SetRate", [](TAttackHost& h) { EXPECT_EQ(h.t.SetRate(1.5f), -1); }},
    {"RepaintVideo", [](TAttackHost& h) { EXPECT_EQ(h.t.RepaintVideo(), -1); }},
    {"SetPlayMode", [](TAttackHost& h) { EXPECT_EQ(h.t.SetPlayMode(TARQUEN_PM_FILE), -1); }},
    {"GetState", [](TAttackHost& h) { EXPECT_TRUE(IsStateCode(h.t.GetState())); }},
    {"GetPos", [](TAttackHost& h) { EXPECT_GE(h.t.GetPos(), 0); }},
    {"GetLength", [](TAttackHost& h) { h.t.GetLength(); }},
    {"GetTime",
     [](TAttackHost& h) {
         uint8_t text[256];
         h.t.GetTime(text, 0);
         EXPECT_EQ(text[0], 8) << "hh:mm:ss";
     }},
    {"GetSoundChannels", [](TAttackHost& h) { EXPECT_LE(h.t.GetSoundChannels(), 8u); }},
    {"GetCurrentFrame",
     [](TAttackHost& h) {
         const TWideText path = FramePath(h);
         BSTR name = SysAllocString(path.c_str());
         const int32_t saved = h.t.GetCurrentFrame(name);
         EXPECT_TRUE(saved == -1 || saved == 0) << saved;
         SysFreeString(name);
     }},
    {"EnumerateVideoDevices", [](TAttackHost& h) { EXPECT_EQ(h.t.GetEnumerateCaptureDevices(1, nullptr), -1); }},
    {"EnumerateAudioDevices", [](TAttackHost& h) { EXPECT_EQ(h.t.GetEnumerateCaptureDevices(0, nullptr), -1); }},
    {"GetMaxPlayRate", [](TAttackHost& h) { EXPECT_GE(h.t.GetMaxPlayRate(), 0.0f); }},
    {"GetMinPlayRate", [](TAttackHost& h) { EXPECT_GE(h.t.GetMinPlayRate(), 0.0f); }},
    {"ShowAboutBox", ShowAndCloseAboutBox},
    {"SetVideoWindow", [](TAttackHost& h) { EXPECT_EQ(h.t.SetVideoWindow(h.video, TARQUEN_SIZE_NORMAL), -1); }},
    {"GetMediaInfo",
     [](TAttackHost& h) {
         BSTR slots[14] = {};
         EXPECT_EQ(h.t.GetMediaInfo(slots), -1);
         for (BSTR& slot : slots) SysFreeString(slot);
     }},
    {"SetMsgBoxTextLang", [](TAttackHost& h) { h.t.SetMsgBoxTextLang(0); }},
};

void TARQUEN_CALL ReenterFromCallback(int32_t kind, const TARQUEN_WCHAR* audioName, const TARQUEN_WCHAR* videoName,
                                      void*) {
    ++Plan.Calls;
    EXPECT_NE(kind == 0 ? audioName : videoName, nullptr) << "the device's name";
    Plan.Reentry->Call(*Plan.Host);
}

// The case: the devices first (a skip where there are none to be had), then the state and the
// enumeration whose one callback re-enters.
void ReenterInState(TAttackHost& h, TAttackState state, int32_t kind, const TReentry& reentry) {
    h.ProvideCaptureDevices(1, 1);
    if (::testing::Test::IsSkipped() || !EnterState(h, state)) return;
    Plan = {&h, kind, &reentry, 0};
    EXPECT_EQ(h.t.GetEnumerateCaptureDevices(kind, ReenterFromCallback), -1);
    EXPECT_EQ(Plan.Calls, 1);
    // The library goes on: a valid state, and a player can be had afresh.
    EXPECT_TRUE(IsStateCode(h.t.GetState()));
    EXPECT_EQ(h.t.Free(), -1);
    EXPECT_EQ(h.t.Init(h.owner, 0), -1);
    EXPECT_EQ(h.t.GetState(), TARQUEN_ST_EMPTY);
}

// Under LeakSanitizer where the audio server takes no part (its sink and its device provider leak
// on their own threads, now and then): what a re-entrant call makes of the record, an activation
// array of its own among it, is given back.
std::vector<std::string> EnvFor(int32_t kind, TAttackState state, const TReentry& reentry) {
    const std::string name = reentry.Name;
    const bool audio =
        kind == 0 || state == TAttackState::Playing || name == "MediaLoadOfFile" || name == "EnumerateAudioDevices";
    return audio ? std::vector<std::string>{} : LeakCheckedEnv();
}

std::vector<TAttackCase> CallbackCases() {
    std::vector<TAttackCase> cases;
    for (TAttackState state : {TAttackState::Empty, TAttackState::Playing}) {
        for (const TReentry& reentry : kReentries) {
            cases.push_back({std::string("Video_") + AttackStateName(state) + "_" + reentry.Name,
                             [state, &reentry](TAttackHost& h) { ReenterInState(h, state, 1, reentry); },
                             kAttackCaseBound, EnvFor(1, state, reentry)});
        }
    }
    // The audio enumeration goes through the same record.
    for (const TReentry& reentry : kReentries) {
        const std::string name = reentry.Name;
        if (name != "Free" && name != "FreeThenInit" && name != "EnumerateAudioDevices" && name != "MediaLoadOfCamera")
            continue;
        cases.push_back({"Audio_Empty_" + name,
                         [&reentry](TAttackHost& h) { ReenterInState(h, TAttackState::Empty, 0, reentry); },
                         kAttackCaseBound, EnvFor(0, TAttackState::Empty, reentry)});
    }
    return cases;
}

}  // namespace

TQ_ATTACK_CASES(Callbacks, CallbackCases());
