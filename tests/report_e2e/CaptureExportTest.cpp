// SPDX-License-Identifier: LGPL-2.1-or-later
// Capture devices through the library's exports, on the platform's virtual camera and microphone.
#include "ReportE2eHost.h"

#include <tq_testing.h>

namespace {

constexpr int32_t kTrue = -1;
constexpr int32_t kFalse = 0;

// One callback as Record saw it. The names are copied into strings during the call, so the checks
// do not depend on how long the library keeps its buffers.
struct TCall {
    int32_t Kind;
    std::string Audio, Video;  // "<null>" for a null name
    bool PlayerGiven;
};

// Global because the callback is a plain function with no argument for test data; SetUp empties it
// for each test.
std::vector<TCall> Calls;

std::string Text(const TARQUEN_WCHAR* w) {
    if (!w) return "<null>";
    std::u16string s(w);
    // Narrows each UTF-16 unit to one char, which keeps ASCII names such as the virtual devices'
    // intact.
    return std::string(s.begin(), s.end());
}

void TARQUEN_CALL Record(int32_t kind, const TARQUEN_WCHAR* audio, const TARQUEN_WCHAR* video, void* player) {
    Calls.push_back({kind, Text(audio), Text(video), player != nullptr});
}

class CaptureExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        Calls.clear();
        ASSERT_NE(nullptr, t_.Init);
        ASSERT_EQ(kTrue, t_.Init(0, 0));
        watch_ = std::make_unique<GstErrorWatch>();
    }
    void TearDown() override {
        // Freed before the watch is read, so errors logged while the player closes are counted as
        // well.
        EXPECT_EQ(kTrue, t_.Free());
        // Null when an assertion in SetUp failed before the watch was made; TearDown runs even
        // then.
        if (watch_) watch_->ExpectNone();
        watch_.reset();
        // Takes the virtual devices away again, so the next test in this process starts with none.
        TqTestRegisterVirtualDevices(0, 0);
    }
    int32_t OpenCapture(intptr_t deviceNumber = 0) {
        // A non-fatal check, as ASSERT macros cannot be used in a function that returns a value.
        EXPECT_EQ(kTrue, t_.SetPlayMode(TARQUEN_PM_CAPTURE_DEVICE));
        // In this mode the path argument carries a device number instead of a string pointer, so
        // device 0 is passed as a null pointer.
        return t_.MediaLoad(0, reinterpret_cast<const TARQUEN_WCHAR*>(deviceNumber), 0);
    }

    const TarquenLibrary& t_ = Tarquen();
    std::unique_ptr<GstErrorWatch> watch_;
};

TEST_F(CaptureExportTest, OneCameraGivesOneCallbackWithItsName) {
    // The first argument is the number of cameras, the second that of microphones.
    TqTestRegisterVirtualDevices(1, 0);
    EXPECT_EQ(kTrue, t_.GetEnumerateCaptureDevices(1, Record));
    ASSERT_EQ(1u, Calls.size());
    EXPECT_EQ(1, Calls[0].Kind);
    EXPECT_EQ("<null>", Calls[0].Audio);
    EXPECT_EQ("Tarquen Virtual Camera 1", Calls[0].Video);
    EXPECT_TRUE(Calls[0].PlayerGiven);
}

TEST_F(CaptureExportTest, TwoCamerasStillGiveOneCallbackForTheFirst) {
    TqTestRegisterVirtualDevices(2, 0);
    EXPECT_EQ(kTrue, t_.GetEnumerateCaptureDevices(1, Record));
    ASSERT_EQ(1u, Calls.size());
    EXPECT_EQ("Tarquen Virtual Camera 1", Calls[0].Video);
}

TEST_F(CaptureExportTest, AMicrophoneGivesTheAudioNameAndLeavesNoVideoToOpen) {
    TqTestRegisterVirtualDevices(1, 1);
    // Enumerating the camera first gives the audio enumeration below a link to clear; without it
    // the open would fail anyway and prove nothing.
    ASSERT_EQ(kTrue, t_.GetEnumerateCaptureDevices(1, nullptr));
    EXPECT_EQ(kTrue, t_.GetEnumerateCaptureDevices(0, Record));
    ASSERT_EQ(1u, Calls.size());
    EXPECT_EQ(0, Calls[0].Kind);
    EXPECT_EQ("Tarquen Virtual Microphone 1", Calls[0].Audio);
    EXPECT_EQ("<null>", Calls[0].Video);
    // The audio enumeration cleared the camera's link: a capture open fails.
    EXPECT_EQ(kFalse, OpenCapture());
    EXPECT_EQ(TARQUEN_ST_EMPTY, t_.GetState());
}

TEST_F(CaptureExportTest, NoDeviceOfTheKindGivesNoCallback) {
    // Only a microphone exists while kind 1 asks for cameras: the export still returns true, and
    // an empty result shows only in the missing callback.
    TqTestRegisterVirtualDevices(0, 1);
    EXPECT_EQ(kTrue, t_.GetEnumerateCaptureDevices(1, Record));
    EXPECT_TRUE(Calls.empty());
}

TEST_F(CaptureExportTest, AnotherKindReadsNoNames) {
    TqTestRegisterVirtualDevices(1, 1);
    EXPECT_EQ(kTrue, t_.GetEnumerateCaptureDevices(2, Record));
    // Passes with no calls too: the test fixes what a callback for kind 2 may carry, not whether
    // one comes.
    for (const TCall& c : Calls) {
        EXPECT_EQ(2, c.Kind);
        EXPECT_EQ("<null>", c.Audio);
        EXPECT_EQ("<null>", c.Video);
    }
}

TEST_F(CaptureExportTest, ACaptureOpenWithoutAVideoEnumerationFails) {
    TqTestRegisterVirtualDevices(1, 0);
    // The camera is registered, but only an enumeration fills the record that an open uses.
    EXPECT_EQ(kFalse, OpenCapture());
    EXPECT_EQ(TARQUEN_ST_EMPTY, t_.GetState());
}

TEST_F(CaptureExportTest, ADeviceNumberOtherThanZeroIsRefused) {
    TqTestRegisterVirtualDevices(2, 0);
    ASSERT_EQ(kTrue, t_.GetEnumerateCaptureDevices(1, nullptr));
    // Two cameras are registered, so number 1 is not refused for want of a second device.
    EXPECT_EQ(kFalse, OpenCapture(1));
    EXPECT_EQ(TARQUEN_ST_EMPTY, t_.GetState());
}

TEST_F(CaptureExportTest, TheFirstCameraPlaysLiveWithoutDurationOrReport) {
    TqTestRegisterVirtualDevices(1, 0);
    ASSERT_EQ(kTrue, t_.GetEnumerateCaptureDevices(1, nullptr));  // a null callback still fills the record
    ASSERT_EQ(kTrue, OpenCapture());
    // Polled, because playing may be reached only some time after the load has returned.
    EXPECT_TRUE(WaitFor([&] { return t_.GetState() == TARQUEN_ST_PLAYING; }, std::chrono::seconds(15)))
        << "state " << int(t_.GetState());
    // A live source has no end, so its length reads 0, and with no microphone registered there are
    // no sound channels.
    EXPECT_EQ(0u, t_.GetLength());
    EXPECT_EQ(0u, t_.GetSoundChannels());
    THostSlots s;
    EXPECT_EQ(kTrue, t_.GetMediaInfo(s.Get()));
    // The export returns true even though it has nothing to report; each of the 14 slots must then
    // be null.
    for (int slot = 0; slot < 14; ++slot) EXPECT_TRUE(s.Null(slot)) << "slot " << slot;
    // The record survives the open: a second open plays again.
    ASSERT_EQ(kTrue, OpenCapture());
    EXPECT_TRUE(WaitFor([&] { return t_.GetState() == TARQUEN_ST_PLAYING; }, std::chrono::seconds(15)));
}

}  // namespace
