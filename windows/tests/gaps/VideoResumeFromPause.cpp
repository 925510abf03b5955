// SPDX-License-Identifier: LGPL-2.1-or-later
// Wine's media session hangs on a Start (on from where it is) while a video is paused: no
// MESessionStarted follows, the position stays however long the Start waits after
// MESessionPaused, and the session answers no later command (a Stop gets no MESessionStopped).
// Backs the skip of the end-to-end case PauseStopPlayVideo.
//   VideoResumeFromPause.exe FIXTURES_FOLDER
#include "GapSession.h"

#include <cstdio>

using namespace gap;

namespace {

int Prove(TPlayback& playback) {
    Report("Pause", playback.Session()->Pause());
    if (!playback.WaitForEvent(MESessionPaused, 3000)) return SetUpFailed("no MESessionPaused", E_FAIL);
    const LONGLONG paused = playback.Position();
    Report("Start while paused", playback.Start());
    const bool started = playback.WaitForEvent(MESessionStarted, 3000);
    const bool moved = playback.WaitForPosition(paused + kSecond / 4, started ? 1000 : 0);
    std::printf("  %s, the position %s (paused at %s)\n", started ? "MESessionStarted" : "no MESessionStarted",
                Ms(playback.Position()).c_str(), Ms(paused).c_str());
    if (moved) return GapClosed("PauseStopPlayVideo", "the paused video went on");
    Report("Stop", playback.Session()->Stop());
    const bool stopped = playback.WaitForEvent(MESessionStopped, 3000);
    return GapPresent(std::string("a Start while a video is paused is ignored, and a Stop after it ") +
                      (stopped ? "is answered" : "gets no MESessionStopped"));
}

}  // namespace

int wmain(int argc, wchar_t** argv) { return ProveWhilePlaying(argc, argv, L"h264_aac.mp4", kSecond / 2, Prove); }
