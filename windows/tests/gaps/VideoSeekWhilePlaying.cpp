// SPDX-License-Identifier: LGPL-2.1-or-later
// Wine's media session ignores a Start at a position while a video plays: no MESessionStarted
// follows and the position goes on from where it was. Paused first, as a player seeking while
// playing does, it ignores the Start as well (the position stays). Only a Start after a Stop
// seeks (printed for comparison). Backs the skip of the end-to-end case SeekVideoWhilePlaying.
//   VideoSeekWhilePlaying.exe FIXTURES_FOLDER
#include "GapSession.h"

#include <cstdio>

using namespace gap;

namespace {

// Whether the Start just made reached `target`: its MESessionStarted within 3 s, the position
// within half a second of it. The position reached by playing on in that time is farther away.
bool Seeked(TPlayback& playback, LONGLONG target) {
    const bool started = playback.WaitForEvent(MESessionStarted, 3000);
    auto nearTarget = [&] {
        const LONGLONG position = playback.Position();
        return position > target - kSecond / 2 && position < target + kSecond / 2;
    };
    const bool there = playback.PumpUntil(nearTarget, started ? 500 : 0);
    std::printf("  %s, the position %s\n", started ? "MESessionStarted" : "no MESessionStarted",
                Ms(playback.Position()).c_str());
    return there;
}

int Prove(TPlayback& playback) {
    Report("Start at 8 s while playing", playback.StartAt(8 * kSecond));
    const bool whilePlaying = Seeked(playback, 8 * kSecond);
    Report("for comparison, Stop", playback.Session()->Stop());
    playback.WaitForEvent(MESessionStopped, 3000);
    Report("Start at 6 s when stopped", playback.StartAt(6 * kSecond));
    const bool fromStopped = Seeked(playback, 6 * kSecond);
    Report("Pause", playback.Session()->Pause());
    if (!playback.WaitForEvent(MESessionPaused, 3000)) return SetUpFailed("no MESessionPaused", E_FAIL);
    Report("Start at 2 s while paused", playback.StartAt(2 * kSecond));
    const bool whilePaused = Seeked(playback, 2 * kSecond);
    const std::string seen = std::string("a Start at a position ") + (whilePlaying ? "seeks" : "is ignored") +
                             " while a video plays and " + (whilePaused ? "seeks" : "is ignored") +
                             " while it is paused; from stopped it " + (fromStopped ? "seeks" : "does not seek");
    return whilePlaying || whilePaused ? GapClosed("SeekVideoWhilePlaying", seen) : GapPresent(seen);
}

}  // namespace

int wmain(int argc, wchar_t** argv) { return ProveWhilePlaying(argc, argv, L"frames.mp4", kSecond / 2, Prove); }
