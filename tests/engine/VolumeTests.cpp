// SPDX-License-Identifier: LGPL-2.1-or-later
// Channel volume: the levels read at each start and the one level set for all channels.
#include "EngineFixture.h"

// Checks how one percentage becomes the level of each channel, and when the player takes levels
// from the renderer. MESessionStarted refreshes the stored levels and the channel count; a volume
// request reads the count again, changes the stored levels and sends them. For one, two or six
// channels the percentage is divided by 100 and limited to 0 to 1, so 150 gives 1.0 and -20 gives
// 0. Other counts send the stored levels unchanged.
struct VolumeCase {
    UINT32 channels;
    int32_t percent;
    std::vector<float> sent;
};

class VolumeRequests : public Engine, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(VolumeRequests, SetEveryChannelOfOneTwoOrSix) {
    const VolumeCase& c = GetParam();
    World::Get().AudioChannels = c.channels;
    Init();
    LoadAndPlay();
    ASSERT_EQ(Tarquen_GetSoundChannels(), c.channels);
    EXPECT_EQ(Tarquen_SetVolumeChannels(c.percent), -1);
    // One request makes one call with the levels of all channels together, not a call for each
    // channel.
    ASSERT_EQ(Session()->Volume->Sent.size(), 1u);
    EXPECT_EQ(Session()->Volume->Sent[0], c.sent);
    EXPECT_EQ(Probe().ChannelVolumes(), TFloatArray(c.sent));
    EXPECT_EQ(Tarquen_GetSoundChannels(), c.channels);
}

INSTANTIATE_TEST_SUITE_P(Engine, VolumeRequests,
                         ::testing::Values(VolumeCase{2, 50, {0.5f, 0.5f}}, VolumeCase{2, 150, {1.0f, 1.0f}},
                                           VolumeCase{2, 0, {0.0f, 0.0f}}, VolumeCase{2, -20, {0.0f, 0.0f}},
                                           VolumeCase{1, 30, {0.3f}},
                                           VolumeCase{6, 25, {0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f}},
                                           // Four or eight channels: the current levels go again.
                                           VolumeCase{4, 50, {1.0f, 1.0f, 1.0f, 1.0f}},
                                           VolumeCase{8, 50, std::vector<float>(8, 1.0f)}));

TEST_F(Engine, StoredLevelsAreLimitedInPlace) {
    Init();
    LoadAndPlay();
    Session()->Volume->Levels = {1.5f, -0.5f};
    // The start event copies the renderer's levels into the stored array, out-of-range values
    // included.
    EXPECT_HR(S_OK, Session()->Deliver(MESessionStarted));
    Probe().SetChannelCount(4);  // no level is set, the stored ones are limited and sent
    Probe().ApplyStoredLevels();
    // The count of 4 does not lengthen the array: its two levels are limited where they stand, 1.5
    // to 1.0 and -0.5 to 0.
    EXPECT_EQ(Probe().ChannelVolumes(), TFloatArray({1.0f, 0.0f}));
}

TEST_F(Engine, VolumeRequestsDoNothingWithoutALoadedFile) {
    Init();
    EXPECT_EQ(Tarquen_SetVolumeChannels(50), -1);
    LoadAndPlay();
    Probe().Reset();
    EXPECT_EQ(Tarquen_SetVolumeChannels(50), -1);
    // The fake session can still be examined after the reset, though the player no longer holds
    // it.
    EXPECT_TRUE(Session()->Volume->Sent.empty());
    EXPECT_EQ(Tarquen_GetSoundChannels(), 0u);
}

TEST_F(Engine, SetBeforeTheFirstStartHandsOverNoMoreThanTheArrayHolds) {
    World::Get().AudioChannels = 6;
    Init();
    ASSERT_EQ(Load(), -1);
    // The events stop short of MESessionStarted, which would fill the array. The renderer is
    // reachable by then, but no levels are stored.
    EXPECT_HR(S_OK, Session()->Deliver(MESessionTopologySet));
    EXPECT_HR(S_OK, Session()->DeliverTopologyReady());
    ASSERT_TRUE(Probe().ChannelVolumes().empty());
    EXPECT_EQ(Tarquen_SetVolumeChannels(50), -1);
    EXPECT_TRUE(Session()->Volume->Sent.empty()) << "an empty array hands nothing over";
    EXPECT_EQ(Tarquen_GetSoundChannels(), 6u);
    // With the count known and the array still empty, nothing is written past it either.
    EXPECT_EQ(Tarquen_SetVolumeChannels(70), -1);
    EXPECT_TRUE(Probe().ChannelVolumes().empty());
    // The first start reads the six levels; a set then reaches all six.
    EXPECT_HR(S_OK, Session()->Deliver(MESessionStarted));
    EXPECT_EQ(Tarquen_SetVolumeChannels(70), -1);
    ASSERT_EQ(Session()->Volume->Sent.size(), 1u);
    EXPECT_EQ(Session()->Volume->Sent[0], std::vector<float>(6, 0.7f));
}

TEST_F(Engine, MoreChannelsThanLevelsHandsOverOnlyTheLevels) {
    Init();
    LoadAndPlay();
    Session()->Volume->Levels.assign(6, 1.0f);  // the renderer now reports six
    EXPECT_EQ(Tarquen_SetVolumeChannels(50), -1);
    ASSERT_EQ(Session()->Volume->Sent.size(), 1u);
    // The count is read anew and becomes six, but the array still has the two levels of the last
    // start. Handing over six would read past its end.
    EXPECT_EQ(Session()->Volume->Sent[0], std::vector<float>({0.5f, 0.5f}));
    EXPECT_EQ(Tarquen_GetSoundChannels(), 6u);
}

TEST_F(Engine, StartsRereadTheLevelsAndAnUnreadableCountMeansNone) {
    Init();
    LoadAndPlay();
    EXPECT_EQ(Tarquen_SetVolumeChannels(40), -1);
    EXPECT_HR(S_OK, Session()->Deliver(MESessionStarted));  // a seek or resume
    // The 40 percent comes back from the renderer, which kept the levels sent to it, so a seek or
    // resume does not undo the volume.
    EXPECT_EQ(Probe().ChannelVolumes(), TFloatArray({0.4f, 0.4f}));
    Script::Get().FailAt("Volume.GetChannelCount");
    EXPECT_HR(S_OK, Session()->Deliver(MESessionStarted));
    // An unreadable count also empties the array, so no stale levels remain beside a count of 0.
    EXPECT_EQ(Tarquen_GetSoundChannels(), 0u);
    EXPECT_TRUE(Probe().ChannelVolumes().empty());
}

TEST_F(Engine, SetWhileAStartRereadsTheLevelsIsNotLost) {
    Init();
    LoadAndPlay();
    // The host's set lands while the refresh of the next start reads the renderer's levels.
    Script::Get().OnCall("Volume.GetAllVolumes", [] { EXPECT_EQ(Tarquen_SetVolumeChannels(50), -1); });
    // The refresh has begun to read the old levels when the set arrives. It must not store them
    // over the new 0.5, or player and renderer would disagree.
    EXPECT_HR(S_OK, Session()->Deliver(MESessionStarted));
    EXPECT_EQ(Session()->Volume->Sent, std::vector<std::vector<float>>({{0.5f, 0.5f}}));
    EXPECT_EQ(Probe().ChannelVolumes(), TFloatArray({0.5f, 0.5f}));
    EXPECT_EQ(Tarquen_GetSoundChannels(), 2u);
}

TEST_F(Engine, FileWithoutAudioKeepsNoChannels) {
    World::Get().Streams = {{MFMediaType_Video, true}};
    Init();
    ASSERT_EQ(Load(), -1);
    // Stands for a medium with no volume service. The refresh at the start has to cope with that,
    // and the later set still answers -1.
    Session()->Volume = nullptr;
    EXPECT_HR(S_OK, Session()->Deliver(MESessionTopologySet));
    EXPECT_HR(S_OK, Session()->DeliverTopologyReady());
    EXPECT_HR(S_OK, Session()->Deliver(MESessionStarted));
    EXPECT_EQ(Tarquen_GetSoundChannels(), 0u);
    EXPECT_EQ(Tarquen_SetVolumeChannels(50), -1);
}
