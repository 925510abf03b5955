// SPDX-License-Identifier: LGPL-2.1-or-later
// Where playback really is, read back from the clock and from the picture of the frames fixture
// at the same moment, and the checks of where a sequence of requests has left playback. Shared by
// the sequence suites of the session and of the exports, each with its own way to look.
#pragma once

#include "FrameNumber.h"
#include "SinkSound.h"

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace tqtest {

// Seek targets of the sequences, in a 10 s clip: far from where playing on from a lost request's
// position takes playback before it is looked at. The first of two seeks back to back lands
// near the start, where the host's look (which sees no answers) cannot take it for the second.
constexpr double kSeekTarget = 6.0, kFirstSeekTarget = 3.0, kNearTheStart = 0.5;

// One look at playback.
struct Where {
    double clock = -1;                           // the clock's position, seconds
    int frame = -1;                              // the frame number the picture shows; -1 when it shows none
    std::chrono::steady_clock::time_point when;  // set by the waits below

    double FrameSeconds() const { return double(frame) / kFixtureFrameRate; }
    // The picture shows the clock's frame, give or take what a look's two readings straddle.
    bool Agrees() const;
};
std::ostream& operator<<(std::ostream& os, const Where& w);

// A suite's way to look at playback: one look, and how the time between two looks passes (a
// Windows host handles its thread's messages meanwhile, so that the library's captions and
// timer reach it).
struct Look {
    std::function<Where()> once;
    std::function<void(std::chrono::milliseconds)> idle = [](std::chrono::milliseconds span) {
        std::this_thread::sleep_for(span);
    };

    Where operator()() const { return once(); }
};

// What a sequence leaves: playback going on, the medium ended at once (a seek past its end),
// playback going on until the medium ends by itself, or the session closed.
struct Outcome {
    enum End { Playing, Ended, PlaysToTheEnd, Closed } end = Playing;
    double from = 0;      // Playing, PlaysToTheEnd: where playback goes on from, seconds
    double rate = 1;      // Playing: the rate it plays at; 0 where any will do
    bool prompt = false;  // Playing: picture and sound run within 0.3 s of the last play request
};

inline Outcome PlayingFrom(double seconds, double rate = 1) { return {Outcome::Playing, seconds, rate}; }
inline Outcome PlayingToTheEndFrom(double seconds) { return {Outcome::PlaysToTheEnd, seconds}; }
// Playing from the start, with picture and sound running within 0.3 s of the last play request.
inline Outcome PromptlyPlayingFromTheStart() { return {Outcome::Playing, 0, 1, true}; }

// A named sequence of one level's steps and what it leaves; a row of a suite's table.
template <class Step>
struct Sequence {
    const char* name;
    std::vector<Step> steps;
    Outcome outcome;
};
template <class Step>
void PrintTo(const Sequence<Step>& s, std::ostream* os) {
    *os << s.name;
}
// The test name of a row (INSTANTIATE_TEST_SUITE_P's name generator).
struct SequenceName {
    template <class Info>
    std::string operator()(const Info& info) const {
        return info.param.name;
    }
};

// Looks until the clock and the picture agree and `landed` holds, up to `timeout`; the look that
// did, or the last one with a failure added.
Where WaitForLanding(const Look& look, const std::function<bool(const Where&)>& landed,
                     std::chrono::milliseconds timeout = std::chrono::seconds(5));

// Expects `at`, the first agreeing look once the requests were carried out, near `from`, and
// playback going on from there: the clock and the picture move on, at `rate` (unless 0).
void ExpectPlayingOnFrom(const Look& look, const Where& at, double from, double rate);

// The held frame of a look that sees no held picture (SequenceHost::LooksAtAHeldPicture).
constexpr int kHeldPictureUnseen = -2;

// Expects the picture to move past `heldFrame` (to show any, for kHeldPictureUnseen) and sound at
// `sink` within 0.3 s of `asked`.
void ExpectPromptStart(const Look& look, int heldFrame, std::chrono::steady_clock::time_point asked, SinkSound& sink);

}  // namespace tqtest
