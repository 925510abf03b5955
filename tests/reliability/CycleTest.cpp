// SPDX-License-Identifier: LGPL-2.1-or-later
// Load and close cycles over the generated media, some ending in a new load (the old session is
// only stopped and released), some in a close request and a new player. After a warm-up the
// process must give back what the cycles take: descriptors, threads and memory.
#include "ProcessGauge.h"
#include "ReliabilityTest.h"
#include "Watchdog.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>

namespace {

// glibc gives each thread that allocates its own arena and keeps the freed pages of each, so the
// many short-lived streaming threads of the cycles grow the resident size without any leak
// (about 100 kB a cycle measured here, none with one arena). One arena, set before any thread
// starts, makes the resident size a measure of what the library keeps.
const bool kOneArena = mallopt(M_ARENA_MAX, 1) == 1;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' allocators hold freed memory back on purpose (quarantine, shadow).
constexpr bool kResidentSizeMeaningful = false;
#else
constexpr bool kResidentSizeMeaningful = true;
#endif

bool LongRun() {
    const char* value = std::getenv("TQ_LONG");
    return value && *value == '1';
}

// Files that play and files that fail to open, so both paths are cycled.
const char* const kCycleFiles[] = {
    "h264_aac.mp4", "tone.mp3", "vp8_vorbis.webm", "not_media.txt", "audio_only.m4a", "video_only.mp4",
    "multi.mkv",    "opus.ogg", "truncated.mp4",   "tone.flac",     "ball.mp4",       "pcm16.wav",
};
constexpr size_t kFileCount = sizeof(kCycleFiles) / sizeof(kCycleFiles[0]);

}  // namespace

class Cycles : public ReliabilityTest {
protected:
    void SetUp() override {
        expectGstErrors_ = true;  // the broken files of the list log errors
        ReliabilityTest::SetUp();
    }

    void Cycle(int i) {
        const std::string name = kCycleFiles[i % kFileCount];
        watchdog_.Arm("cycle " + std::to_string(i) + " " + name, std::chrono::seconds(30));
        ASSERT_EQ(Load(Fixture(name)), -1) << name;
        // The host's next step comes as soon as the file plays, or after a short while when it
        // does not; files that fail stay opening.
        if (WaitForState(2, std::chrono::milliseconds(name == "not_media.txt" || name == "truncated.mp4" ? 0 : 3000)))
            ++played_;
        EXPECT_PLAYER_STATE(Tarquen().GetState());
        if (i % 2 == 1) {
            EXPECT_EXPORT_TRUE(Tarquen().MediaState(7));
            EXPECT_EQ(Tarquen().GetState(), 7) << "a close request ends closed";
            EXPECT_EXPORT_TRUE(Tarquen().Free());
            EXPECT_EQ(Tarquen().GetState(), 8);
            ASSERT_EQ(Tarquen().Init(owner_, 0), -1);
        }
        watchdog_.Disarm();
    }

    // Waits until the gauge falls within bounds (threads and descriptors of a closed session may
    // go a little after the close returns); the last reading.
    ProcessGauge Settle(const ProcessGauge& base, int slack) {
        ProcessGauge now = ProcessGauge::Now();
        WaitFor(
            [&] {
                now = ProcessGauge::Now();
                return now.fds <= base.fds + slack && now.threads <= base.threads + slack;
            },
            std::chrono::seconds(5));
        return now;
    }

    Watchdog watchdog_;
    int played_ = 0;
};

TEST_F(Cycles, LoadAndCloseGiveBackDescriptorsThreadsAndMemory) {
    const int cycles = LongRun() ? 1000 : 200;
    const int warmUp = 2 * static_cast<int>(kFileCount);
    for (int i = 0; i < warmUp; ++i) {
        Cycle(i);
        if (HasFatalFailure()) return;
    }
    const ProcessGauge base = ProcessGauge::Now();
    for (int i = warmUp; i < warmUp + cycles; ++i) {
        Cycle(i);
        if (HasFatalFailure()) return;
    }
    constexpr int kSlack = 4;
    const ProcessGauge end = Settle(base, kSlack);
    std::printf("after warm-up: %s; after %d cycles (%d played): %s\n", base.Text().c_str(), cycles, played_,
                end.Text().c_str());
    EXPECT_LE(end.fds, base.fds + kSlack) << "descriptors leak: " << base.Text() << " -> " << end.Text();
    EXPECT_LE(end.threads, base.threads + kSlack) << "threads leak: " << base.Text() << " -> " << end.Text();
    if (kResidentSizeMeaningful && kOneArena) {
        EXPECT_LT(end.rssKb - base.rssKb, 32 * 1024) << "memory grows: " << base.Text() << " -> " << end.Text();
    }
}
