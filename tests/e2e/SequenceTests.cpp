// SPDX-License-Identifier: LGPL-2.1-or-later
// The request sequences through the exports (tests/support/RequestSequences.h) on libtarquen.so;
// where playback really is is read back from the position and from the frame number in the video
// window (XGetImage).
#include "E2eHost.h"
#include "NullSinkMonitor.h"
#include "SequenceRunner.h"
#include "XTestHelpers.h"

#include <memory>

using namespace std::chrono_literals;

namespace {

using tqtest::SequenceCase;

// Lets the shared sequence runner drive the real library: most overrides pass straight to an
// export, while captions come from the recorder and Look reads the screen. The sink outlives
// TearDown, and so the Free call there, because it is a member of the fixture.
class E2eSequence : public E2e, public tqtest::SequenceHost, public ::testing::WithParamInterface<SequenceCase> {
protected:
    void SetUp() override {
        // Only cases with a prompt outcome listen to the sound. If the sink fails, the assertion
        // returns before E2e::SetUp, and TearDown finds no display and skips Free.
        if (GetParam().outcome.prompt) {
            sink_ = std::make_unique<NullSinkMonitor>();
            ASSERT_TRUE(sink_->Recording()) << "no private null sink to listen to";
        }
        E2e::SetUp();
    }

    int32_t LoadFrames() override { return Load(Fixture("frames.mp4")); }
    int32_t MediaState(int32_t request) override { return Tarquen().MediaState(request); }
    int32_t SetPosition(uint64_t position) override { return Tarquen().SetPosition(position); }
    int32_t SetRate(float rate) override { return Tarquen().SetRate(rate); }
    uint8_t GetState() override { return Tarquen().GetState(); }
    int64_t GetPos() override { return Tarquen().GetPos(); }
    float GetMaxPlayRate() override { return Tarquen().GetMaxPlayRate(); }
    tqtest::Where Look() override;
    void Idle(std::chrono::milliseconds span) override { std::this_thread::sleep_for(span); }
    bool WaitForLastCaption(const std::string& caption, std::chrono::milliseconds timeout) override {
        return recorder_->WaitForLast(caption, timeout);
    }
    std::string Captions() override { return ::testing::PrintToString(recorder_->Captions()); }
    // Valid only for cases with a prompt outcome; in the others sink_ is null.
    tqtest::SinkSound& Sink() override { return *sink_; }

    std::unique_ptr<NullSinkMonitor> sink_;
};

// Reads the position first and the picture second, so during playback the frame may be slightly
// newer than the clock. Positions are in 100-ns units: 65000000 / 10000000.0 gives 6.5 s.
tqtest::Where E2eSequence::Look() {
    tqtest::Where where;
    where.clock = Tarquen().GetPos() / 10000000.0;
    tqtest::Pixels shown = tqtest::Grab(display_, video_);
    where.frame = tqtest::ReadFrameNumber(shown.rgb.data(), shown.width, shown.height, shown.width);
    return where;
}

TEST_P(E2eSequence, PlaysWhereAsked) { tqtest::RunSequence(GetParam(), *this); }

INSTANTIATE_TEST_SUITE_P(Sequences, E2eSequence, ::testing::ValuesIn(tqtest::kSequences), tqtest::SequenceName());

}  // namespace
