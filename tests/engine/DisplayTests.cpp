// SPDX-License-Identifier: LGPL-2.1-or-later
// Video display: fitting, aspect-ratio mode, repaint and the window size presets.
#include "EngineFixture.h"

// Checks the display exports against a scripted session and window system. The tests load a
// medium, deliver the session events that give the player its display control, call an export and
// then read what the fakes recorded: window moves, video positions and aspect modes. The exports
// return -1 here even when they do nothing or the renderer fails, so the recordings carry the
// proof, not the results.
struct PresetCase {
    int32_t preset;
    int width, height;  // outer size, borders of 1 and a caption of 20
};

class Presets : public Engine, public ::testing::WithParamInterface<PresetCase> {};

TEST_P(Presets, SizeTheNamedWindowAndRefitTheVideo) {
    const PresetCase& c = GetParam();
    Init();
    LoadAndPlay();
    // Neither the owner nor the video window of the fixture, so the move must follow the handle
    // passed in.
    HWND other = reinterpret_cast<HWND>(0x200003);
    // Loading may already have fitted the video, so the test counts from here and expects exactly
    // one more fit.
    size_t fits = Session()->Display->Positions.size();
    EXPECT_EQ(Tarquen_SetVideoWindow(reinterpret_cast<TARQUEN_HWND>(other), c.preset), -1);
    ASSERT_EQ(Script::Get().WindowMoves.size(), 1u);
    const Script::WindowPos& move = Script::Get().WindowMoves[0];
    EXPECT_EQ(move.window, other);
    EXPECT_EQ(move.insertAfter, HWND_TOP);
    EXPECT_EQ(move.x, 0);
    EXPECT_EQ(move.y, 0);
    EXPECT_EQ(move.cx, c.width);
    EXPECT_EQ(move.cy, c.height);
    EXPECT_EQ(move.flags, 0x0202u);
    EXPECT_EQ(Session()->Display->Positions.size(), fits + 1);
}

// Preset 100 stands for a 320x240 client area: 320 + 2 borders = 322 wide, and 240 + 2 borders +
// 20 caption = 262 high.
INSTANTIATE_TEST_SUITE_P(Engine, Presets,
                         ::testing::Values(PresetCase{100, 322, 262}, PresetCase{101, 482, 382},
                                           PresetCase{102, 642, 502}, PresetCase{103, 1282, 982}));

TEST_F(Engine, PresetsOutsidePlayingOrTheTableDoNothing) {
    Init();
    LoadAndPlay();
    // 99 and 104 lie just outside the valid range of 100 to 103.
    for (int32_t preset : {99, 104, 0, -1}) EXPECT_EQ(Tarquen_SetVideoWindow(WindowNumbered(1), preset), -1);
    // The probe sets the state directly, without session events. Preset 102 is valid, so only the
    // state can hold the move back.
    for (TPlayerState state : {stPaused, stStopped, stOpening, stEmpty}) {
        Probe().SetState(state);
        EXPECT_EQ(Tarquen_SetVideoWindow(WindowNumbered(1), 102), -1);
    }
    EXPECT_TRUE(Script::Get().WindowMoves.empty());
}

TEST_F(Engine, ResizeFitsTheClientAreaOfTheVideoWindow) {
    Init();
    LoadAndPlay();
    Script::Get().Client = RECT{0, 0, 800, 450};
    EXPECT_EQ(Tarquen_SetVideoWindowResize(), -1);
    ASSERT_FALSE(Session()->Display->Positions.empty());
    RECT r = Session()->Display->Positions.back();
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 800);
    EXPECT_EQ(r.bottom, 450);
    EXPECT_TRUE(Session()->Display->WholeFrame.back());
    // A client area that cannot be read: the video is left where it is.
    size_t fits = Session()->Display->Positions.size();
    Script::Get().ClientReadable = false;
    EXPECT_EQ(Tarquen_SetVideoWindowResize(), -1);
    EXPECT_EQ(Session()->Display->Positions.size(), fits);
}

TEST_F(Engine, AspectModeAndRepaintReachTheRendererUnchanged) {
    Init();
    LoadAndPlay();
    for (int32_t mode : {0, 1, 2, 4, 7, -5}) EXPECT_EQ(Tarquen_SetVideoAspectRatioMode(mode), -1);
    // The full list must match, so a mode set during the load would fail too. -5 arrives with its
    // bits unchanged, as the DWORD 4294967291.
    EXPECT_EQ(Session()->Display->Modes, std::vector<DWORD>({0, 1, 2, 4, 7, static_cast<DWORD>(-5)}));
    // The renderer's error comes back from the player's Repaint, while the export still returns
    // -1.
    Session()->Display->RepaintResult = E_UNEXPECTED;
    EXPECT_HR(E_UNEXPECTED, Player().Repaint());
    EXPECT_EQ(Tarquen_RepaintVideo(), -1);
}

TEST_F(Engine, AspectModeNeedsAVideoWindow) {
    Init();
    ASSERT_EQ(Tarquen_MediaLoad(WindowNumbered(0), TQ_WIDE("/media/clip.mp4"), 0), -1);
    EXPECT_HR(S_OK, Session()->Deliver(MESessionTopologySet));
    EXPECT_HR(S_OK, Session()->DeliverTopologyReady());
    // The display control is there, so the missing window alone explains why no mode is set.
    ASSERT_NE(Probe().VideoDisplay(), nullptr);
    EXPECT_TRUE(Session()->Display->Positions.empty()) << "window 0 has no client area";
    EXPECT_EQ(Tarquen_SetVideoAspectRatioMode(1), -1);
    EXPECT_TRUE(Session()->Display->Modes.empty());
}

TEST_F(Engine, WithoutDisplayControlEveryDisplayExportDoesNothing) {
    World::Get().Streams = {{MFMediaType_Audio, true}};
    Init();
    ASSERT_EQ(Load(), -1);
    // Must come before the topology-ready event, because that is when the player takes its
    // services from the session.
    Session()->Display = nullptr;
    EXPECT_HR(S_OK, Session()->Deliver(MESessionTopologySet));
    EXPECT_HR(S_OK, Session()->DeliverTopologyReady());
    // Drops the calls made by the load, so that the GetClientRect check at the end covers only the
    // exports below.
    ClearLog();
    EXPECT_EQ(Tarquen_SetVideoWindowResize(), -1);
    EXPECT_EQ(Tarquen_SetVideoAspectRatioMode(1), -1);
    EXPECT_EQ(Tarquen_RepaintVideo(), -1);
    // Having no display control counts as success, not as an error.
    EXPECT_HR(S_OK, Player().Repaint());
    EXPECT_FALSE(Called("GetClientRect"));
}
