// SPDX-License-Identifier: LGPL-2.1-or-later
// The library through its 24 exports, on a real X server and audio server, with generated media.
#include "E2eHost.h"
#include "NullSinkMonitor.h"

#include <cstring>

using namespace std::chrono_literals;

namespace {

constexpr uint8_t kEmpty = 0, kStopped = 1, kPlaying = 2, kPaused = 3, kOpening = 4, kClosed = 7, kNoPlayer = 8;

std::string TimeText(int32_t selector) {
    uint8_t buffer[256];
    std::memset(buffer, 0xAB, sizeof buffer);
    Tarquen().GetTime(buffer, selector);
    return std::string(reinterpret_cast<char*>(buffer + 1), buffer[0]);
}

}  // namespace

TEST_F(E2e, LoadWhilePlayingPassesEveryCaptionThenPlays) {
    ASSERT_EQ(Load(Fixture("h264_aac.mp4")), -1);
    ASSERT_TRUE(recorder_->WaitForLast("PLAYING...", 10s));
    ASSERT_TRUE(WaitForState(kPlaying, 1s));
    recorder_->Clear();
    ASSERT_EQ(Load(Fixture("ball.mp4")), -1);
    ASSERT_TRUE(recorder_->WaitForLast("PLAYING...", 10s)) << ::testing::PrintToString(recorder_->Captions());
    EXPECT_EQ(recorder_->Captions(), std::vector<std::string>({"STOPPED...", "EMPTY...", "CLOSEED...", "READY...",
                                                               "OPENING...", "PLAYING..."}));
    EXPECT_EQ(Tarquen().GetState(), kPlaying);
    EXPECT_EQ(Tarquen().GetLength() / 1000000, 30u) << "a 3 s clip, in 100-ns units";
    EXPECT_EQ(TimeText(1), "00:00:03");
}

TEST_F(E2e, MissingFileStaysOpeningWithoutLength) {
    ASSERT_EQ(Load(Fixture("no_such_file.mp4")), -1);
    EXPECT_EQ(Tarquen().GetState(), kOpening);
    EXPECT_EQ(Tarquen().GetLength(), 0u);
    EXPECT_TRUE(recorder_->WaitForLast("OPENING...", 2s));
    EXPECT_EQ(recorder_->Captions(),
              std::vector<std::string>({"EMPTY...", "EMPTY...", "CLOSEED...", "READY...", "OPENING..."}));
    EXPECT_EQ(TimeText(1), "00:00:00");
}

TEST_F(E2e, PlayingToTheEndEndsEmpty) {
    ASSERT_EQ(Load(Fixture("audio_only.m4a")), -1);
    ASSERT_TRUE(WaitForState(kPlaying, 10s));
    EXPECT_TRUE(WaitFor([] { return Tarquen().GetSoundChannels() == 2; }, 5s));
    ASSERT_TRUE(WaitForState(kEmpty, 20s)) << "state " << int(Tarquen().GetState());
    EXPECT_TRUE(recorder_->WaitForLast("EMPTY...", 2s));
    // The player survives the end: a new load plays again.
    ASSERT_EQ(Load(Fixture("tone.flac")), -1);
    EXPECT_TRUE(WaitForState(kPlaying, 10s));
}

// A host that pauses as soon as the load plays, to show the first frame, still gets the levels:
// the session answers the start before the pause.
TEST_F(E2e, PausedRightAfterTheLoadKnowsItsChannels) {
    ASSERT_EQ(Load(Fixture("h264_aac.mp4")), -1);
    ASSERT_TRUE(WaitForState(kPlaying, 10s));
    ASSERT_EQ(Tarquen().MediaState(3), -1);
    EXPECT_TRUE(WaitFor([] { return Tarquen().GetSoundChannels() == 2; }, 5s))
        << "channels " << Tarquen().GetSoundChannels();
    EXPECT_EQ(Tarquen().GetState(), 3);
}

// The seeks are timed so that playing on from where the clip was cannot pass for them: frames.mp4
// lasts 10 s.
TEST_F(E2e, PauseStopPlayAndSeek) {
    ASSERT_EQ(Load(Fixture("frames.mp4")), -1);
    ASSERT_TRUE(WaitForState(kPlaying, 10s));
    EXPECT_EQ(Tarquen().MediaState(3), -1);
    EXPECT_EQ(Tarquen().GetState(), kPaused);
    EXPECT_TRUE(recorder_->WaitForLast("PAUSED...", 2s));
    EXPECT_EQ(Tarquen().MediaState(2 + 256), -1) << "only the low byte counts";
    EXPECT_EQ(Tarquen().GetState(), kPlaying);
    EXPECT_EQ(Tarquen().MediaState(1), -1);
    EXPECT_EQ(Tarquen().GetState(), kStopped);
    EXPECT_TRUE(recorder_->WaitForLast("STOPPED...", 2s));
    // A seek while stopped plays from there, sooner than playing from the start would get there.
    EXPECT_EQ(Tarquen().SetPosition(60000000), -1);
    EXPECT_EQ(Tarquen().GetState(), kPlaying);
    EXPECT_TRUE(WaitFor([] { return Tarquen().GetPos() >= 60000000; }, 3s)) << Tarquen().GetPos();
    // Beyond the duration (top bit set too) starts at the duration: the medium ends, sooner than
    // playing on from 6 s would end it.
    EXPECT_EQ(Tarquen().SetPosition(0x8000000000000000ull), -1);
    EXPECT_TRUE(WaitForState(kEmpty, 3s)) << "state " << int(Tarquen().GetState()) << " at " << Tarquen().GetPos();
}

TEST_F(E2e, RateRangeAndChange) {
    ASSERT_EQ(Load(Fixture("h264_aac.mp4")), -1);
    ASSERT_TRUE(WaitFor([] { return Tarquen().GetMaxPlayRate() > 0.0f; }, 10s));
    float fastest = Tarquen().GetMaxPlayRate();
    float slowest = Tarquen().GetMinPlayRate();
    EXPECT_GT(fastest, 1.0f);
    EXPECT_GT(slowest, 0.0f);
    EXPECT_LE(slowest, 1.0f);
    EXPECT_EQ(Tarquen().MediaState(3), -1);
    EXPECT_EQ(Tarquen().GetMaxPlayRate(), 0.0f);
    EXPECT_EQ(Tarquen().MediaState(2), -1);
    // The first change while playing is made paused and plays on at once, with no play request.
    EXPECT_EQ(Tarquen().SetRate(-2.0f), -1);
    EXPECT_EQ(Tarquen().GetState(), kPlaying);
    int64_t start = Tarquen().GetPos();
    EXPECT_TRUE(WaitFor([&] { return Tarquen().GetPos() > start + 5000000; }, 5s));
}

TEST_F(E2e, VolumeOnEveryChannel) {
    ASSERT_EQ(Load(Fixture("aac51.mp4")), -1);
    ASSERT_TRUE(WaitFor([] { return Tarquen().GetSoundChannels() != 0; }, 10s));
    EXPECT_EQ(Tarquen().GetSoundChannels(), 6u);
    for (int32_t percent : {50, 150, -20}) EXPECT_EQ(Tarquen().SetVolumeChannels(percent), -1);
    EXPECT_EQ(Tarquen().GetSoundChannels(), 6u);
}

TEST_F(E2e, SizePresetsSetTheClientArea) {
    ASSERT_EQ(Load(Fixture("h264_aac.mp4")), -1);
    ASSERT_TRUE(WaitForState(kPlaying, 10s));
    struct Case {
        int32_t preset;
        unsigned width, height;
    } cases[] = {{100, 320, 240}, {101, 480, 360}, {103, 1280, 960}, {102, 640, 480}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        EXPECT_EQ(Tarquen().SetVideoWindow(owner_, c.preset), -1);
        EXPECT_TRUE(WaitFor([&] { return ClientSize(owner_) == std::make_pair(c.width, c.height); }, 2s))
            << ClientSize(owner_).first << "x" << ClientSize(owner_).second;
    }
    EXPECT_EQ(Tarquen().SetVideoWindow(owner_, 104), -1);
    EXPECT_EQ(Tarquen().MediaState(3), -1);
    EXPECT_EQ(Tarquen().SetVideoWindow(owner_, 100), -1);
    Sync();
    EXPECT_EQ(ClientSize(owner_), std::make_pair(640u, 480u)) << "presets act only while playing";
    EXPECT_EQ(Tarquen().SetVideoAspectRatioMode(1), -1);
    EXPECT_EQ(Tarquen().SetVideoWindowResize(), -1);
    EXPECT_EQ(Tarquen().RepaintVideo(), -1);
}

TEST_F(E2e, CloseRequestThenFreeAndInitAgain) {
    ASSERT_EQ(Load(Fixture("h264_aac.mp4")), -1);
    ASSERT_TRUE(WaitForState(kPlaying, 10s));
    EXPECT_EQ(Tarquen().MediaState(7), -1);
    EXPECT_EQ(Tarquen().GetState(), kClosed);
    EXPECT_TRUE(recorder_->WaitForLast("CLOSEED...", 2s));
    EXPECT_EQ(Tarquen().Free(), -1);
    EXPECT_EQ(Tarquen().GetState(), kNoPlayer);
    EXPECT_EQ(Tarquen().Init(owner_, 0), -1);
    EXPECT_EQ(Tarquen().GetState(), kEmpty);
    ASSERT_EQ(Load(Fixture("vp8_vorbis.webm")), -1);
    EXPECT_TRUE(WaitForState(kPlaying, 10s));
}

TEST_F(E2e, VolumeZeroSilencesTheSinkAndFullRestoresIt) {
    // wavparse logs a failed DTS typefind on every PCM WAV file; the tone is long enough to listen.
    expectGstErrors_ = true;
    NullSinkMonitor sink;
    ASSERT_TRUE(sink.Recording()) << "no private null sink to listen to";
    ASSERT_EQ(Load(Fixture("tone440_5s.wav")), -1);
    ASSERT_TRUE(WaitFor([] { return Tarquen().GetSoundChannels() != 0; }, 10s));
    // Over about 0.2 s, of full scale 1.
    auto loudest = [&] { return sink.LoudestOver(200ms); };
    ASSERT_TRUE(WaitFor([&] { return loudest() > 0.12f; }, 5s)) << "the tone is not heard";
    EXPECT_EQ(Tarquen().SetVolumeChannels(0), -1);
    EXPECT_TRUE(WaitFor([&] { return loudest() < 0.003f; }, 5s)) << "volume 0 still sounds";
    EXPECT_EQ(Tarquen().SetVolumeChannels(100), -1);
    EXPECT_TRUE(WaitFor([&] { return loudest() > 0.12f; }, 5s)) << "volume 100 stays silent";
}
