// SPDX-License-Identifier: LGPL-2.1-or-later
// Wine's media session does not answer a close while a seek of a video is under way: after a
// player's seek (pause, a Start at a position, a Start on from there), which the session does not
// carry out (WineGap.VideoSeekWhilePlaying), a Close gets no MESessionClosed within the player's
// 1 s close wait. Backs the skip of the sequence row CloseWhileSeeking, and that of a close that
// takes that wait in CloseWhileStarting (now and then, a video's session answers no close right
// after it started either, and its Shutdown does not return).
//   VideoCloseDuringASeek.exe FIXTURES_FOLDER
#include "GapSession.h"

#include <cstdio>

using namespace gap;

namespace {

int Prove(TPlayback& playback) {
    Report("Pause", playback.Session()->Pause());
    playback.WaitForEvent(MESessionPaused, 3000);
    Report("Start at 6 s", playback.StartAt(6 * kSecond));
    Report("Start on from there", playback.Start());
    Report("ClearTopologies", playback.Session()->ClearTopologies());
    const DWORD asked = GetTickCount();
    Report("Close", playback.Session()->Close());
    const bool closed = playback.WaitForEvent(MESessionClosed, 3000);
    const DWORD took = GetTickCount() - asked;
    const std::string seen = closed ? "the close was answered after " + std::to_string(took) + " ms"
                                    : std::string("no MESessionClosed within 3 s of the close");
    return closed && took < 1000 ? GapClosed("CloseWhileSeeking", seen) : GapPresent(seen);
}

}  // namespace

int wmain(int argc, wchar_t** argv) { return ProveWhilePlaying(argc, argv, L"frames.mp4", kSecond / 2, Prove); }
