// SPDX-License-Identifier: LGPL-2.1-or-later
// The export frame: results without a player, the player's life through Init and Free, failure
// values, and the About box's dialog procedure.
#include "EngineFixture.h"
#include "api/AboutBox.h"

#include <cstring>

namespace {

// Nothing sets this back to zero, so it counts over the whole run of the program. The test that
// reads it expects no call at all.
int callbacks = 0;
void WINAPI CountCallback(int32_t, const TARQUEN_WCHAR*, const TARQUEN_WCHAR*, void*) { ++callbacks; }

}  // namespace

TEST_F(Engine, ExportsWithoutAPlayerChangeNothing) {
    ASSERT_EQ(MfPlayer, nullptr);
    EXPECT_EQ(Tarquen_Free(), -1);
    EXPECT_EQ(Tarquen_MediaLoad(WindowNumbered(1), TQ_WIDE("/media/clip.mp4"), 0), -1);
    EXPECT_EQ(Tarquen_MediaState(2), -1);
    EXPECT_EQ(Tarquen_SetVideoWindowResize(), -1);
    EXPECT_EQ(Tarquen_SetVideoAspectRatioMode(1), -1);
    EXPECT_EQ(Tarquen_SetVolumeChannels(50), -1);
    EXPECT_EQ(Tarquen_SetPosition(10), -1);
    EXPECT_EQ(Tarquen_SetRate(2.0f), -1);
    EXPECT_EQ(Tarquen_RepaintVideo(), -1);
    EXPECT_EQ(Tarquen_SetPlayMode(0), -1);
    // Written as a number to pin the value callers receive. Another test compares the same result
    // with stNoPlayer, so the two must stay equal.
    EXPECT_EQ(Tarquen_GetState(), 8);
    EXPECT_EQ(Tarquen_GetPos(), 0);
    EXPECT_EQ(Tarquen_GetLength(), 0u);
    EXPECT_EQ(Tarquen_GetSoundChannels(), 0u);
    EXPECT_EQ(Tarquen_GetCurrentFrame(nullptr), -1);
    EXPECT_EQ(Tarquen_GetEnumerateCaptureDevices(1, &CountCallback), -1);
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(Tarquen_GetMaxPlayRate(), 0.0f);
    EXPECT_EQ(Tarquen_GetMinPlayRate(), 0.0f);
    EXPECT_EQ(Tarquen_SetVideoWindow(WindowNumbered(1), 102), -1);
    // All slots start as null, so the loop below would notice an export that writes to them before
    // it finds that there is no player.
    TARQUEN_BSTR slots[14] = {};
    EXPECT_EQ(Tarquen_GetMediaInfo(slots), -1);
    for (TARQUEN_BSTR s : slots) EXPECT_EQ(s, nullptr);
    // No scripted call was made either: each export has to look for the player before it touches
    // the system.
    EXPECT_TRUE(Script::Get().Calls().empty());
    EXPECT_TRUE(CaptionsSeen().empty());
    EXPECT_EQ(MfPlayer, nullptr);
}

TEST_F(Engine, InitOnceThenFreeThenAFreshPlayer) {
    Init();
    TMfPlayer* first = MfPlayer;
    ASSERT_EQ(Tarquen_SetPlayMode(0), -1);
    HWND other = reinterpret_cast<HWND>(0x300000);
    // A second Init answers 0 and changes nothing: the player, the owner window and the single
    // startup all stay those of the first call.
    EXPECT_EQ(Tarquen_Init(reinterpret_cast<TARQUEN_HWND>(other), 0), 0);
    EXPECT_EQ(MfPlayer, first);
    EXPECT_EQ(OwnerWindow, kOwner);
    EXPECT_EQ(World::Get().Startups, 1);
    // Read now, because the player that owns the handle is gone after Free and the probe could no
    // longer give it.
    HANDLE closeEvent = Probe().CloseEvent();
    EXPECT_EQ(Tarquen_Free(), -1);
    EXPECT_EQ(MfPlayer, nullptr);
    EXPECT_FALSE(ScriptedEventAlive(closeEvent)) << "a player freed without a session closes its event too";
    EXPECT_EQ(OwnerWindow, kOwner) << "Free leaves the owner window";
    EXPECT_EQ(Tarquen_Free(), -1);
    EXPECT_EQ(Tarquen_GetState(), stNoPlayer);
    ClearLog();
    // After Free the same arguments succeed, and only now does the other window become the owner.
    EXPECT_EQ(Tarquen_Init(reinterpret_cast<TARQUEN_HWND>(other), 0), -1);
    EXPECT_EQ(OwnerWindow, other);
    EXPECT_EQ(Tarquen_GetState(), stEmpty);
    EXPECT_EQ(Probe().PlayMode(), pmFile);
    EXPECT_EQ(CaptionsSeen(), Captions({"EMPTY..."}));
}

TEST_F(Engine, InternalFailuresBecomeTheFailureValues) {
    Init();
    LoadAndPlay();
    // An assertion of the first rate change: the clock gives no time.
    Script::Get().FailAt("Session.GetClock");
    // The exports answer -1 for success and 0 for failure. The exception of the assertion must end
    // at the export and come out as 0.
    EXPECT_EQ(Tarquen_SetRate(2.0f), 0);
    // The open's assertion: CreateSession finds the state moved.
    Script::Get().OnCall("Caption:CLOSEED...", [this] { Probe().SetState(stStopped); });
    // The hook runs when the closing caption of the old medium is written, in the middle of this
    // load. The state it sets is no longer the one the open expects, and stStopped is still there
    // afterwards.
    EXPECT_EQ(Load(), 0);
    EXPECT_NE(MfPlayer, nullptr) << "the player outlives its failures";
    EXPECT_EQ(Tarquen_GetState(), stStopped);
}

TEST_F(Engine, AboutDialogClosesOnOkAndCloseOnly) {
    HWND dialog = reinterpret_cast<HWND>(0x400000);
    struct Case {
        UINT message;
        WPARAM wParam;
        INT_PTR result;
        bool ends;
    } cases[] = {{WM_INITDIALOG, 0, -1, false},    {WM_CLOSE, 0, -1, true},         {WM_COMMAND, IDOK, -1, true},
                 {WM_COMMAND, IDCANCEL, 0, false}, {WM_COMMAND, 0x10001, 0, false}, {WM_TIMER, 1, 0, false},
                 {WM_KEYDOWN, 27, 0, false}};
    // A result of -1 means the message was handled, 0 that it was not. The wParam 0x10001 has IDOK
    // in its low word and 1 as the notification code in its high word. It must not close the
    // dialog, so the whole value counts and not just the low word.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The ends are collected in a list that outlives the row, so a dialog closed by an earlier
        // row would otherwise be counted again.
        Script::Get().DialogEnds.clear();
        EXPECT_EQ(AboutDialogProc(dialog, c.message, c.wParam, 0), c.result);
        // Comparing the whole list shows that the dialog is ended exactly once and with the result
        // 1, or not at all.
        EXPECT_EQ(Script::Get().DialogEnds, c.ends ? std::vector<INT_PTR>({1}) : std::vector<INT_PTR>());
    }
}
