// Request sequences through the exports on the frames fixture, made in one go or with only the
// waits each names; then where playback really is is read back from the position and from the
// frame number in the video window (XGetImage).
#include "E2eHost.h"
#include "PlaybackReadback.h"
#include "XTestHelpers.h"

#include <memory>

using namespace std::chrono_literals;

namespace {

using tqtest::kFirstSeekTarget;
using tqtest::kNearTheStart;
using tqtest::kSeekTarget;
using tqtest::Outcome;
using tqtest::Where;
using Clock = std::chrono::steady_clock;
constexpr uint8_t kEmpty = 0, kPlaying = 2, kClosed = 7;
constexpr double kSecond = 10000000.0;
constexpr double kPastTheEnd = -1.0;  // a seek target: beyond any duration

struct Step {
    enum Kind { Load, WaitPlaying, WaitReady, WaitPosition, WaitSeekUnderWay, Play, Pause, Stop, Seek, Rate, Close, Hold };
    Kind kind;
    double value = 0;  // WaitPosition, Seek (kPastTheEnd: beyond any duration), Hold: seconds; Rate: the rate
};

Step Load() { return {Step::Load}; }
// The player says playing once the session has set the topology, before the first frame.
Step WaitPlaying() { return {Step::WaitPlaying}; }
// The topology is ready: the rate range is known.
Step WaitReady() { return {Step::WaitReady}; }
Step WaitPosition(double seconds) { return {Step::WaitPosition, seconds}; }
// The position shows the last seek's target, sooner than playing on would bring it there.
Step WaitSeekUnderWay() { return {Step::WaitSeekUnderWay}; }
Step Play() { return {Step::Play}; }
Step Pause() { return {Step::Pause}; }
Step Stop() { return {Step::Stop}; }
Step Seek(double seconds) { return {Step::Seek, seconds}; }
Step Rate(double rate) { return {Step::Rate, rate}; }
Step Close() { return {Step::Close}; }
Step Hold(double seconds) { return {Step::Hold, seconds}; }

using SequenceCase = tqtest::Sequence<Step>;
using tqtest::PlayingFrom;
using tqtest::PromptlyPlayingFromTheStart;

const SequenceCase kSequences[] = {
    {"LoadThenSeekAtOnce", {Load(), WaitPlaying(), Seek(kSeekTarget)}, PlayingFrom(kSeekTarget)},
    {"StopThenSeek", {Load(), WaitPosition(0.3), Stop(), Seek(kSeekTarget)}, PlayingFrom(kSeekTarget)},
    {"SeekWhileOpening", {Load(), Seek(kSeekTarget)}, PlayingFrom(kSeekTarget)},
    {"PlayThenSeekAtOnce", {Load(), WaitPosition(0.3), Stop(), Play(), Seek(kSeekTarget)}, PlayingFrom(kSeekTarget)},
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
    // The new file is neither paused nor sped up by a rate meant for the old one.
    {"RateAfterReloadBeforeReady", {Load(), WaitReady(), Load(), Rate(2)}, PlayingFrom(0, 1)},
    {"CloseWhileStarting", {Load(), WaitPlaying(), Close()}, {Outcome::Closed}},
    {"CloseWhileSeeking", {Load(), WaitPlaying(), Seek(kSeekTarget), Close()}, {Outcome::Closed}},
    {"SeekPastTheEndFromStopped", {Load(), WaitPosition(0.3), Stop(), Seek(kPastTheEnd)}, {Outcome::Ended}},
};

class E2eSequence : public E2e, public ::testing::WithParamInterface<SequenceCase> {
protected:
    void SetUp() override {
        if (GetParam().outcome.prompt) {
            sink_ = std::make_unique<NullSinkMonitor>();
            ASSERT_TRUE(sink_->Recording()) << "no private null sink to listen to";
        }
        E2e::SetUp();
    }

    void Run(const Step& step);
    Where Look();

    std::unique_ptr<NullSinkMonitor> sink_;
    double beforeSeek_ = -1;  // the position when the last seek was asked, seconds; -1 before any
    double seekTarget_ = -1;  // where the last seek was asked to go, seconds
    std::chrono::milliseconds closeTook_{0};
    Clock::time_point lastPlay_;
    int heldFrame_ = -1;
};

void E2eSequence::Run(const Step& step) {
    switch (step.kind) {
    case Step::Load: ASSERT_EQ(-1, E2e::Load(Fixture("frames.mp4"))); break;
    case Step::WaitPlaying: ASSERT_TRUE(WaitForState(kPlaying, 10s)) << "state " << int(Tarquen().GetState()); break;
    case Step::WaitReady: ASSERT_TRUE(WaitFor([] { return Tarquen().GetMaxPlayRate() > 0; }, 10s)); break;
    case Step::WaitPosition:
        ASSERT_TRUE(WaitFor([&] { return Tarquen().GetPos() >= step.value * kSecond; }, 10s)) << Tarquen().GetPos();
        break;
    case Step::WaitSeekUnderWay: {
        const auto soonerThanPlaying = std::chrono::duration<double>(seekTarget_ - beforeSeek_ - 0.5);
        ASSERT_TRUE(WaitFor([&] { return Tarquen().GetPos() >= (seekTarget_ - 0.1) * kSecond; },
                            std::chrono::duration_cast<std::chrono::milliseconds>(soonerThanPlaying)))
            << "the seek from " << beforeSeek_ << " s to " << seekTarget_ << " s did not land: " << Look();
        break;
    }
    case Step::Play:
        lastPlay_ = Clock::now();
        ASSERT_EQ(-1, Tarquen().MediaState(2));
        break;
    case Step::Pause: ASSERT_EQ(-1, Tarquen().MediaState(3)); break;
    case Step::Stop: ASSERT_EQ(-1, Tarquen().MediaState(1)); break;
    case Step::Seek:
        beforeSeek_ = Tarquen().GetPos() / kSecond;
        seekTarget_ = step.value;
        ASSERT_EQ(-1, Tarquen().SetPosition(step.value == kPastTheEnd ? ~0ull : uint64_t(step.value * kSecond)));
        break;
    case Step::Rate: ASSERT_EQ(-1, Tarquen().SetRate(float(step.value))); break;
    case Step::Close: {
        const Clock::time_point asked = Clock::now();
        ASSERT_EQ(-1, Tarquen().MediaState(7));
        closeTook_ = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked);
        break;
    }
    case Step::Hold:
        std::this_thread::sleep_for(std::chrono::duration<double>(step.value));
        heldFrame_ = Look().frame;
        break;
    }
}

Where E2eSequence::Look() {
    Where where;
    where.clock = Tarquen().GetPos() / kSecond;
    tqtest::Pixels shown = tqtest::Grab(display_, video_);
    where.frame = tqtest::ReadFrameNumber(shown.rgb.data(), shown.width, shown.height, shown.width);
    return where;
}

TEST_P(E2eSequence, PlaysWhereAsked) {
    const SequenceCase& c = GetParam();
    for (const Step& step : c.steps) ASSERT_NO_FATAL_FAILURE(Run(step));
    const tqtest::Look look = [this] { return Look(); };
    switch (c.outcome.end) {
    case Outcome::Closed:
        // The player waits up to 1000 ms for MESessionClosed and goes on without it.
        EXPECT_LT(closeTook_.count(), 1000) << "the session did not answer the close";
        EXPECT_EQ(kClosed, Tarquen().GetState());
        EXPECT_TRUE(recorder_->WaitForLast("CLOSEED...", 2s)) << ::testing::PrintToString(recorder_->Captions());
        return;
    case Outcome::Ended:
        // From the end it takes a moment; a lost seek plays the clip from the start for 10 s.
        EXPECT_TRUE(WaitForState(kEmpty, 5s)) << "state " << int(Tarquen().GetState()) << " at " << Look();
        return;
    case Outcome::Playing: break;
    }
    if (c.outcome.prompt) {
        ASSERT_NO_FATAL_FAILURE(tqtest::ExpectPromptStart(look, heldFrame_, lastPlay_, *sink_));
    }
    // The host sees no answers: playback has landed once the position is more than 1 s past where
    // the last seek was asked, which playing on does not reach before a seek carried out lands.
    Where at =
        tqtest::WaitForLanding(look, [&](const Where& w) { return beforeSeek_ < 0 || w.clock > beforeSeek_ + 1.0; });
    ASSERT_NO_FATAL_FAILURE(tqtest::ExpectPlayingOnFrom(look, at, c.outcome.from, c.outcome.rate));
    EXPECT_EQ(kPlaying, Tarquen().GetState());
}

INSTANTIATE_TEST_SUITE_P(Sequences, E2eSequence, ::testing::ValuesIn(kSequences), tqtest::SequenceName());

}  // namespace
