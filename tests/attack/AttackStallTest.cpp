// SPDX-License-Identifier: LGPL-2.1-or-later
// One host thread's load stalls in its source's resolution (a name of the host's that does not
// answer: TStallingName) while another thread calls: the single values a UI polls answer at once,
// and the other exports, Tarquen_Free and a second load included, neither wait for the load nor get
// disturbed by its late end; left alone, the load ends by itself within the resolution's bound.
// Each case but the last runs twice: with the load on a second thread while the host's thread (the one that made
// the windows, which handles their messages) calls, and with the host's thread loading while a
// second thread calls. Found by Tarquen_GetState waiting on the export lock for the whole discovery
// of a damaged file. Each check is that a call returned while the load was still running, and
// within a bound far below the load's time.
#include "AttackCase.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

constexpr std::chrono::seconds kReachBound{30};
// How long the library lets a source resolve: 10 s, and a margin for a loaded machine.
constexpr std::chrono::seconds kResolutionBound{15};
// A reader takes microseconds; one that waited for the load would take the load's time.
constexpr std::chrono::milliseconds kReaderAnswer{100};
// The other exports take a few milliseconds.
constexpr std::chrono::milliseconds kOtherAnswer{1000};

// A load of the host's stalling name, held in its source's resolution until Release, on the thread
// that calls Load.
class TStalledLoad {
public:
    explicit TStalledLoad(TAttackHost& h) : host_(h), stall_(h) {}

    void Load() {
        result_ = host_.Load(stall_.Name());
        returned_ = true;
    }
    // Until the load is in its source's resolution; whether it got there.
    bool WaitUntilReached() { return stall_.WaitUntilReached(kReachBound); }
    bool Returned() const { return returned_; }
    // Waits at most timeout for the load to end by itself; whether it did.
    bool WaitForItsEnd(std::chrono::milliseconds timeout) const {
        return TAttackHost::WaitFor([this] { return Returned(); }, timeout);
    }
    // Lets the load fail at once and waits for it to end; its result.
    int32_t Release() {
        stall_.Release();
        EXPECT_TRUE(WaitForItsEnd(kReachBound)) << "the load did not end once its source failed";
        return result_;
    }

private:
    TAttackHost& host_;
    TStallingName stall_;
    std::atomic<bool> returned_{false};
    std::atomic<int32_t> result_{0};
};

// The thread that loads: a second one, or the host's own.
enum class TLoadingThread { Second, Hosts };

// Runs during on one thread while the other loads, from the load's arrival in the resolution;
// then releases the load. The load's result.
int32_t DuringAStalledLoad(TAttackHost& h, TLoadingThread loading, const std::function<void(TStalledLoad&)>& during) {
    TStalledLoad load(h);
    const auto theCase = [&] {
        if (load.WaitUntilReached())
            during(load);
        else
            ADD_FAILURE() << "the load did not reach its source";
        return load.Release();
    };
    int32_t result = 0;
    std::atomic<bool> secondEnded{false};
    std::thread second([&] {
        if (loading == TLoadingThread::Second)
            load.Load();
        else
            result = theCase();
        secondEnded = true;
    });
    if (loading == TLoadingThread::Second)
        result = theCase();
    else
        load.Load();
    // The second thread's last calls may wait for the host's thread to handle their messages.
    TAttackHost::WaitFor([&] { return secondEnded.load(); }, kReachBound);
    second.join();
    return result;
}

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
         const TWideText path = TAttackHost::Wide(h.TempDir() + "/frame.bmp");
         BSTR name = SysAllocString(path.c_str());
         const int32_t saved = h.t.GetCurrentFrame(name);
         EXPECT_TRUE(saved == -1 || saved == 0) << saved;
         SysFreeString(name);
     }},
    {"MediaStatePause", [](TAttackHost& h) { EXPECT_EQ(h.t.MediaState(TARQUEN_REQ_PAUSE), -1); }},
    {"MediaStateStop", [](TAttackHost& h) { EXPECT_EQ(h.t.MediaState(TARQUEN_REQ_STOP), -1); }},
};

// Each call returns while the load still stalls, within answerBound. Each is named before it is
// made: a call that does not return is the last one named.
void CallEachDuringAStalledLoad(TAttackHost& h, TAttackState state, TLoadingThread loading, const TCall* calls,
                                size_t count, std::chrono::milliseconds answerBound) {
    if (!EnterState(h, state)) return;
    EXPECT_EQ(DuringAStalledLoad(h, loading,
                                 [&](TStalledLoad& load) {
                                     for (size_t i = 0; i < count; ++i) {
                                         std::printf("%s while the load stalls\n", calls[i].Name);
                                         std::fflush(stdout);
                                         const auto start = std::chrono::steady_clock::now();
                                         calls[i].Call(h);
                                         const std::chrono::duration<double, std::milli> took =
                                             std::chrono::steady_clock::now() - start;
                                         EXPECT_FALSE(load.Returned())
                                             << calls[i].Name << " returned only once the load had";
                                         EXPECT_LT(took.count(), answerBound.count())
                                             << calls[i].Name << " took " << took.count() << " ms";
                                     }
                                 }),
              -1);
    EXPECT_TRUE(IsStateCode(h.t.GetState()));
}

void FreeDuringAStalledLoad(TAttackHost& h, TLoadingThread loading) {
    if (!EnterState(h, TAttackState::Empty)) return;
    EXPECT_EQ(DuringAStalledLoad(h, loading,
                                 [&](TStalledLoad& load) {
                                     EXPECT_EQ(h.t.Free(), -1);
                                     EXPECT_FALSE(load.Returned()) << "Tarquen_Free waited for the load";
                                     EXPECT_EQ(h.t.GetState(), TARQUEN_ST_NO_PLAYER);
                                 }),
              -1);
    EXPECT_EQ(h.t.GetState(), TARQUEN_ST_NO_PLAYER) << "the late load brought no player back";
    // A fresh player plays as ever.
    ASSERT_EQ(h.t.Init(h.owner, 0), -1);
    ASSERT_EQ(h.Load(TAttackHost::Fixture("h264_aac.mp4")), -1);
    EXPECT_TRUE(TAttackHost::WaitForState(TARQUEN_ST_PLAYING, kReachBound));
}

void SecondLoadDuringAStalledLoad(TAttackHost& h, TLoadingThread loading) {
    if (!EnterState(h, TAttackState::Empty)) return;
    uint64_t length = 0;
    EXPECT_EQ(DuringAStalledLoad(h, loading,
                                 [&](TStalledLoad& load) {
                                     ASSERT_EQ(h.Load(TAttackHost::Fixture("h264_aac.mp4")), -1);
                                     EXPECT_FALSE(load.Returned()) << "the second load waited for the first";
                                     ASSERT_TRUE(TAttackHost::WaitForState(TARQUEN_ST_PLAYING, kReachBound))
                                         << "state " << int(h.t.GetState());
                                     // Paused, the second medium keeps its state until the first load has ended.
                                     ASSERT_EQ(h.t.MediaState(TARQUEN_REQ_PAUSE), -1);
                                     ASSERT_EQ(h.t.GetState(), TARQUEN_ST_PAUSED);
                                     length = h.t.GetLength();
                                 }),
              -1);
    ASSERT_GT(length, 0u);
    // The first load, overtaken, ends without touching the second one's medium.
    EXPECT_EQ(h.t.GetState(), TARQUEN_ST_PAUSED);
    EXPECT_EQ(h.t.GetLength(), length);
    BSTR slots[14] = {};
    EXPECT_EQ(h.t.GetMediaInfo(slots), -1);
    EXPECT_NE(slots[1], nullptr) << "the second file's report";
    for (BSTR& slot : slots) SysFreeString(slot);
}

void CloseDuringAStalledLoad(TAttackHost& h, TLoadingThread loading) {
    if (!EnterState(h, TAttackState::Empty)) return;
    EXPECT_EQ(DuringAStalledLoad(h, loading,
                                 [&](TStalledLoad& load) {
                                     EXPECT_EQ(h.t.MediaState(TARQUEN_REQ_CLOSE), -1);
                                     EXPECT_FALSE(load.Returned()) << "the close waited for the load";
                                 }),
              -1);
    EXPECT_EQ(h.t.GetState(), TARQUEN_ST_CLOSED) << "the close, not the late load, decides";
}

// Readers on two threads poll while the calling thread frees and makes players: nothing is used
// after its release (the sanitizer tree).
void ReadersRaceFreeDuringAStalledLoad(TAttackHost& h, TLoadingThread loading) {
    if (!EnterState(h, TAttackState::Empty)) return;
    DuringAStalledLoad(h, loading, [&](TStalledLoad& load) {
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
    });
}

// Left alone, the stalled load ends by itself at the resolution's bound, as a failed open.
void StalledLoadEndsByItself(TAttackHost& h) {
    if (!EnterState(h, TAttackState::Empty)) return;
    EXPECT_EQ(DuringAStalledLoad(h, TLoadingThread::Second,
                                 [&](TStalledLoad& load) {
                                     EXPECT_TRUE(load.WaitForItsEnd(kResolutionBound))
                                         << "the load still resolves after " << kResolutionBound.count() << " s";
                                     EXPECT_EQ(h.t.GetState(), TARQUEN_ST_OPENING);
                                     EXPECT_EQ(h.t.GetLength(), 0u);
                                 }),
              -1);
}

std::vector<TAttackCase> StallCases() {
    std::vector<TAttackCase> cases;
    for (TLoadingThread loading : {TLoadingThread::Second, TLoadingThread::Hosts}) {
        const std::string prefix = loading == TLoadingThread::Hosts ? "HostsThreadLoads_" : "";
        for (TAttackState state : {TAttackState::Empty, TAttackState::Playing}) {
            cases.push_back({prefix + "ReadersAnswer_" + AttackStateName(state), [state, loading](TAttackHost& h) {
                                 CallEachDuringAStalledLoad(h, state, loading, kReaders, std::size(kReaders),
                                                            kReaderAnswer);
                             }});
            cases.push_back({prefix + "OtherExportsAnswer_" + AttackStateName(state), [state, loading](TAttackHost& h) {
                                 CallEachDuringAStalledLoad(h, state, loading, kOthers, std::size(kOthers),
                                                            kOtherAnswer);
                             }});
        }
        const struct {
            const char* Name;
            void (*Run)(TAttackHost&, TLoadingThread);
        } rows[] = {{"FreeAnswers", FreeDuringAStalledLoad},
                    {"SecondLoadAnswersAndStays", SecondLoadDuringAStalledLoad},
                    {"CloseAnswersAndStays", CloseDuringAStalledLoad},
                    {"ReadersRaceFreeAndInit", ReadersRaceFreeDuringAStalledLoad}};
        for (const auto& row : rows)
            cases.push_back({prefix + row.Name, [run = row.Run, loading](TAttackHost& h) { run(h, loading); }});
    }
    cases.push_back({"LoadEndsByItselfWithinTheBound", StalledLoadEndsByItself, kAttackCaseBound + kResolutionBound});
    return cases;
}

}  // namespace

TQ_ATTACK_CASES(Stall, StallCases());
