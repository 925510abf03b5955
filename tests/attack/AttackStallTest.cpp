// One host thread's load stalls in discovery (a server that takes the connection and never
// answers, held up to the discovery's bound) while another thread calls: the single values a UI
// polls answer at once, and the other exports, Tarquen_Free and a second load included, neither
// wait for the load nor get disturbed by its late end. Found by Tarquen_GetState waiting on the
// export lock for the whole discovery of a damaged file. Each check is that a call returned while
// the load was still running, never a time.
#include "AttackCase.h"
#include "SilentServer.h"

#include <windows.h>

#include "include/tarquen.h"

#include <atomic>
#include <thread>

namespace {

constexpr std::chrono::seconds kReachBound{30};

// A load of a URL of the silent server on a thread of its own, held in discovery until Release.
class TStalledLoad {
public:
    explicit TStalledLoad(TAttackHost& h) {
        thread_ = std::thread([this, &h] {
            result_ = h.Load(server_.Url("http"));
            returned_ = true;
        });
        reached_ = server_.WaitForClient(kReachBound);
    }
    ~TStalledLoad() { Release(); }

    // The load is in discovery, held by the server.
    bool Reached() const { return reached_; }
    bool Returned() const { return returned_; }
    // Lets the load fail at once and waits for it; its result.
    int32_t Release() {
        server_.Close();
        if (thread_.joinable()) thread_.join();
        return result_;
    }

private:
    TSilentServer server_;
    std::atomic<bool> returned_{false};
    std::atomic<int32_t> result_{0};
    bool reached_ = false;
    std::thread thread_;
};

struct TCall {
    const char* Name;
    void (*Call)(TAttackHost& h);
};

// The single values a UI thread polls.
const TCall kReaders[] = {
    {"GetState", [](TAttackHost& h) { EXPECT_TRUE(IsStateCode(h.t.GetState())); }},
    {"GetPos", [](TAttackHost& h) { EXPECT_GE(h.t.GetPos(), 0); }},
    {"GetLength", [](TAttackHost& h) { h.t.GetLength(); }},
    {"GetTimeOfPosition",
     [](TAttackHost& h) {
         uint8_t text[256] = {};
         h.t.GetTime(text, 0);
         EXPECT_TRUE(text[0] == 8 || text[0] == 0) << "hh:mm:ss, or empty while there is no player";
     }},
    {"GetTimeOfDuration",
     [](TAttackHost& h) {
         uint8_t text[256] = {};
         h.t.GetTime(text, 1);
         EXPECT_TRUE(text[0] == 8 || text[0] == 0) << "hh:mm:ss, or empty while there is no player";
     }},
    {"GetSoundChannels", [](TAttackHost& h) { EXPECT_LE(h.t.GetSoundChannels(), 8u); }},
    {"GetMaxPlayRate", [](TAttackHost& h) { EXPECT_GE(h.t.GetMaxPlayRate(), 0.0f); }},
    {"GetMinPlayRate", [](TAttackHost& h) { EXPECT_GE(h.t.GetMinPlayRate(), 0.0f); }},
};

// The other exports: none of them needs what the load is waiting for.
const TCall kOthers[] = {
    {"GetMediaInfo",
     [](TAttackHost& h) {
         BSTR slots[14] = {};
         EXPECT_EQ(h.t.GetMediaInfo(slots), -1);
         for (BSTR& slot : slots) SysFreeString(slot);
     }},
    {"SetVolumeChannels", [](TAttackHost& h) { EXPECT_EQ(h.t.SetVolumeChannels(40), -1); }},
    {"SetVideoAspectRatioMode", [](TAttackHost& h) { EXPECT_EQ(h.t.SetVideoAspectRatioMode(2), -1); }},
    {"SetVideoWindowResize", [](TAttackHost& h) { EXPECT_EQ(h.t.SetVideoWindowResize(), -1); }},
    {"RepaintVideo", [](TAttackHost& h) { EXPECT_EQ(h.t.RepaintVideo(), -1); }},
    {"SetRate", [](TAttackHost& h) { EXPECT_EQ(h.t.SetRate(1.5f), -1); }},
    {"SetVideoWindow", [](TAttackHost& h) { EXPECT_EQ(h.t.SetVideoWindow(h.video, TARQUEN_SIZE_HALF), -1); }},
    {"SetPlayMode", [](TAttackHost& h) { EXPECT_EQ(h.t.SetPlayMode(TARQUEN_PM_FILE), -1); }},
    {"EnumerateVideoDevices", [](TAttackHost& h) { EXPECT_EQ(h.t.GetEnumerateCaptureDevices(1, nullptr), -1); }},
    {"SetMsgBoxTextLang", [](TAttackHost& h) { h.t.SetMsgBoxTextLang(1); }},
    {"GetCurrentFrame",
     [](TAttackHost& h) {
         const std::u16string path = TAttackHost::Wide(h.TempDir() + "/frame.bmp");
         BSTR name = SysAllocString(path.c_str());
         const int32_t saved = h.t.GetCurrentFrame(name);
         EXPECT_TRUE(saved == -1 || saved == 0) << saved;
         SysFreeString(name);
     }},
    {"MediaStatePause", [](TAttackHost& h) { EXPECT_EQ(h.t.MediaState(TARQUEN_REQ_PAUSE), -1); }},
    {"MediaStateStop", [](TAttackHost& h) { EXPECT_EQ(h.t.MediaState(TARQUEN_REQ_STOP), -1); }},
};

// Each call returns while the load still stalls.
void CallEachDuringAStalledLoad(TAttackHost& h, TAttackState state, const TCall* calls, size_t count) {
    EnterState(h, state);
    if (::testing::Test::HasFatalFailure()) return;
    TStalledLoad load(h);
    ASSERT_TRUE(load.Reached()) << "the load did not reach the server";
    for (size_t i = 0; i < count; ++i) {
        calls[i].Call(h);
        EXPECT_FALSE(load.Returned()) << calls[i].Name << " returned only once the load had";
    }
    EXPECT_EQ(load.Release(), -1);
    EXPECT_TRUE(IsStateCode(h.t.GetState()));
}

void FreeDuringAStalledLoad(TAttackHost& h) {
    EnterState(h, TAttackState::Empty);
    if (::testing::Test::HasFatalFailure()) return;
    {
        TStalledLoad load(h);
        ASSERT_TRUE(load.Reached());
        EXPECT_EQ(h.t.Free(), -1);
        EXPECT_FALSE(load.Returned()) << "Tarquen_Free waited for the load";
        EXPECT_EQ(h.t.GetState(), TARQUEN_ST_NO_PLAYER);
        EXPECT_EQ(load.Release(), -1);
        EXPECT_EQ(h.t.GetState(), TARQUEN_ST_NO_PLAYER) << "the late load brought no player back";
    }
    // A fresh player plays as ever.
    ASSERT_EQ(h.t.Init(h.owner, 0), -1);
    ASSERT_EQ(h.Load(TAttackHost::Fixture("h264_aac.mp4")), -1);
    EXPECT_TRUE(TAttackHost::WaitForState(TARQUEN_ST_PLAYING, kReachBound));
}

void SecondLoadDuringAStalledLoad(TAttackHost& h) {
    EnterState(h, TAttackState::Empty);
    if (::testing::Test::HasFatalFailure()) return;
    TStalledLoad load(h);
    ASSERT_TRUE(load.Reached());
    ASSERT_EQ(h.Load(TAttackHost::Fixture("h264_aac.mp4")), -1);
    EXPECT_FALSE(load.Returned()) << "the second load waited for the first";
    ASSERT_TRUE(TAttackHost::WaitForState(TARQUEN_ST_PLAYING, kReachBound)) << "state " << int(h.t.GetState());
    // Paused, the second medium keeps its state until the first load has ended.
    ASSERT_EQ(h.t.MediaState(TARQUEN_REQ_PAUSE), -1);
    ASSERT_EQ(h.t.GetState(), TARQUEN_ST_PAUSED);
    const uint64_t length = h.t.GetLength();
    EXPECT_GT(length, 0u);
    EXPECT_EQ(load.Release(), -1);
    // The first load, overtaken, ends without touching the second one's medium.
    EXPECT_EQ(h.t.GetState(), TARQUEN_ST_PAUSED);
    EXPECT_EQ(h.t.GetLength(), length);
    BSTR slots[14] = {};
    EXPECT_EQ(h.t.GetMediaInfo(slots), -1);
    EXPECT_NE(slots[1], nullptr) << "the second file's report";
    for (BSTR& slot : slots) SysFreeString(slot);
}

void CloseDuringAStalledLoad(TAttackHost& h) {
    EnterState(h, TAttackState::Empty);
    if (::testing::Test::HasFatalFailure()) return;
    TStalledLoad load(h);
    ASSERT_TRUE(load.Reached());
    EXPECT_EQ(h.t.MediaState(TARQUEN_REQ_CLOSE), -1);
    EXPECT_FALSE(load.Returned()) << "the close waited for the load";
    EXPECT_EQ(load.Release(), -1);
    EXPECT_EQ(h.t.GetState(), TARQUEN_ST_CLOSED) << "the close, not the late load, decides";
}

// Readers on two threads poll while the main thread frees and makes players: nothing is used
// after its release (the sanitizer tree).
void ReadersRaceFreeDuringAStalledLoad(TAttackHost& h) {
    EnterState(h, TAttackState::Empty);
    if (::testing::Test::HasFatalFailure()) return;
    TStalledLoad load(h);
    ASSERT_TRUE(load.Reached());
    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 2; ++i) {
        readers.emplace_back([&] {
            while (!stop) {
                for (const TCall& reader : kReaders) reader.Call(h);
                ++rounds;
            }
        });
    }
    for (int cycle = 0; cycle < 20; ++cycle) {
        EXPECT_EQ(h.t.Free(), -1);
        EXPECT_EQ(h.t.Init(h.owner, 0), -1);
    }
    const int seen = rounds.load();
    EXPECT_TRUE(TAttackHost::WaitFor([&] { return rounds.load() > seen + 2; }, kReachBound));
    EXPECT_FALSE(load.Returned()) << "the readers and the frees waited for the load";
    stop = true;
    for (std::thread& reader : readers) reader.join();
    load.Release();
}

std::vector<TAttackCase> StallCases() {
    std::vector<TAttackCase> cases;
    for (TAttackState state : {TAttackState::Empty, TAttackState::Playing}) {
        cases.push_back({std::string("ReadersAnswer_") + AttackStateName(state), [state](TAttackHost& h) {
                             CallEachDuringAStalledLoad(h, state, kReaders, std::size(kReaders));
                         }});
        cases.push_back({std::string("OtherExportsAnswer_") + AttackStateName(state), [state](TAttackHost& h) {
                             CallEachDuringAStalledLoad(h, state, kOthers, std::size(kOthers));
                         }});
    }
    cases.push_back({"FreeAnswers", FreeDuringAStalledLoad});
    cases.push_back({"SecondLoadAnswersAndStays", SecondLoadDuringAStalledLoad});
    cases.push_back({"CloseAnswersAndStays", CloseDuringAStalledLoad});
    cases.push_back({"ReadersRaceFreeAndInit", ReadersRaceFreeDuringAStalledLoad});
    return cases;
}

}  // namespace

TQ_ATTACK_CASES(Stall, StallCases());
