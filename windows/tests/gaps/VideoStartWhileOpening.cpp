// SPDX-License-Identifier: LGPL-2.1-or-later
// Wine's media session loses a start at a position asked while it starts a video: a player's
// seek right after its load, once the topology was set and the player's own Start made (a Start
// at 6 s, a Start on from there), leaves the clock at 0 with no frame. (Asked before the topology
// is set, the same start at a position is carried out; printed for comparison.) Backs the skip of
// the sequence row SeekWhileOpening, whose seek meets the session in either order.
//   VideoStartWhileOpening.exe FIXTURES_FOLDER
#include "GapSession.h"

#include <cstdio>

using namespace gap;

namespace {

// Opens the frames fixture and seeks it to 6 s before or after its topology is set and started.
// The playback is left to the end of the process: its shutdown is not what this shows, and after
// a lost start it may not return.
bool Seeks(const wchar_t* folder, HWND window, bool afterTheStart) {
    TPlayback& playback = *new TPlayback;
    if (playback.Open(FixturePath(folder, L"frames.mp4"), window)) return false;
    auto seek = [&] {
        Report("Start at 6 s", playback.StartAt(6 * kSecond));
        Report("Start on from there", playback.Start());
    };
    if (!afterTheStart) seek();
    if (!playback.WaitForEvent(MESessionTopologySet, 15000)) return false;
    Report("the player's Start once the topology is set", playback.Start());
    if (afterTheStart) seek();
    const bool there = playback.WaitForPosition(6 * kSecond + kSecond / 4, 5000);
    std::printf("  %s the start: the position %s\n", afterTheStart ? "after" : "before",
                Ms(playback.Position()).c_str());
    return there;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return SetUpFailed("usage: VideoStartWhileOpening.exe FIXTURES_FOLDER", E_INVALIDARG);
    TProcess process;
    if (process.SetUpResult()) return process.SetUpResult();
    const bool before = Seeks(argv[1], process.Window(), false);
    const bool after = Seeks(argv[1], process.Window(), true);
    const std::string seen = std::string("a seek asked before the topology is set ") + (before ? "lands" : "is lost") +
                             ", one asked right after the player's start " + (after ? "lands" : "is lost");
    return after ? GapClosed("SeekWhileOpening", seen) : GapPresent(seen);
}
