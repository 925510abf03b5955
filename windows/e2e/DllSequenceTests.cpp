// SPDX-License-Identifier: LGPL-2.1-or-later
// The request sequences through the exports (tests/support/RequestSequences.h) on Tarquen.dll, from
// a Windows host. Where playback really is comes from Tarquen_GetPos and from the frame number
// that a snapshot (Tarquen_GetCurrentFrame) shows: under Xvfb, Wine's video renderer leaves
// nothing in the video window that GDI can read (BitBlt from the window's DC fails, the screen's
// DC and the X server show black). Sound comes from the null sink's level file. One row a process:
//   tq_dll_sequence_tests.exe PATH_OF_Tarquen.dll FIXTURES_FOLDER WORK_FOLDER
//       --gtest_filter=Sequences/DllSequence.PlaysWhereAsked/ROW
// (windows/e2e/run-e2e.sh gives it the null sink and its level file). A row that meets a known gap
// of Wine's media framework is skipped under Wine, naming the program of ours that shows the gap,
// unless TQ_WINE_GAPS=run.
#include "DllE2eHost.h"
#include "SinkLevelWatch.h"
#include "tests/support/SequenceRunner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace tqdll {

namespace {

using tqtest::SequenceCase;

std::wstring DllPath, FixturesFolder, WorkFolder;

// The gaps of Wine 8.0's media framework that rows meet, each by the program of ours that shows it.
const char kSeeksNoVideo[] =
    "WineGap.VideoSeekWhilePlaying: Wine's media session ignores a Start at a position while a video plays or "
    "is paused (after the player's pause, start at the position and start, the clock stands and no frame comes)";
const char kResumesNoPausedVideo[] =
    "WineGap.VideoResumeFromPause: Wine's media session hangs on a Start while a video is paused (the clock "
    "stands where it paused)";
const char kImagesAPausedFrameOnce[] =
    "WineGap.PausedFrameImage: Wine's video renderer gives a presented frame's image once, so a held picture "
    "cannot be read again";
const char kRateStaysOne[] =
    "WineGap.RateRangeWithAudio: Wine's media session answers 1.0 as the fastest rate when there is audio";
const char kCloseUnanswered[] =
    "WineGap.VideoCloseDuringASeek: Wine's media session answers no close within 1 s while a video's seek (or, "
    "now and then, its start) is under way";
const char kStartWhileOpeningLost[] =
    "WineGap.VideoStartWhileOpening: Wine's media session loses a start at a position asked before a video's "
    "topology is set";
const char kStartsNotAtTheEnd[] =
    "WineGap.VideoStartAtTheEnd: Wine's media session, asked to start a video at its duration, plays nothing "
    "and never ends";

const std::map<std::string, std::vector<const char*>> kWineGaps = {
    {"LoadThenSeekAtOnce", {kSeeksNoVideo}},
    {"PlayThenSeekAtOnce", {kSeeksNoVideo}},
    {"SeekWhilePausedThenPlay", {kResumesNoPausedVideo}},
    {"SeekThenRateAtOnce", {kSeeksNoVideo, kRateStaysOne}},
    {"RateThenSeek", {kRateStaysOne, kSeeksNoVideo}},
    {"TwoSeeksBackToBack", {kSeeksNoVideo}},
    {"SeekDuringASeek", {kSeeksNoVideo}},
    {"PauseAtOnceAfterStartThenPlay", {kResumesNoPausedVideo}},
    {"PauseBeforeTheFirstFrameThenPlayLater", {kImagesAPausedFrameOnce, kResumesNoPausedVideo}},
    {"CloseWhileSeeking", {kCloseUnanswered}},
    {"SeekPastTheEndFromStopped", {kStartsNotAtTheEnd}},
    {"SeekWhileOpening", {kStartWhileOpeningLost}},
};

// Why a row is skipped under Wine; empty when it runs.
std::string WineGapOf(const std::string& row) {
    const char* gaps = std::getenv("TQ_WINE_GAPS");
    const auto found = kWineGaps.find(row);
    if (found == kWineGaps.end() || !UnderWine() || (gaps && std::strcmp(gaps, "run") == 0)) return std::string();
    std::string reasons;
    for (const char* gap : found->second) reasons += (reasons.empty() ? "" : "; ") + std::string(gap);
    return reasons;
}

class DllSequence : public ::testing::TestWithParam<SequenceCase>, public tqtest::SequenceHost {
protected:
    void SetUp() override {
        const std::string gap = WineGapOf(GetParam().name);
        if (!gap.empty()) GTEST_SKIP() << "under Wine: " << gap;
        host_ = std::make_unique<THost>(DllPath, FixturesFolder, WorkFolder);
        ASSERT_TRUE(host_->Ready()) << "the host has no player (FAILED above)";
        sink_ = std::make_unique<TSinkLevelWatch>(*host_);
        // A row takes seconds; one that stalls in an export ends here, with where it waits.
        stallWatch_ = std::make_unique<TStallWatch>(40000, [] {
            std::printf("FAILED: the row did not end within 40 s; the host's thread waits in:\n");
            return 1;
        });
    }
    void TearDown() override {
        stallWatch_.reset();
        sink_.reset();
        host_.reset();
        EXPECT_EQ(0, FailedChecks()) << "a check of the host failed (FAILED above)";
    }

    int32_t LoadFrames() override { return host_->Load("frames.mp4"); }
    int32_t MediaState(int32_t request) override { return host_->Tq().MediaState(request); }
    int32_t SetPosition(uint64_t position) override { return host_->Tq().SetPosition(position); }
    int32_t SetRate(float rate) override { return host_->Tq().SetRate(rate); }
    uint8_t GetState() override { return host_->Tq().GetState(); }
    int64_t GetPos() override { return host_->Tq().GetPos(); }
    float GetMaxPlayRate() override { return host_->Tq().GetMaxPlayRate(); }
    tqtest::Where Look() override {
        tqtest::Where where;
        where.clock = host_->Tq().GetPos() / 10000000.0;
        where.frame = host_->Snapshot("look.bmp").frame;
        return where;
    }
    void Idle(std::chrono::milliseconds span) override {
        PumpUntil([] { return false; }, DWORD(span.count()));
    }
    bool WaitForLastCaption(const std::string& caption, std::chrono::milliseconds timeout) override {
        return host_->WaitForLastCaption(caption, unsigned(timeout.count()));
    }
    std::string Captions() override { return ::testing::PrintToString(host_->Captions()); }
    tqtest::SinkSound& Sink() override { return *sink_; }
    // The look reads snapshots, which the renderer gives of the frames it presented only.
    bool LooksAtAHeldPicture() override { return false; }
    std::string WhyACloseTakesItsWait() override {
        const char* gaps = std::getenv("TQ_WINE_GAPS");
        return UnderWine() && !(gaps && std::strcmp(gaps, "run") == 0) ? std::string("under Wine: ") + kCloseUnanswered
                                                                       : std::string();
    }

    std::unique_ptr<THost> host_;
    std::unique_ptr<TSinkLevelWatch> sink_;
    std::unique_ptr<TStallWatch> stallWatch_;
};

TEST_P(DllSequence, PlaysWhereAsked) { tqtest::RunSequence(GetParam(), *this); }

INSTANTIATE_TEST_SUITE_P(Sequences, DllSequence, ::testing::ValuesIn(tqtest::kSequences), tqtest::SequenceName());

}  // namespace

}  // namespace tqdll

int wmain(int argc, wchar_t** argv) {
    using namespace tqdll;
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 4) {
        std::printf(
            "usage: tq_dll_sequence_tests.exe PATH_OF_Tarquen.dll FIXTURES_FOLDER WORK_FOLDER [--gtest_filter=...]\n");
        return 2;
    }
    DllPath = argv[1];
    FixturesFolder = argv[2];
    WorkFolder = argv[3];
    SetUnhandledExceptionFilter(ReportFault);
    const int result = RUN_ALL_TESTS();
    // A filter that names no row would pass without running anything.
    if (::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        std::printf("FAILED: no row matches the filter\n");
        return 1;
    }
    return result;
}
