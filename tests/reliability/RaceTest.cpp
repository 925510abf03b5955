// SPDX-License-Identifier: LGPL-2.1-or-later
// Four host threads call the exports in a random order (the same order for the same seed) while
// files load, play, seek, end and close. Nothing may crash or hang, every state read is a player
// state, every result is the one its export gives, and the player frees cleanly afterwards.
#include "ReliabilityTest.h"
#include "Watchdog.h"

#include <atomic>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

namespace {

const char* const kRaceFiles[] = {"h264_aac.mp4",   "tone.mp3",  "vp8_vorbis.webm", "audio_only.m4a",
                                  "video_only.mp4", "multi.mkv", "not_media.txt",   "ball.mp4"};

// 10 s, 60 s with TQ_LONG=1, or TQ_RACE_SECONDS (slow instrumented builds need longer to race).
std::chrono::seconds RunTime() {
    if (const char* seconds = std::getenv("TQ_RACE_SECONDS")) return std::chrono::seconds(std::atoi(seconds));
    const char* value = std::getenv("TQ_LONG");
    return std::chrono::seconds(value && *value == '1' ? 60 : 10);
}

void OnCaptureDevice(int32_t, const char16_t*, const char16_t*, void*) {}

}  // namespace

class Races : public ReliabilityTest {
protected:
    void SetUp() override {
        expectGstErrors_ = true;  // not_media.txt and interrupted pipelines log errors
        ReliabilityTest::SetUp();
        for (const char* name : kRaceFiles) files_.push_back(Wide(Fixture(name)));
    }

    // One randomly chosen export call, its result checked. Only a loader thread loads files,
    // enumerates capture devices and sets the label language (each replaces records of the library).
    void Call(std::mt19937& random, int thread, bool loader) {
        const TarquenLibrary& t = Tarquen();
        switch (random() % 24) {
            case 0:
            case 1:
                if (loader) {
                    // A state written by another thread between the close and the new session is the
                    // open's assertion (an internal failure, false); otherwise true.
                    const int32_t loaded = t.MediaLoad(video_, files_[random() % files_.size()].c_str(), 0);
                    EXPECT_TRUE(loaded == -1 || loaded == 0) << "Tarquen_MediaLoad returned " << loaded;
                }
                break;
            case 2: EXPECT_EXPORT_TRUE(t.MediaState(1 + random() % 3)); break;
            case 3: EXPECT_EXPORT_TRUE(t.MediaState(2)); break;
            case 4: {
                // Often close to the end, so that media end while others call.
                const uint64_t length = t.GetLength();
                const uint64_t near = length > 2000000 ? length - 2000000 : 0;
                EXPECT_EXPORT_TRUE(t.SetPosition((random() & 1) ? near : random() % (length + 1)));
                break;
            }
            case 5: EXPECT_EXPORT_TRUE(t.SetRate(0.5f + (random() % 16) / 8.0f)); break;
            case 6: EXPECT_EXPORT_TRUE(t.SetVolumeChannels(static_cast<int32_t>(random() % 120) - 10)); break;
            case 7: EXPECT_EXPORT_TRUE(t.SetVideoWindowResize()); break;
            case 8: EXPECT_EXPORT_TRUE(t.SetVideoAspectRatioMode(static_cast<int32_t>(random() % 5))); break;
            case 9: EXPECT_EXPORT_TRUE(t.RepaintVideo()); break;
            case 10: EXPECT_EXPORT_TRUE(t.SetVideoWindow(video_, 100 + random() % 4)); break;
            case 11: EXPECT_EXPORT_TRUE(t.SetPlayMode(1)); break;
            case 12:
            case 13: EXPECT_PLAYER_STATE(t.GetState()); break;
            case 14: EXPECT_GE(t.GetPos(), 0); break;
            case 15: t.GetLength(); break;
            case 16: {
                uint8_t time[256];
                t.GetTime(time, random() % 2);
                EXPECT_EQ(time[0], 8) << "hh:mm:ss";
                break;
            }
            case 17: EXPECT_LE(t.GetSoundChannels(), 8u); break;
            case 18:
                EXPECT_GE(t.GetMaxPlayRate(), 0.0f);
                EXPECT_GE(t.GetMinPlayRate(), 0.0f);
                break;
            case 19: EXPECT_EXPORT_TRUE(ReadMediaInfo()); break;
            case 20: {
                const int32_t saved = SaveFrame("frame" + std::to_string(thread) + ".bmp");
                EXPECT_TRUE(saved == -1 || saved == 0) << "Tarquen_GetCurrentFrame returned " << saved;
                break;
            }
            case 21:
                if (loader) EXPECT_EXPORT_TRUE(t.GetEnumerateCaptureDevices(random() % 2, &OnCaptureDevice));
                break;
            case 22:
                if (loader) t.SetMsgBoxTextLang(random() % 2);
                break;
            default: EXPECT_EQ(t.Init(owner_, 0), 0) << "a second player"; break;
        }
    }

    // Four threads call for RunTime(); the first `loaders` of them also load files.
    void Race(int loaders);

    std::vector<std::u16string> files_;
};

void Races::Race(int loaders) {
    TempDir();  // made before the threads share it
    std::atomic<bool> stop{false};
    std::atomic<bool> closing{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&, i] {
            std::mt19937 random(0x5eed0000u + i);
            while (!stop) {
                Call(random, i, i < loaders);
                // Once closing, one thread asks for the close while the others go on calling.
                if (i == 0 && closing.exchange(false)) EXPECT_EXPORT_TRUE(Tarquen().MediaState(7));
            }
        });
    }
    std::this_thread::sleep_for(RunTime());
    closing = true;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    stop = true;
    Watchdog watchdog;
    watchdog.Arm("the host threads' last calls", std::chrono::seconds(60));
    for (std::thread& thread : threads) thread.join();
    watchdog.Arm("Tarquen_Free after the race", std::chrono::seconds(30));
    EXPECT_PLAYER_STATE(Tarquen().GetState());
    EXPECT_EXPORT_TRUE(Tarquen().Free());
    EXPECT_EQ(Tarquen().GetState(), 8);
    // A new player works after the race.
    ASSERT_EQ(Tarquen().Init(owner_, 0), -1);
    EXPECT_EXPORT_TRUE(Load(Fixture("h264_aac.mp4")));
    EXPECT_TRUE(WaitForState(2, std::chrono::seconds(10))) << "state " << int(Tarquen().GetState());
    watchdog.Disarm();
}

// One thread loads while three others steer and read.
TEST_F(Races, OneLoaderThreeCallers) { Race(1); }

// Every thread loads, enumerates and sets the labels too: two of each at once on one player.
TEST_F(Races, FourThreadsLoadAndCall) { Race(4); }
