// SPDX-License-Identifier: LGPL-2.1-or-later
// The request sequences through the exports on the frames fixture, made in one go or with only
// the waits each names, and what each leaves: one table for the Linux library's suite
// (tests/e2e/SequenceTests.cpp) and for Tarquen.dll's under Wine (windows/e2e/DllSequenceTests.cpp),
// each of which runs a row through its own host (SequenceRunner.h). The Windows build names its
// tests after the rows, read from the lines that open them here ("    {\"Name\",").
#pragma once

#include "PlaybackReadback.h"

namespace tqtest {

constexpr double kPastTheEnd = -1.0;  // a seek target: beyond any duration
constexpr double kNearTheEnd = 8.5;   // a seek target 1.5 s before the end of the 10 s clip

struct Step {
    enum Kind {
        Load,
        WaitPlaying,
        WaitReady,
        WaitPosition,
        WaitSeekUnderWay,
        Play,
        Pause,
        Stop,
        Seek,
        Rate,
        Close,
        Hold
    };
    Kind kind;
    double value = 0;  // WaitPosition, Seek (kPastTheEnd: beyond any duration), Hold: seconds; Rate: the rate
};

// Tarquen_MediaLoad of the frames fixture into the video window.
inline Step Load() { return {Step::Load}; }
// The player says playing once the session has set the topology, before the first frame.
inline Step WaitPlaying() { return {Step::WaitPlaying}; }
// The topology is ready: the rate range is known.
inline Step WaitReady() { return {Step::WaitReady}; }
inline Step WaitPosition(double seconds) { return {Step::WaitPosition, seconds}; }
// The position shows the last seek's target, sooner than playing on would bring it there.
inline Step WaitSeekUnderWay() { return {Step::WaitSeekUnderWay}; }
inline Step Play() { return {Step::Play}; }
inline Step Pause() { return {Step::Pause}; }
inline Step Stop() { return {Step::Stop}; }
inline Step Seek(double seconds) { return {Step::Seek, seconds}; }
inline Step Rate(double rate) { return {Step::Rate, rate}; }
inline Step Close() { return {Step::Close}; }
inline Step Hold(double seconds) { return {Step::Hold, seconds}; }

using SequenceCase = Sequence<Step>;

inline const SequenceCase kSequences[] = {
    {"LoadThenSeekAtOnce", {Load(), WaitPlaying(), Seek(kSeekTarget)}, PlayingFrom(kSeekTarget)},
    {"StopThenSeek", {Load(), WaitPosition(0.3), Stop(), Seek(kSeekTarget)}, PlayingFrom(kSeekTarget)},
    {"SeekWhileOpening", {Load(), Seek(kSeekTarget)}, PlayingFrom(kSeekTarget)},
    {"PlayThenSeekAtOnce", {Load(), WaitPosition(0.3), Stop(), Play(), Seek(kSeekTarget)}, PlayingFrom(kSeekTarget)},
    {"SeekWhilePausedThenPlay",
     {Load(), WaitPosition(0.3), Pause(), Seek(kSeekTarget), Play()},
     PlayingFrom(kSeekTarget)},
    // The first rate change while playing pauses; the host then plays.
    {"SeekThenRateAtOnce", {Load(), WaitReady(), Seek(kSeekTarget), Rate(2), Play()}, PlayingFrom(kSeekTarget, 2)},
    {"RateThenSeek", {Load(), WaitReady(), Rate(2), Seek(kSeekTarget)}, PlayingFrom(kSeekTarget, 2)},
    {"TwoSeeksBackToBack",
     {Load(), WaitPosition(0.3), Seek(kNearTheStart), Seek(kSeekTarget)},
     PlayingFrom(kSeekTarget)},
    {"SeekDuringASeek",
     {Load(), WaitPosition(0.3), Seek(kFirstSeekTarget), WaitSeekUnderWay(), Seek(kSeekTarget)},
     PlayingFrom(kSeekTarget)},
    {"PauseAtOnceAfterStartThenPlay", {Load(), WaitPlaying(), Pause(), Play()}, PlayingFrom(0)},
    {"StopAtOnceAfterStartThenPlay", {Load(), WaitPlaying(), Stop(), Play()}, PlayingFrom(0)},
    {"PauseBeforeTheFirstFrameThenPlayLater",
     {Load(), WaitPlaying(), Pause(), Hold(2), Play()},
     PromptlyPlayingFromTheStart()},
    {"StopBeforeTheFirstFrameThenPlayLater",
     {Load(), WaitPlaying(), Stop(), Hold(2), Play()},
     PromptlyPlayingFromTheStart()},
    // The new file plays from its start: playing on with the old one would be past 1.5 s.
    {"LoadWhilePlaying", {Load(), WaitPosition(1.5), Load()}, PlayingFrom(0)},
    // The new file is neither paused nor sped up by a rate meant for the old one.
    {"RateAfterReloadBeforeReady", {Load(), WaitReady(), Load(), Rate(2)}, PlayingFrom(0, 1)},
    {"PlayToTheEnd", {Load(), WaitPosition(0.3), Stop(), Seek(kNearTheEnd)}, PlayingToTheEndFrom(kNearTheEnd)},
    {"CloseWhileStarting", {Load(), WaitPlaying(), Close()}, {Outcome::Closed}},
    {"CloseWhileSeeking", {Load(), WaitPlaying(), Seek(kSeekTarget), Close()}, {Outcome::Closed}},
    {"SeekPastTheEndFromStopped", {Load(), WaitPosition(0.3), Stop(), Seek(kPastTheEnd)}, {Outcome::Ended}},
};

}  // namespace tqtest
