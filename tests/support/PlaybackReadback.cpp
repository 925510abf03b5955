// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PlaybackReadback.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tqtest {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr double kAgreement = 0.3;  // seconds between the clock and the frame shown
constexpr double kPrompt = 0.3;     // seconds from a play request to picture and sound

// Looks every 10 ms until `done` holds of a look, up to `timeout`; false after it.
bool LookUntil(const Look& look, Where* seen, milliseconds timeout, const std::function<bool(const Where&)>& done) {
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        const Clock::time_point now = Clock::now();
        *seen = look();
        seen->when = now;
        if (done(*seen)) return true;
        if (Clock::now() > deadline) return false;
        look.idle(milliseconds(10));
    }
}

long long MillisecondsFrom(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration_cast<milliseconds>(to - from).count();
}

}  // namespace

bool Where::Agrees() const { return frame >= 0 && std::fabs(FrameSeconds() - clock) <= kAgreement; }

std::ostream& operator<<(std::ostream& os, const Where& w) {
    return os << "clock " << w.clock << " s, frame " << w.frame << " (" << w.FrameSeconds() << " s)";
}

Where WaitForLanding(const Look& look, const std::function<bool(const Where&)>& landed, milliseconds timeout) {
    Where seen;
    if (!LookUntil(look, &seen, timeout, [&](const Where& w) { return w.Agrees() && landed(w); }))
        ADD_FAILURE() << "the clock and the picture never agreed where playback landed; last look: " << seen;
    return seen;
}

void ExpectPlayingOnFrom(const Look& look, const Where& at, double from, double rate) {
    const double speed = rate > 0 ? rate : 1.0;
    // The look follows the last answer by at most a few hundred ms on a loaded machine; a lost
    // request leaves playback seconds away.
    const double latest = from + 0.5 + 0.5 * speed;
    EXPECT_GE(at.clock, from - 0.15) << at;
    EXPECT_LE(at.clock, latest) << at;
    EXPECT_GE(at.FrameSeconds(), from - 0.15 - kAgreement) << at;
    EXPECT_LE(at.FrameSeconds(), latest + kAgreement) << at;

    Where moving, later;
    ASSERT_TRUE(LookUntil(look, &moving, milliseconds(5000),
                          [&](const Where& w) { return w.clock > at.clock && w.Agrees() && w.frame > at.frame; }))
        << "playback does not go on from " << at << "; last look: " << moving;
    // Its rate while it runs: spans in which the clock stands (a loaded machine's stall) are left out.
    Where last = moving;
    double ran = 0, advanced = 0;
    ASSERT_TRUE(LookUntil(look, &later, milliseconds(5000),
                          [&](const Where& w) {
                              if (w.clock > last.clock) {
                                  ran += std::chrono::duration<double>(w.when - last.when).count();
                                  advanced += w.clock - last.clock;
                              }
                              last = w;
                              return w.clock >= moving.clock + 0.6 * speed && w.Agrees();
                          }))
        << "playback stops at " << later << " after " << moving;
    if (rate > 0) {
        EXPECT_NEAR(rate, advanced / ran, 0.4 * rate)
            << advanced << " s played in " << ran << " s from " << moving << " to " << later;
    }
}

void ExpectPromptStart(const Look& look, int heldFrame, Clock::time_point asked, SinkSound& sink) {
    if (heldFrame == kHeldPictureUnseen)
        heldFrame = -1;
    else
        ASSERT_GE(heldFrame, 0) << "no picture while held";
    Where seen;
    ASSERT_TRUE(LookUntil(look, &seen, milliseconds(5000), [&](const Where& w) { return w.frame > heldFrame; }))
        << "the picture stays at frame " << heldFrame << "; last look: " << seen;
    EXPECT_LE(MillisecondsFrom(asked, seen.when), kPrompt * 1000)
        << "the picture moved on from frame " << heldFrame << " only " << MillisecondsFrom(asked, seen.when)
        << " ms after the play request";
    Clock::time_point sound = sink.SoundAfter(asked, 0.1f, milliseconds(5000));
    ASSERT_NE(Clock::time_point::max(), sound) << "no sound after the play request";
    EXPECT_LE(MillisecondsFrom(asked, sound), kPrompt * 1000)
        << "sound came " << MillisecondsFrom(asked, sound) << " ms after the play request";
}

}  // namespace tqtest
