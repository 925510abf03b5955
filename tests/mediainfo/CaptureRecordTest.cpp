// SPDX-License-Identifier: LGPL-2.1-or-later
// The capture-device record of a real player on the platform's virtual devices: what the callback
// is given, and the texts of one enumeration released by the next.
#include "GstErrorWatch.h"
#include "MF_Unit/MfPlayerClass.h"
#include "MediaInfoTesting.h"
#include "MfPlayerProbe.h"

#include <InternalFailure.h>
#include <tq_testing.h>

namespace {

// Exercises capture-device enumeration and opening on a real player, with virtual cameras and
// microphones in place of hardware. Record is passed as the enumeration callback and appends what
// it is given to the global Calls, which the tests then inspect. An enumeration also leaves a
// record inside the player, and opening a device depends on it, so the order is to register
// devices, enumerate, then open. The fixture clears Calls and makes a new player for each test,
// and removes the virtual devices afterwards.
struct TCall {
    INT32 Kind;
    LPCWSTR Audio, Video;
    std::u16string AudioText, VideoText;
    void* Player;
};
// Global because Record is a plain function and the only context it receives is the player
// pointer.
std::vector<TCall> Calls;

// Keeps both the raw pointers and copies of the texts, since the next enumeration releases the
// originals. A null becomes "<null>", because a string can't be built from a null pointer.
void WINAPI Record(INT32 kind, LPCWSTR audio, LPCWSTR video, void* player) {
    Calls.push_back({kind, audio, video, audio ? audio : u"<null>", video ? video : u"<null>", player});
}

class CaptureRecordTest : public MediaInfoTest {
protected:
    void SetUp() override {
        MediaInfoTest::SetUp();
        Calls.clear();
        player_ = new TMfPlayer(nullptr);
        watch_ = std::make_unique<GstErrorWatch>();
    }
    void TearDown() override {
        // The player is torn down before its reference is dropped, and player_ must not be used
        // after Release.
        player_->Teardown();
        player_->Release();
        TqTestRegisterVirtualDevices(0, 0);
        MediaInfoTest::TearDown();
        // Checked last, so that the player's teardown still falls within the watch.
        if (watch_) watch_->ExpectNone();
    }
    TMfPlayer* player_ = nullptr;
    std::unique_ptr<GstErrorWatch> watch_;  // from the framework start on
};

TEST_F(CaptureRecordTest, EachKindReportsItsFirstDeviceOnce) {
    struct TCase {
        int Cameras, Microphones;
        INT32 Kind;
        bool Called;
        const char16_t* Audio;
        const char16_t* Video;
    };
    // Two cameras still give one call, for the first of them. A microphone alone gives no call for
    // kind 1, and the enumeration returns S_OK all the same.
    const TCase cases[] = {
        {1, 0, 1, true, u"<null>", u"Tarquen Virtual Camera 1"},
        {2, 0, 1, true, u"<null>", u"Tarquen Virtual Camera 1"},
        {0, 1, 0, true, u"Tarquen Virtual Microphone 1", u"<null>"},
        {0, 1, 1, false, nullptr, nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Cameras << " cameras, " << c.Microphones << " microphones, kind "
                                        << c.Kind);
        TqTestRegisterVirtualDevices(c.Cameras, c.Microphones);
        Calls.clear();
        EXPECT_HR(S_OK, player_->EnumerateCaptureDevices(c.Kind, Record));
        // Has to be an ASSERT, because the lines below index Calls[0].
        ASSERT_EQ(c.Called ? 1u : 0u, Calls.size());
        if (!c.Called) continue;
        EXPECT_EQ(c.Kind, Calls[0].Kind);
        EXPECT_EQ(std::u16string(c.Audio), Calls[0].AudioText);
        EXPECT_EQ(std::u16string(c.Video), Calls[0].VideoText);
        EXPECT_EQ(static_cast<void*>(player_), Calls[0].Player);
    }
}

TEST_F(CaptureRecordTest, KindTwoReadsNoNames) {
    TqTestRegisterVirtualDevices(1, 1);
    player_->EnumerateCaptureDevices(2, Record);
    // The number of calls is left open; what is checked is that a call for kind 2 carries neither
    // name.
    for (const TCall& c : Calls) {
        EXPECT_EQ(2, c.Kind);
        EXPECT_EQ(nullptr, c.Audio);
        EXPECT_EQ(nullptr, c.Video);
    }
}

TEST_F(CaptureRecordTest, TheNextEnumerationReleasesTheTextsOfTheLast) {
    TqTestRegisterVirtualDevices(1, 1);
    ASSERT_HR(S_OK, player_->EnumerateCaptureDevices(1, Record));
    ASSERT_EQ(1u, Calls.size());
    LPCWSTR camera = Calls[0].Video;
    EXPECT_FALSE(WasFreed(const_cast<LPWSTR>(camera))) << "the texts stay after the callback";
    ASSERT_HR(S_OK, player_->EnumerateCaptureDevices(0, Record));
    ASSERT_EQ(2u, Calls.size());
    // From here on camera is only an address to look up; its text must not be read.
    EXPECT_TRUE(WasFreed(const_cast<LPWSTR>(camera)));
    EXPECT_EQ(u"Tarquen Virtual Microphone 1", Calls[1].AudioText);
}

TEST_F(CaptureRecordTest, OpensFailWithoutAVideoLinkOrWithAnotherDeviceNumber) {
    TqTestRegisterVirtualDevices(1, 1);
    EXPECT_THROW(TMfPlayerProbe(player_).OpenCaptureDevice(nullptr, 0), EInternalFailure);  // no enumeration yet
    EXPECT_EQ(stEmpty, player_->GetState());

    ASSERT_HR(S_OK, player_->EnumerateCaptureDevices(1, nullptr));
    // Only one camera is registered, so number 0 would be the valid choice and 1 is refused.
    EXPECT_THROW(TMfPlayerProbe(player_).OpenCaptureDevice(nullptr, 1), EInternalFailure);
    EXPECT_EQ(stEmpty, player_->GetState());

    // Enumerating microphones replaces the camera record, so even number 0 no longer has a video
    // link to open.
    ASSERT_HR(S_OK, player_->EnumerateCaptureDevices(0, nullptr));
    EXPECT_THROW(TMfPlayerProbe(player_).OpenCaptureDevice(nullptr, 0), EInternalFailure);
    EXPECT_EQ(stEmpty, player_->GetState());
}

TEST_F(CaptureRecordTest, TheSourceIsCreatedFromTheLinkAlone) {
    ComPtr<IMFMediaSource> source;
    EXPECT_HR(E_INVALIDARG, TMfPlayerProbe(player_).CreateCaptureSource(nullptr, source));
    EXPECT_FALSE(source);
    // Only failure is required here, not a particular code. In both cases the output pointer has
    // to stay empty.
    EXPECT_TRUE(FAILED(TMfPlayerProbe(player_).CreateCaptureSource(u"no such device", source)));
    EXPECT_FALSE(source);
}

}  // namespace

namespace {

// Polls every 20 ms and reads the state once more after the loop, so running out of time returns
// false instead of hanging the test.
bool WaitForState(TMfPlayer* player, TPlayerState state) {
    for (int i = 0; i < 750 && player->GetState() != state; ++i) Sleep(20);  // at most 15 s
    return player->GetState() == state;
}

TEST_F(CaptureRecordTest, TheFirstCameraOpensAndPlaysWithoutDurationOrReport) {
    TqTestRegisterVirtualDevices(2, 0);
    ASSERT_HR(S_OK, player_->EnumerateCaptureDevices(1, nullptr));
    player_->SetPlayMode(pmCaptureDevice);
    EXPECT_HR(S_OK, TMfPlayerProbe(player_).OpenCaptureDevice(nullptr, 0));
    EXPECT_TRUE(WaitForState(player_, stPlaying)) << "state " << int(player_->GetState());
    EXPECT_EQ(0u, player_->Duration());
    // The slots start as null and must still be null after GetMediaInfo: a live camera yields no
    // media report.
    BSTR slots[14] = {};
    player_->GetMediaInfo(slots);
    for (int i = 0; i < 14; ++i) EXPECT_EQ(nullptr, slots[i]) << "slot " << i;
    // The record is kept: the camera opens again.
    EXPECT_HR(S_OK, TMfPlayerProbe(player_).OpenCaptureDevice(nullptr, 0));
    EXPECT_TRUE(WaitForState(player_, stPlaying));
}

}  // namespace
