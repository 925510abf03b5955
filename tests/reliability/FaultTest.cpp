// SPDX-License-Identifier: LGPL-2.1-or-later
// Resources that go away while a file plays: the video window, the audio server, the file, the
// X server. The player must survive with a valid state and play the next load once the resource
// is back. Each test runs in its own process; the servers it breaks are its own.
#include "ChildProcess.h"
#include "ReliabilityTest.h"
#include "Watchdog.h"

#include <sys/stat.h>
#include <unistd.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

constexpr std::chrono::seconds kPlayBound{10};

// A copy of a fixture in dir, for tests that change the file under the player.
std::string CopyOf(const std::string& fixture, const std::string& dir) {
    const std::string copy = dir + "/" + fixture.substr(fixture.find_last_of('/') + 1);
    std::filesystem::copy_file(fixture, copy, std::filesystem::copy_options::overwrite_existing);
    return copy;
}

}  // namespace

class Faults : public ReliabilityTest {
protected:
    void SetUp() override {
        expectGstErrors_ = true;  // a broken resource is reported by the elements that used it
        ReliabilityTest::SetUp();
    }

    // Loads a file and waits until it plays and its position moves.
    void PlayAndProgress(const std::string& path, Window video) {
        ASSERT_EQ(Load(path, video), -1);
        ASSERT_TRUE(WaitForState(2, kPlayBound)) << path << ": state " << int(Tarquen().GetState());
        EXPECT_TRUE(WaitFor([] { return Tarquen().GetPos() > 2000000; }, kPlayBound))
            << path << ": the position stays at " << Tarquen().GetPos();
    }

    // After a fault: a valid state, and the exports answer as they should.
    void ExpectSurvived() {
        EXPECT_PLAYER_STATE(Tarquen().GetState());
        EXPECT_EXPORT_TRUE(Tarquen().RepaintVideo());
        EXPECT_EXPORT_TRUE(Tarquen().SetVideoWindowResize());
        EXPECT_EXPORT_TRUE(ReadMediaInfo());
        const int32_t saved = SaveFrame();
        EXPECT_TRUE(saved == -1 || saved == 0) << "Tarquen_GetCurrentFrame returned " << saved;
        uint8_t time[256];
        Tarquen().GetTime(time, 0);
        EXPECT_EQ(time[0], 8);
        EXPECT_PLAYER_STATE(Tarquen().GetState());
    }

    Watchdog watchdog_;
};

TEST_F(Faults, VideoWindowDestroyedWhilePlaying) {
    if (!display_) GTEST_SKIP() << "no X server (DISPLAY)";
    watchdog_.Arm("play, destroy the video window, play again", std::chrono::seconds(60));
    PlayAndProgress(Fixture("ball.mp4"), video_);
    XDestroyWindow(display_, video_);
    XSync(display_, False);
    const int64_t at = Tarquen().GetPos();
    // Playback goes on (or ends) without a window: the position still moves or the file ends.
    EXPECT_TRUE(WaitFor([&] { return Tarquen().GetPos() > at + 3000000 || Tarquen().GetState() != 2; }, kPlayBound));
    ExpectSurvived();
    video_ = XCreateSimpleWindow(display_, owner_, 0, 0, 320, 240, 0, 0, 0);
    XMapWindow(display_, video_);
    XSync(display_, False);
    PlayAndProgress(Fixture("ball.mp4"), video_);
    ExpectSurvived();
}

// The file under the player is deleted (its data stays readable through the open descriptor) or
// cut short (the demuxer meets the end early).
struct FileChange {
    const char* name;
    void (*apply)(const std::string& path);
};

void PrintTo(const FileChange& change, std::ostream* out) { *out << change.name; }

class FileChanges : public Faults, public ::testing::WithParamInterface<FileChange> {};

TEST_P(FileChanges, WhilePlaying) {
    watchdog_.Arm(std::string("play, then ") + GetParam().name, std::chrono::seconds(60));
    const std::string path = CopyOf(Fixture("h264_aac.mp4"), TempDir());
    PlayAndProgress(path, video_);
    GetParam().apply(path);
    // Until the end of what is left: the player leaves playing, at most the file's length later.
    EXPECT_TRUE(WaitFor([] { return Tarquen().GetState() != 2; }, kPlayBound)) << "still playing";
    ExpectSurvived();
    PlayAndProgress(CopyOf(Fixture("h264_aac.mp4"), TempDir()), video_);
}

INSTANTIATE_TEST_SUITE_P(Faults, FileChanges,
                         ::testing::Values(FileChange{"deleted", [](const std::string& p) { unlink(p.c_str()); }},
                                           FileChange{"truncated",
                                                      [](const std::string& p) { truncate(p.c_str(), 20000); }},
                                           FileChange{"emptied", [](const std::string& p) { truncate(p.c_str(), 0); }}),
                         [](const ::testing::TestParamInfo<FileChange>& info) { return std::string(info.param.name); });

// A private PulseAudio on a socket of this test alone; PULSE_SERVER points the process at it.
class AudioServerFault : public Faults {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tq-pulse.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        mkdir((dir_ + "/runtime").c_str(), 0700);
        socket_ = dir_ + "/native";
        setenv("PULSE_SERVER", ("unix:" + socket_).c_str(), 1);
        ASSERT_TRUE(StartServer());
        Faults::SetUp();
    }
    void TearDown() override {
        Faults::TearDown();
        server_.Kill();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    bool StartServer() {
        unlink(socket_.c_str());
        const bool started = server_.Start(
            {"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit", "--system=false",
             "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket_,
             "--load=module-null-sink sink_name=tq_private", "--load=module-always-sink"},
            {"HOME=" + dir_, "XDG_RUNTIME_DIR=" + dir_ + "/runtime", "PULSE_RUNTIME_PATH=" + dir_ + "/runtime/pulse"},
            dir_ + "/pulse.log");
        return started && WaitForSocket(socket_, 10000);
    }

    // Whether the private server has a playback stream: the player's audio went to it.
    bool ServerHasStream() {
        const std::string command = "pactl -s unix:" + socket_ + " list short sink-inputs 2>/dev/null";
        FILE* out = popen(command.c_str(), "r");
        if (!out) return false;
        char line[512];
        bool any = false;
        while (std::fgets(line, sizeof line, out)) any = true;
        pclose(out);
        return any;
    }

    void PlayToTheServer() {
        PlayAndProgress(Fixture("tone440_5s.wav"), video_);
        ASSERT_TRUE(WaitFor([&] { return ServerHasStream(); }, std::chrono::seconds(5)))
            << "the player's sound does not reach the test's own audio server";
    }

    void RestartAndPlayAgain() {
        ASSERT_TRUE(StartServer());
        PlayAndProgress(Fixture("tone440_5s.wav"), video_);
        EXPECT_TRUE(WaitFor([&] { return ServerHasStream(); }, std::chrono::seconds(5)))
            << "after the restart the sound does not reach the audio server";
        ExpectSurvived();
    }

    std::string dir_, socket_;
    ChildProcess server_;
};

TEST_F(AudioServerFault, KilledWhilePlayingAndRestarted) {
    watchdog_.Arm("play, kill the audio server, restart it, play again", std::chrono::seconds(90));
    PlayToTheServer();
    server_.Kill();
    // With its sink gone the audio branch fails or the clock stops; either way the player lives.
    WaitFor([] { return Tarquen().GetState() != 2; }, std::chrono::seconds(3));
    ExpectSurvived();
    RestartAndPlayAgain();
}

// The server goes away and comes back while no player exists: the next player finds it.
TEST_F(AudioServerFault, KilledBetweenPlayersAndRestarted) {
    watchdog_.Arm("play, free, kill the audio server, restart it, play again", std::chrono::seconds(90));
    PlayToTheServer();
    EXPECT_EXPORT_TRUE(Tarquen().MediaState(7));
    EXPECT_EXPORT_TRUE(Tarquen().Free());
    ASSERT_TRUE(WaitFor([&] { return !ServerHasStream(); }, std::chrono::seconds(5))) << "the freed player still plays";
    server_.Kill();
    ASSERT_EQ(Tarquen().Init(owner_, 0), -1);
    RestartAndPlayAgain();
}

// A private Xvfb that holds the owner and video windows and goes away mid-play.
class XServerFault : public Faults {
protected:
    void SetUp() override {
        // A display number no other server holds (its lock file names the holder).
        int number = 600 + getpid() % 300;
        while (access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) == 0) ++number;
        const std::string display = ":" + std::to_string(number);
        ASSERT_TRUE(server_.Start({"Xvfb", display, "-screen", "0", "800x600x24", "-nolisten", "tcp"}, {},
                                  "/tmp/tq-xvfb" + std::to_string(number) + ".log"));
        ASSERT_TRUE(WaitForSocket("/tmp/.X11-unix/X" + std::to_string(number), 10000));
        setenv("DISPLAY", display.c_str(), 1);
        number_ = number;
        Faults::SetUp();
    }
    void TearDown() override {
        // The test's own connection died with the server; closing it would only fail.
        display_ = nullptr;
        Faults::TearDown();
        server_.Kill();
        // A killed server leaves its lock and socket behind.
        if (number_ >= 0) {
            unlink(("/tmp/.X" + std::to_string(number_) + "-lock").c_str());
            unlink(("/tmp/.X11-unix/X" + std::to_string(number_)).c_str());
        }
    }

    ChildProcess server_;
    int number_ = -1;
};

TEST_F(XServerFault, GoneWhilePlayingThenOffScreen) {
    ASSERT_NE(display_, nullptr);
    watchdog_.Arm("play, kill the X server, play off screen", std::chrono::seconds(90));
    PlayAndProgress(Fixture("ball.mp4"), video_);
    server_.Kill();
    WaitFor([] { return Tarquen().GetState() != 2; }, std::chrono::seconds(3));
    ExpectSurvived();
    // Without a display, video decodes off screen: events, position and snapshots go on.
    PlayAndProgress(Fixture("ball.mp4"), 0);
    ExpectSurvived();
}
