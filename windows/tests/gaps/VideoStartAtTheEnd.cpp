// SPDX-License-Identifier: LGPL-2.1-or-later
// Wine's media session, asked from stopped to start a video at its duration (a player's seek past
// the end), reports it started but plays nothing and never ends: no MESessionEnded, the position
// stays at 0. Audio started at its duration ends at once. Backs the skip of the sequence row
// SeekPastTheEndFromStopped.
//   VideoStartAtTheEnd.exe FIXTURES_FOLDER
#include "GapSession.h"

#include <cstdio>

using namespace gap;

namespace {

int Prove(TPlayback& playback) {
    UINT64 duration = 0;
    if (FAILED(playback.Descriptor()->GetUINT64(MF_PD_DURATION, &duration))) return SetUpFailed("no duration", E_FAIL);
    Report("Stop", playback.Session()->Stop());
    playback.WaitForEvent(MESessionStopped, 3000);
    Report("Start at the duration", playback.StartAt(static_cast<LONGLONG>(duration)));
    Report("Start on from there", playback.Start());
    const bool ended = playback.WaitForEvent(MESessionEnded, 5000);
    const std::string seen = std::string(ended ? "MESessionEnded" : "no MESessionEnded within 5 s") +
                             ", the position " + Ms(playback.Position());
    return ended ? GapClosed("SeekPastTheEndFromStopped", seen) : GapPresent(seen);
}

}  // namespace

int wmain(int argc, wchar_t** argv) { return ProveWhilePlaying(argc, argv, L"frames.mp4", kSecond / 2, Prove); }
