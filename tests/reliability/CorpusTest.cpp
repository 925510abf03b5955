// SPDX-License-Identifier: LGPL-2.1-or-later
// Broken media through the exports: each entry of a deterministic corpus is loaded, played
// briefly, reported on and snapshotted. Nothing may crash or hang, every state read is a player
// state, a load ends opening (or already playing or ended), and an open that got as far as the
// duration has set its topology, so playback starts: only an open that failed stays opening, and
// it has no duration. (Whether a damaged file opens is not fixed: GStreamer's discovery of some
// of them depends on timing, so the test does not predict it.)
// The corpus is cut into slices, each run as its own test (its own process, one player each).
#include "CorpusMutator.h"
#include "ReliabilityTest.h"
#include "Watchdog.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr uint32_t kSlices = 8;
// Entries per slice: 64 (512 in all), or 256 with TQ_LONG=1.
uint32_t EntriesPerSlice() {
    const char* longRun = std::getenv("TQ_LONG");
    return longRun && *longRun == '1' ? 256 : 64;
}

// Discovery alone may take its whole time-out (10 s) on a file that stalls the demuxer; a step
// that runs past this bound is a hang, not slowness.
constexpr std::chrono::milliseconds kStepBound{30000};

const char* const kSources[] = {
    "h264_aac.mp4", "ball.mp4",      "vp8_vorbis.webm", "video_only.mp4", "audio_only.m4a", "aac51.mp4",
    "multi.mkv",    "two_audio.mkv", "tone.mp3",        "tone.mp2",       "tone.flac",      "opus.ogg",
    "vorbis.ogg",   "ac3.mka",       "eac3.mka",        "pcm16.wav",
};

}  // namespace

class CorpusSlice : public ReliabilityTest, public ::testing::WithParamInterface<uint32_t> {
protected:
    void SetUp() override {
        expectGstErrors_ = true;
        ReliabilityTest::SetUp();
    }

    // Starts a step under the watchdog; the step before it is reported when it was slow.
    void Step(const std::string& label, const char* step) {
        const auto now = std::chrono::steady_clock::now();
        if (!step_.empty() && now - stepStart_ > std::chrono::seconds(2))
            std::printf("slow step: %s: %lld ms\n", step_.c_str(),
                        static_cast<long long>(
                            std::chrono::duration_cast<std::chrono::milliseconds>(now - stepStart_).count()));
        step_ = step ? label + ": " + step : std::string();
        stepStart_ = now;
        if (step)
            watchdog_.Arm(step_, kStepBound);
        else
            watchdog_.Disarm();
    }

    // One entry through the exports.
    void Replay(const std::string& path, const std::string& label) {
        SCOPED_TRACE(label);
        Step(label, "load");
        EXPECT_EXPORT_TRUE(Load(path));
        const uint8_t state = Tarquen().GetState();
        EXPECT_TRUE(state == 4 || state == 2 || state == 0)
            << "a load ends opening, playing or ended, not in " << int(state);
        const uint64_t length = Tarquen().GetLength();
        Step(label, "play");
        if (length != 0) {
            ++opened_;
            EXPECT_TRUE(WaitFor([] { return Tarquen().GetState() != 4; }, std::chrono::seconds(10)))
                << "an open with a duration of " << length << " stays opening";
        }
        if (WaitForState(2, std::chrono::milliseconds(length != 0 ? 300 : 50))) {
            ++played_;
            EXPECT_EXPORT_TRUE(Tarquen().SetPosition(Tarquen().GetLength() / 2));
            WaitForState(2, std::chrono::milliseconds(100));
        }
        uint8_t time[256];
        Tarquen().GetTime(time, 0);
        Tarquen().GetTime(time, 1);
        EXPECT_GE(Tarquen().GetPos(), 0);
        Step(label, "report");
        EXPECT_EXPORT_TRUE(ReadMediaInfo());
        Step(label, "snapshot");
        const int32_t saved = SaveFrame();
        EXPECT_TRUE(saved == -1 || saved == 0) << "Tarquen_GetCurrentFrame returned " << saved;
        const uint8_t after = Tarquen().GetState();
        EXPECT_PLAYER_STATE(after);
        if (after == 4) {
            EXPECT_EQ(Tarquen().GetLength(), 0u) << "a failed open has no duration";
        }
        Step(label, nullptr);
    }

    Watchdog watchdog_;
    std::string step_;
    std::chrono::steady_clock::time_point stepStart_;
    int opened_ = 0, played_ = 0;
};

TEST_P(CorpusSlice, BrokenMediaNeitherCrashNorHang) {
    std::vector<std::string> sources;
    for (const char* name : kSources) sources.push_back(Fixture(name));
    CorpusMutator corpus(sources);
    const uint32_t count = EntriesPerSlice();
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t index = GetParam() * count + i;
        std::string description;
        corpus.Make(index, description);
        const std::string path = corpus.Write(index, TempDir());
        Replay(path, "entry " + std::to_string(index) + " (" + description + ")");
        std::remove(path.c_str());
        if (HasFatalFailure()) return;
    }
    std::printf("corpus slice %u: %u entries, %d opened with a duration, %d played\n", GetParam(), count, opened_,
                played_);
    // The player still plays a sound file after the corpus.
    EXPECT_EXPORT_TRUE(Load(Fixture("h264_aac.mp4")));
    EXPECT_TRUE(WaitForState(2, std::chrono::seconds(10))) << "state " << int(Tarquen().GetState());
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusSlice, ::testing::Range<uint32_t>(0, kSlices));
