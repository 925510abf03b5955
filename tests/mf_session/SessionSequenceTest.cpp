// SPDX-License-Identifier: LGPL-2.1-or-later
// Request sequences through the session on the frames fixture, sent in one go or with only the
// waits each names, as a host's player sends them (a seek: Pause while started, Start at the
// position, Start). Each request is answered by its own event, in request order; then where
// playback really is is read back from the clock and from the frame number in the picture.
#include "NullSinkMonitor.h"
#include "PlaybackReadback.h"
#include "SessionTestSupport.h"

#include <algorithm>
#include <memory>
#include <sstream>

namespace {

using namespace std::chrono_literals;
using tqtest::kFirstSeekTarget;
using tqtest::kNearTheStart;
using tqtest::kSeekTarget;
using tqtest::Outcome;
using tqtest::Where;
using Clock = std::chrono::steady_clock;
constexpr double kSecond = 10000000.0;
constexpr double kToTheEnd = -1.0;  // a seek target: the duration

struct Step {
    enum Kind { Load, Start, StartAt, Pause, Stop, Rate, Close, Await, Hold } kind;
    double value = 0;                  // StartAt: seconds (kToTheEnd: the duration); Rate: the rate; Hold: seconds
    MediaEventType event = MEUnknown;  // Await: the event awaited
    bool mayBeRefused = false;         // Rate: the session may refuse it (no topology ready)
};

Step Load() { return {Step::Load}; }
Step Start() { return {Step::Start}; }
Step StartAt(double seconds) { return {Step::StartAt, seconds}; }
Step Pause() { return {Step::Pause}; }
Step Stop() { return {Step::Stop}; }
Step Rate(double rate) { return {Step::Rate, rate}; }
Step RateBeforeReady(double rate) { return {Step::Rate, rate, MEUnknown, true}; }
Step Close() { return {Step::Close}; }
Step Await(MediaEventType event) { return {Step::Await, 0, event}; }
Step Hold(double seconds) { return {Step::Hold, seconds}; }

using SequenceCase = tqtest::Sequence<Step>;
using tqtest::PlayingFrom;
using tqtest::PromptlyPlayingFromTheStart;

const SequenceCase kSequences[] = {
    {"LoadThenSeekAtOnce", {Load(), Start(), Pause(), StartAt(kSeekTarget), Start()}, PlayingFrom(kSeekTarget)},
    {"StopThenSeek",
     {Load(), Start(), Await(MESessionStarted), Stop(), StartAt(kSeekTarget), Start()},
     PlayingFrom(kSeekTarget)},
    {"SeekWhileOpening", {Load(), StartAt(kSeekTarget), Start()}, PlayingFrom(kSeekTarget)},
    {"PlayThenSeekAtOnce",
     {Load(), Start(), Await(MESessionStarted), Stop(), Start(), Pause(), StartAt(kSeekTarget), Start()},
     PlayingFrom(kSeekTarget)},
    // The player's first rate change while playing pauses; the host then plays.
    {"SeekThenRateAtOnce",
     {Load(), Start(), Await(MESessionTopologyStatus), Pause(), StartAt(kSeekTarget), Start(), Pause(), Rate(2),
      Start()},
     PlayingFrom(kSeekTarget, 2)},
    {"RateThenSeek",
     {Load(), Start(), Await(MESessionTopologyStatus), Pause(), Rate(2), Pause(), StartAt(kSeekTarget), Start()},
     PlayingFrom(kSeekTarget, 2)},
    {"TwoSeeksBackToBack",
     {Load(), Start(), Await(MESessionStarted), Pause(), StartAt(kNearTheStart), Start(), Pause(), StartAt(kSeekTarget),
      Start()},
     PlayingFrom(kSeekTarget)},
    // The second seek comes once the first one's pause is answered: its start is under way.
    {"SeekDuringASeek",
     {Load(), Start(), Await(MESessionStarted), Pause(), StartAt(kFirstSeekTarget), Start(), Await(MESessionPaused),
      Pause(), StartAt(kSeekTarget), Start()},
     PlayingFrom(kSeekTarget)},
    {"PauseAtOnceAfterStartThenPlay", {Load(), Start(), Pause(), Start()}, PlayingFrom(0)},
    {"StopAtOnceAfterStartThenPlay", {Load(), Start(), Stop(), Start()}, PlayingFrom(0)},
    {"PauseBeforeTheFirstFrameThenPlayLater",
     {Load(), Start(), Pause(), Hold(2), Start()},
     PromptlyPlayingFromTheStart()},
    {"StopBeforeTheFirstFrameThenPlayLater",
     {Load(), Start(), Stop(), Hold(2), Start()},
     PromptlyPlayingFromTheStart()},
    // The rate control of the first topology, used while the second one is not ready.
    {"RateAfterReloadBeforeReady",
     {Load(), Start(), Await(MESessionTopologyStatus), Load(), RateBeforeReady(2), Start()},
     PlayingFrom(0, 0)},
    {"CloseWhileStarting", {Load(), Start(), Close()}, {Outcome::Closed}},
    {"CloseWhileSeeking",
     {Load(), Start(), Await(MESessionStarted), Pause(), StartAt(kSeekTarget), Start(), Close()},
     {Outcome::Closed}},
    {"SeekPastTheEndFromStopped",
     {Load(), Start(), Await(MESessionStarted), Stop(), StartAt(kToTheEnd), Start()},
     {Outcome::Ended}},
};

// The answer a request owes: its event and, for a start, where it starts.
struct Answer {
    MediaEventType type;
    double start = -1;   // Started: seconds
    bool exact = false;  // Started: at exactly `start` (a position was asked), else from there on
};

bool IsAnswer(MediaEventType type) {
    switch (type) {
        case MESessionTopologySet:
        case MESessionStarted:
        case MESessionPaused:
        case MESessionStopped:
        case MESessionRateChanged:
        case MESessionClosed:
        case MEError: return true;
        default: return false;
    }
}

const char* Name(MediaEventType type) {
    switch (type) {
        case MESessionTopologySet: return "TopologySet";
        case MESessionStarted: return "Started";
        case MESessionPaused: return "Paused";
        case MESessionStopped: return "Stopped";
        case MESessionRateChanged: return "RateChanged";
        case MESessionClosed: return "Closed";
        case MEError: return "Error";
        default: return "other";
    }
}

std::string Describe(const std::vector<Answer>& answers) {
    std::ostringstream text;
    for (const Answer& a : answers) {
        text << Name(a.type);
        if (a.start >= 0) text << "(" << a.start << ")";
        text << " ";
    }
    return text.str();
}

class SessionSequenceTest : public SessionTest, public ::testing::WithParamInterface<SequenceCase> {
protected:
    void SetUp() override {
        if (GetParam().outcome.prompt) {
            sink_ = std::make_unique<NullSinkMonitor>();
            ASSERT_TRUE(sink_->Recording()) << "no private null sink to listen to";
        }
        SessionTest::SetUp();
    }
    void TearDown() override {
        for (OpenedMedia& earlier : earlier_) earlier.source->Shutdown();
        SessionTest::TearDown();
    }

    void Run(const Step& step);
    void Owe(MediaEventType type, double start = -1, bool exact = false) { owed_.push_back({type, start, exact}); }
    void TakeRateControl();
    std::vector<Answer> Answers(bool closing);
    void ExpectAnswersInRequestOrder(bool closing);

    std::unique_ptr<NullSinkMonitor> sink_;
    std::vector<OpenedMedia> earlier_;  // the topologies a reload replaced
    ComPtr<IMFRateControl> rate_;       // the last one the session gave, as the player keeps it
    std::vector<Answer> owed_;
    double requested_ = 0;  // where the requests so far leave the presentation, seconds
    size_t awaitFrom_ = 0;
    Clock::time_point lastStart_;
    int heldFrame_ = -1;
};

void SessionSequenceTest::Run(const Step& step) {
    PROPVARIANT start;
    PropVariantInit(&start);
    switch (step.kind) {
        case Step::Load:
            if (media_.source) earlier_.push_back(std::move(media_));
            media_ = {};
            ASSERT_OK(OpenMedia(FixturePath("frames.mp4"), RendererKind::Real, &media_));
            ASSERT_OK(session_->SetTopology(MFSESSION_SETTOPOLOGY_IMMEDIATE, media_.topology.Get()));
            Owe(MESessionTopologySet);
            requested_ = 0;
            break;
        case Step::Start:
            lastStart_ = Clock::now();
            ASSERT_OK(session_->Start(&GUID_NULL, &start));
            Owe(MESessionStarted, requested_);
            break;
        case Step::StartAt: {
            UINT64 duration = 0;
            ASSERT_OK(media_.descriptor->GetUINT64(MF_PD_DURATION, &duration));
            start.vt = VT_I8;
            start.hVal = step.value == kToTheEnd ? LONGLONG(duration) : LONGLONG(step.value * kSecond);
            ASSERT_OK(session_->Start(&GUID_NULL, &start));
            requested_ = start.hVal / kSecond;
            Owe(MESessionStarted, requested_, true);
            break;
        }
        case Step::Pause:
            ASSERT_OK(session_->Pause());
            Owe(MESessionPaused);
            break;
        case Step::Stop:
            ASSERT_OK(session_->Stop());
            Owe(MESessionStopped);
            requested_ = 0;
            break;
        case Step::Rate: {
            ASSERT_TRUE(rate_) << "no rate control yet";
            HRESULT hr = rate_->SetRate(FALSE, float(step.value));
            if (!step.mayBeRefused) {
                EXPECT_OK(hr);
            }
            if (SUCCEEDED(hr)) Owe(MESessionRateChanged);
            break;
        }
        case Step::Close:
            ASSERT_OK(session_->Close());
            Owe(MESessionClosed);
            break;
        case Step::Await: {
            int seen = recorder_->WaitFor(step.event, 10s, awaitFrom_);
            ASSERT_GE(seen, 0) << "no " << Name(step.event) << " (" << step.event << ")";
            awaitFrom_ = size_t(seen) + 1;
            TakeRateControl();
            break;
        }
        case Step::Hold:
            std::this_thread::sleep_for(std::chrono::duration<double>(step.value));
            heldFrame_ = FrameShown();
            break;
    }
}

void SessionSequenceTest::TakeRateControl() {
    ComPtr<IMFRateControl> control;
    if (SUCCEEDED(MFGetService(session_.Get(), MF_RATE_CONTROL_SERVICE, IID_IMFRateControl,
                               reinterpret_cast<void**>(control.GetAddressOf()))))
        rate_ = control;
}

// The answers so far; each a success, except those a close cut off.
std::vector<Answer> SessionSequenceTest::Answers(bool closing) {
    std::vector<Answer> answers;
    for (const SeenEvent& e : recorder_->Events()) {
        if (!IsAnswer(e.type)) continue;
        if (!closing) {
            EXPECT_OK(e.status) << Name(e.type) << " answered with a failure";
        }
        answers.push_back({e.type, e.type == MESessionStarted && e.valueType == VT_I8 ? e.valueI8 / kSecond : -1});
    }
    return answers;
}

// One answer for each request, in request order, each start where it was asked to start; a close
// may cut off the answers of the requests before it.
void SessionSequenceTest::ExpectAnswersInRequestOrder(bool closing) {
    const std::vector<Answer> seen = Answers(closing);
    const std::string story = "requests owe " + Describe(owed_) + "\nthe session answered " + Describe(seen);
    size_t next = 0;
    for (const Answer& answer : seen) {
        while (closing && next < owed_.size() && owed_[next].type != answer.type) ++next;
        if (next == owed_.size() || owed_[next].type != answer.type) {
            ADD_FAILURE() << "an answer out of request order\n" << story;
            return;
        }
        const Answer& owed = owed_[next++];
        if (owed.type != MESessionStarted) continue;
        if (owed.exact) {
            EXPECT_DOUBLE_EQ(owed.start, answer.start) << story;
        } else {
            EXPECT_GE(answer.start, owed.start - 0.05) << "a start from where the requests left it\n" << story;
            EXPECT_LE(answer.start, owed.start + 1.5) << "a start from where the requests left it\n" << story;
        }
    }
    EXPECT_TRUE(closing || next == owed_.size()) << "requests left unanswered\n" << story;
}

TEST_P(SessionSequenceTest, AnswersInOrderAndPlaysWhereAsked) {
    const SequenceCase& c = GetParam();
    ComPtr<IMFClock> clock;
    ASSERT_OK(session_->GetClock(clock.GetAddressOf()));
    ASSERT_OK(clock.As(IID_IMFPresentationClock, &clock_));
    for (const Step& step : c.steps) ASSERT_NO_FATAL_FAILURE(Run(step));
    const tqtest::Look look{[this] { return Look(); }};

    if (c.outcome.prompt) {
        ASSERT_NO_FATAL_FAILURE(tqtest::ExpectPromptStart(look, heldFrame_, lastStart_, *sink_));
    }
    if (c.outcome.end == Outcome::Closed) {
        ASSERT_GE(recorder_->WaitFor(MESessionClosed, 5s), 0) << "the close was not answered";
        ExpectAnswersInRequestOrder(true);
        return;
    }
    // Every answer owed, in the order owed; the look follows the last of them.
    int last = -1;
    for (const Answer& a : owed_) {
        last = recorder_->WaitFor(a.type, 10s, size_t(last + 1));
        if (last < 0) break;
    }
    ExpectAnswersInRequestOrder(false);
    ASSERT_GE(last, 0) << "a request was not answered";
    if (c.outcome.end == Outcome::Ended) {
        // From the end it takes a moment; a lost seek plays the clip from 0 for 10 s.
        EXPECT_GE(recorder_->WaitFor(MESessionEnded, 5s), 0) << "the medium did not end";
        return;
    }
    Where at = tqtest::WaitForLanding(look, [](const Where&) { return true; });
    ASSERT_NO_FATAL_FAILURE(tqtest::ExpectPlayingOnFrom(look, at, c.outcome.from, c.outcome.rate));
    const std::vector<SeenEvent> events = recorder_->Events();
    auto set =
        std::find_if(events.rbegin(), events.rend(), [](const SeenEvent& e) { return e.type == MESessionTopologySet; });
    EXPECT_TRUE(std::any_of(events.rbegin(), set, [](const SeenEvent& e) {
        return e.type == MESessionTopologyStatus && e.topologyStatus == MF_TOPOSTATUS_READY;
    })) << "no MESessionTopologyStatus READY after the last MESessionTopologySet";
    if (c.outcome.rate > 0) {
        TakeRateControl();
        ASSERT_TRUE(rate_);
        float rate = 0;
        ASSERT_OK(rate_->GetRate(nullptr, &rate));
        EXPECT_FLOAT_EQ(float(c.outcome.rate), rate);
    }
}

INSTANTIATE_TEST_SUITE_P(Sequences, SessionSequenceTest, ::testing::ValuesIn(kSequences), tqtest::SequenceName());

}  // namespace
