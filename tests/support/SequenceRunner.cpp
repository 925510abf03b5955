// SPDX-License-Identifier: LGPL-2.1-or-later
#include "SequenceRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace tqtest {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
constexpr uint8_t kEmpty = 0, kPlaying = 2, kClosed = 7;
constexpr double kSecond = 10000000.0;
constexpr double kClipSeconds = 10.0;

// One row's run: the steps, then the checks of what they left.
class SequenceRun {
public:
    explicit SequenceRun(SequenceHost& host) : host_(host) {}

    void Run(const Step& step);
    void ExpectOutcome(const Outcome& outcome);

private:
    bool IdleUntil(const std::function<bool()>& done, milliseconds timeout);
    void Seek(double seconds);
    void ExpectClosed();
    void ExpectPlaysToTheEnd(double from);
    // The first look where the clock and the picture agree once the requests were carried out.
    Where Landing();

    SequenceHost& host_;
    const Look look_{[this] { return host_.Look(); }, [this](milliseconds span) { host_.Idle(span); }};
    double beforeSeek_ = -1;  // the position when the last seek was asked, seconds; -1 before any
    double seekTarget_ = -1;  // where the last seek was asked to go, seconds
    milliseconds closeTook_{0};
    Clock::time_point lastPlay_;
    int heldFrame_ = -1;
};

bool SequenceRun::IdleUntil(const std::function<bool()>& done, milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() > deadline) return false;
        host_.Idle(10ms);
    }
    return true;
}

void SequenceRun::Seek(double seconds) {
    beforeSeek_ = host_.GetPos() / kSecond;
    seekTarget_ = seconds;
    ASSERT_EQ(-1, host_.SetPosition(seconds == kPastTheEnd ? ~0ull : uint64_t(seconds * kSecond)));
}

void SequenceRun::Run(const Step& step) {
    switch (step.kind) {
        case Step::Load: ASSERT_EQ(-1, host_.LoadFrames()); break;
        case Step::WaitPlaying:
            ASSERT_TRUE(IdleUntil([&] { return host_.GetState() == kPlaying; }, 10s))
                << "state " << int(host_.GetState());
            break;
        case Step::WaitReady: ASSERT_TRUE(IdleUntil([&] { return host_.GetMaxPlayRate() > 0; }, 10s)); break;
        case Step::WaitPosition:
            ASSERT_TRUE(IdleUntil([&] { return host_.GetPos() >= step.value * kSecond; }, 10s)) << host_.GetPos();
            break;
        case Step::WaitSeekUnderWay: {
            const auto soonerThanPlaying = std::chrono::duration<double>(seekTarget_ - beforeSeek_ - 0.5);
            ASSERT_TRUE(IdleUntil([&] { return host_.GetPos() >= (seekTarget_ - 0.1) * kSecond; },
                                  std::chrono::duration_cast<milliseconds>(soonerThanPlaying)))
                << "the seek from " << beforeSeek_ << " s to " << seekTarget_ << " s did not land: " << look_();
            break;
        }
        case Step::Play:
            lastPlay_ = Clock::now();
            ASSERT_EQ(-1, host_.MediaState(2));
            break;
        case Step::Pause: ASSERT_EQ(-1, host_.MediaState(3)); break;
        case Step::Stop: ASSERT_EQ(-1, host_.MediaState(1)); break;
        case Step::Seek: Seek(step.value); break;
        case Step::Rate: ASSERT_EQ(-1, host_.SetRate(float(step.value))); break;
        case Step::Close: {
            const Clock::time_point asked = Clock::now();
            ASSERT_EQ(-1, host_.MediaState(7));
            closeTook_ = std::chrono::duration_cast<milliseconds>(Clock::now() - asked);
            break;
        }
        case Step::Hold:
            host_.Idle(std::chrono::duration_cast<milliseconds>(std::chrono::duration<double>(step.value)));
            heldFrame_ = host_.LooksAtAHeldPicture() ? look_().frame : kHeldPictureUnseen;
            break;
    }
}

void SequenceRun::ExpectClosed() {
    // The player waits up to 1000 ms for MESessionClosed and goes on without it.
    if (closeTook_.count() >= 1000) {
        const std::string why = host_.WhyACloseTakesItsWait();
        if (!why.empty()) GTEST_SKIP() << "the close took " << closeTook_.count() << " ms: " << why;
    }
    EXPECT_LT(closeTook_.count(), 1000) << "the session did not answer the close";
    EXPECT_EQ(kClosed, host_.GetState());
    EXPECT_TRUE(host_.WaitForLastCaption("CLOSEED...", 2s)) << host_.Captions();
}

Where SequenceRun::Landing() {
    // The host sees no answers: playback has landed once the position is more than 1 s past where
    // the last seek was asked, which playing on does not reach before a seek carried out lands.
    return WaitForLanding(look_, [&](const Where& w) { return beforeSeek_ < 0 || w.clock > beforeSeek_ + 1.0; });
}

void SequenceRun::ExpectPlaysToTheEnd(double from) {
    // The picture shows the last second of the clip, then the medium ends by itself.
    double furthest = 0;
    const bool ended = IdleUntil(
        [&] {
            const Where w = look_();
            if (w.Agrees()) furthest = std::max(furthest, w.clock);
            return host_.GetState() == kEmpty;
        },
        std::chrono::duration_cast<milliseconds>(std::chrono::duration<double>(kClipSeconds - from + 3)));
    EXPECT_TRUE(ended) << "state " << int(host_.GetState()) << " at " << look_();
    EXPECT_GE(furthest, kClipSeconds - 1) << "the furthest look where the clock and the picture agreed";
    EXPECT_TRUE(host_.WaitForLastCaption("EMPTY...", 2s)) << host_.Captions();
}

void SequenceRun::ExpectOutcome(const Outcome& outcome) {
    switch (outcome.end) {
        case Outcome::Closed: ExpectClosed(); return;
        case Outcome::Ended:
            // From the end it takes a moment; a lost seek plays the clip from the start for 10 s.
            EXPECT_TRUE(IdleUntil([&] { return host_.GetState() == kEmpty; }, 5s))
                << "state " << int(host_.GetState()) << " at " << look_();
            return;
        case Outcome::PlaysToTheEnd: {
            const Where at = Landing();
            ASSERT_NO_FATAL_FAILURE(ExpectPlayingOnFrom(look_, at, outcome.from, 1));
            ExpectPlaysToTheEnd(outcome.from);
            return;
        }
        case Outcome::Playing: break;
    }
    if (outcome.prompt) {
        ASSERT_NO_FATAL_FAILURE(ExpectPromptStart(look_, heldFrame_, lastPlay_, host_.Sink()));
    }
    const Where at = Landing();
    ASSERT_NO_FATAL_FAILURE(ExpectPlayingOnFrom(look_, at, outcome.from, outcome.rate));
    EXPECT_EQ(kPlaying, host_.GetState());
}

}  // namespace

void RunSequence(const SequenceCase& row, SequenceHost& host) {
    SequenceRun run(host);
    for (const Step& step : row.steps) ASSERT_NO_FATAL_FAILURE(run.Run(step));
    run.ExpectOutcome(row.outcome);
}

}  // namespace tqtest
