// SPDX-License-Identifier: LGPL-2.1-or-later
// The session's services (stream volume, display control, rate), its rate range and rate
// changes, capabilities and the correlated clock.
#include "SessionTestSupport.h"

#include <mferror.h>

#include <ctime>
#include <iterator>
#include <vector>

namespace {

using namespace std::chrono_literals;
// MFTIME counts 100-ns units, so fractions of this constant serve as tolerances below: kSecond /
// 10 is 1,000,000 units, or 100 ms.
constexpr MFTIME kSecond = 10000000;

// ReleaseAndGetAddressOf drops what the pointer held before the call, so one ComPtr can be passed
// again and again. The result is typed as IUnknown whatever iid asks for, which suits the callers
// here: they check only the HRESULT and whether a pointer came back.
HRESULT Service(IMFMediaSession* session, REFGUID service, REFIID iid, ComPtr<IUnknown>* out) {
    return MFGetService(session, service, iid, reinterpret_cast<void**>(out->ReleaseAndGetAddressOf()));
}

using SessionServicesTest = SessionTest;

// No topology is set in this test, so all four lookups must be refused, the rate services
// included, although they belong to no renderer.
TEST_F(SessionServicesTest, NoServiceBeforeATopologyIsReady) {
    struct Case {
        const GUID* service;
        const IID* iid;
    } cases[] = {{&MR_STREAM_VOLUME_SERVICE, &IID_IMFAudioStreamVolume},
                 {&MR_VIDEO_RENDER_SERVICE, &IID_IMFVideoDisplayControl},
                 {&MF_RATE_CONTROL_SERVICE, &IID_IMFRateSupport},
                 {&MF_RATE_CONTROL_SERVICE, &IID_IMFRateControl}};
    for (const Case& c : cases) {
        // A non-null start value makes the check below meaningful: it passes only if the failing
        // call itself clears the out pointer.
        void* raw = reinterpret_cast<void*>(1);
        EXPECT_HR(MF_E_UNSUPPORTED_SERVICE, MFGetService(session_.Get(), *c.service, *c.iid, &raw));
        EXPECT_EQ(nullptr, raw);
    }
}

TEST_F(SessionServicesTest, AudioOnlyMediumHasVolumeAndRateButNoVideoService) {
    ASSERT_NO_FATAL_FAILURE(LoadAndWaitReady("audio_only.m4a"));
    ComPtr<IUnknown> service;
    EXPECT_HR(MF_E_UNSUPPORTED_SERVICE,
              Service(session_.Get(), MR_VIDEO_RENDER_SERVICE, IID_IMFVideoDisplayControl, &service));
    EXPECT_FALSE(service);
    ComPtr<IMFAudioStreamVolume> volume;
    ASSERT_OK(MFGetService(session_.Get(), MR_STREAM_VOLUME_SERVICE, IID_IMFAudioStreamVolume,
                           reinterpret_cast<void**>(volume.GetAddressOf())));
    ASSERT_TRUE(volume);
    ComPtr<IMFRateSupport> support;
    ASSERT_OK(MFGetService(session_.Get(), MF_RATE_CONTROL_SERVICE, IID_IMFRateSupport,
                           reinterpret_cast<void**>(support.GetAddressOf())));
    // Thinning is asked for (TRUE), yet the limit stays at 4.0; the medium with video in the next
    // test reaches 8.0 with the same flag.
    float fastest = 0;
    ASSERT_OK(support->GetFastestRate(MFRATE_FORWARD, TRUE, &fastest));
    EXPECT_FLOAT_EQ(4.0f, fastest) << "thinning does not speed up audio";
    // The session is ready by now and has just given out two services, so this refusal comes from
    // the service id and not from a missing topology.
    EXPECT_HR(MF_E_UNSUPPORTED_SERVICE, Service(session_.Get(), GUID_NULL, IID_IUnknown, &service));
}

TEST_F(SessionServicesTest, VideoMediumGivesTheRenderersDisplayControlAndWiderThinnedRange) {
    ASSERT_NO_FATAL_FAILURE(LoadAndWaitReady("h264_aac.mp4"));
    ComPtr<IMFVideoDisplayControl> display;
    ASSERT_OK(MFGetService(session_.Get(), MR_VIDEO_RENDER_SERVICE, IID_IMFVideoDisplayControl,
                           reinterpret_cast<void**>(display.GetAddressOf())));
    ASSERT_TRUE(display);
    ComPtr<IMFRateSupport> support;
    ASSERT_OK(MFGetService(session_.Get(), MF_RATE_CONTROL_SERVICE, IID_IMFRateSupport,
                           reinterpret_cast<void**>(support.GetAddressOf())));
    struct Case {
        MFRATE_DIRECTION direction;
        BOOL thin;
        // Expected from both the slowest and the fastest query of the row, not from the slowest
        // alone.
        HRESULT slowestResult;
        float slowest;
        float fastest;
    } cases[] = {{MFRATE_FORWARD, FALSE, S_OK, 0.125f, 4.0f},
                 {MFRATE_FORWARD, TRUE, S_OK, 0.125f, 8.0f},
                 {MFRATE_REVERSE, FALSE, MF_E_REVERSE_UNSUPPORTED, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        // The start value -1 matches no row, so the reverse row also proves that a refused query
        // still writes 0.0 to its output.
        float slowest = -1, fastest = -1;
        EXPECT_HR(c.slowestResult, support->GetSlowestRate(c.direction, c.thin, &slowest));
        EXPECT_HR(c.slowestResult, support->GetFastestRate(c.direction, c.thin, &fastest));
        EXPECT_FLOAT_EQ(c.slowest, slowest) << "thin " << c.thin;
        EXPECT_FLOAT_EQ(c.fastest, fastest) << "thin " << c.thin;
    }
    DWORD caps = 0;
    ASSERT_OK(session_->GetSessionCapabilities(&caps));
    // Compared for equality, not bit by bit: an additional capability, such as reverse rate, would
    // fail here just as a missing one would.
    EXPECT_EQ(MFSESSIONCAP_START | MFSESSIONCAP_PAUSE | MFSESSIONCAP_SEEK | MFSESSIONCAP_RATE_FORWARD, caps);
    int changed = recorder_->WaitFor(MESessionCapabilitiesChanged, 1s);
    // WaitFor gives an index into Events(), negative when the event did not come, so this must be
    // a fatal check before the index is used on the next line.
    ASSERT_GE(changed, 0);
    EXPECT_EQ(caps, recorder_->Events()[changed].sessionCaps);
}

TEST_F(SessionServicesTest, IsRateSupportedAnswersWithinTheRangeAndNamesTheNearest) {
    ASSERT_NO_FATAL_FAILURE(LoadAndWaitReady("h264_aac.mp4", RendererKind::Fake));
    ComPtr<IMFRateSupport> support;
    ASSERT_OK(MFGetService(session_.Get(), MF_RATE_CONTROL_SERVICE, IID_IMFRateSupport,
                           reinterpret_cast<void**>(support.GetAddressOf())));
    // Rates beyond an end of the range are answered with that end: 6.0 unthinned gives 4.0, 9.0
    // thinned gives 8.0 and 0.1 gives 0.125, while 6.0 thinned lies in range and comes back as it
    // is. The reverse rate -1.0 is answered with 1.0, not with 0.125, the supported rate
    // numerically closest to it.
    struct Case {
        BOOL thin;
        float rate;
        HRESULT result;
        float nearest;
    } cases[] = {{FALSE, 1.0f, S_OK, 1.0f},
                 {FALSE, 0.125f, S_OK, 0.125f},
                 {FALSE, 4.0f, S_OK, 4.0f},
                 {FALSE, 6.0f, MF_E_UNSUPPORTED_RATE, 4.0f},
                 {TRUE, 6.0f, S_OK, 6.0f},
                 {TRUE, 9.0f, MF_E_UNSUPPORTED_RATE, 8.0f},
                 {FALSE, 0.1f, MF_E_UNSUPPORTED_RATE, 0.125f},
                 {FALSE, -1.0f, MF_E_REVERSE_UNSUPPORTED, 1.0f}};
    for (const Case& c : cases) {
        // No row expects -5, so an output left unwritten fails the comparison, also for the
        // refused rates.
        float nearest = -5;
        EXPECT_HR(c.result, support->IsRateSupported(c.thin, c.rate, &nearest))
            << "rate " << c.rate << " thin " << c.thin;
        EXPECT_FLOAT_EQ(c.nearest, nearest) << "rate " << c.rate << " thin " << c.thin;
    }
}

// The state the session is in when SetRate is called. The test starts the session first unless it
// is BeforeStart, pauses it for WhilePaused, and starts it after the change unless it is
// WhilePlaying.
struct RateCase {
    const char* name;
    enum { WhilePlaying, WhilePaused, BeforeStart } when;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of the raw bytes of the struct.
void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }

class SessionRateTest : public SessionTest, public ::testing::WithParamInterface<RateCase> {};

// Timed against the system clock (fakesink): a sound server's start-up stalls would measure
// the server, not the rate. Paused or not started, the rate applies from the next start.
TEST_P(SessionRateTest, RateTwoMakesTheClockRunTwiceAsFast) {
    ASSERT_NO_FATAL_FAILURE(LoadAndWaitReady("audio_only.m4a", RendererKind::Fake));
    ComPtr<IMFRateControl> control;
    ASSERT_OK(MFGetService(session_.Get(), MF_RATE_CONTROL_SERVICE, IID_IMFRateControl,
                           reinterpret_cast<void**>(control.GetAddressOf())));
    if (GetParam().when != RateCase::BeforeStart) {
        ASSERT_NO_FATAL_FAILURE(StartAndWait());
    }
    if (GetParam().when == RateCase::WhilePaused) {
        // The count is taken before the request, so the wait can match only an event recorded
        // after this point. Taken after the call, it could already include the answer and the wait
        // would time out.
        size_t from = recorder_->Events().size();
        ASSERT_OK(session_->Pause());
        ASSERT_GE(recorder_->WaitFor(MESessionPaused, 5s, from), 0);
    }
    size_t from = recorder_->Events().size();
    ASSERT_OK(control->SetRate(FALSE, 2.0f));
    // The change is awaited in all three states, so it has to be answered even when the session is
    // paused or was never started.
    ASSERT_GE(recorder_->WaitFor(MESessionRateChanged, 5s, from), 0);
    // Both start values are the opposite of what is expected, so GetRate has to write both outputs
    // for the checks to pass.
    BOOL thin = TRUE;
    float rate = 0;
    ASSERT_OK(control->GetRate(&thin, &rate));
    EXPECT_FLOAT_EQ(2.0f, rate);
    EXPECT_FALSE(thin);
    if (GetParam().when != RateCase::WhilePlaying) {
        ASSERT_NO_FATAL_FAILURE(StartAndWait());
    }

    // Past the flushing seek: wait until the clock moves on, then measure.
    MFTIME settled = Now();
    // Waits for 100 ms of clock progress, for at most 200 rounds of 10 ms, about 2 s. A clock that
    // never moves falls through to the measurement and fails there with a ratio near 0.
    for (int i = 0; i < 200 && Now() <= settled + kSecond / 10; ++i) std::this_thread::sleep_for(10ms);
    LONGLONG c0 = 0, c1 = 0;
    MFTIME s0 = 0, s1 = 0;
    ASSERT_OK(clock_->GetCorrelatedTime(0, &c0, &s0));
    std::this_thread::sleep_for(800ms);
    ASSERT_OK(clock_->GetCorrelatedTime(0, &c1, &s1));
    // The divisor is the system time returned with each clock reading, not the nominal sleep, so
    // oversleeping does not distort the ratio. At rate 2, 800 ms is 8,000,000 units of system time
    // and about 16,000,000 of clock time; ratios from 1.8 to 2.2 pass.
    EXPECT_NEAR(2.0, double(c1 - c0) / double(s1 - s0), 0.2)
        << "clock advanced " << (c1 - c0) << " in " << (s1 - s0) << " from " << c0;
}

INSTANTIATE_TEST_SUITE_P(Rates, SessionRateTest,
                         ::testing::Values(RateCase{"WhilePlaying", RateCase::WhilePlaying},
                                           RateCase{"WhilePaused", RateCase::WhilePaused},
                                           RateCase{"BeforeStart", RateCase::BeforeStart}),
                         [](const ::testing::TestParamInfo<RateCase>& info) { return info.param.name; });

TEST_F(SessionServicesTest, RateOutsideTheRangeIsRefusedAndChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(LoadAndWaitReady("audio_only.m4a", RendererKind::Fake));
    ComPtr<IMFRateControl> control;
    ASSERT_OK(MFGetService(session_.Get(), MF_RATE_CONTROL_SERVICE, IID_IMFRateControl,
                           reinterpret_cast<void**>(control.GetAddressOf())));
    ASSERT_NO_FATAL_FAILURE(StartAndWait());
    // One refusal for each way out of the range: above the unthinned maximum, below the minimum
    // with thinning on, and reverse, which has its own error code.
    EXPECT_HR(MF_E_UNSUPPORTED_RATE, control->SetRate(FALSE, 16.0f));
    EXPECT_HR(MF_E_UNSUPPORTED_RATE, control->SetRate(TRUE, 0.01f));
    EXPECT_HR(MF_E_REVERSE_UNSUPPORTED, control->SetRate(FALSE, -1.0f));
    float rate = 0;
    ASSERT_OK(control->GetRate(nullptr, &rate));
    EXPECT_FLOAT_EQ(1.0f, rate);
    // Events come in order: nothing between the start and this pause means no rate change.
    size_t from = recorder_->Events().size();
    ASSERT_OK(session_->Pause());
    int paused = recorder_->WaitFor(MESessionPaused, 5s, from);
    ASSERT_GE(paused, 0);
    // Scans the whole record, not just the part after the pause. The cast gives both sides of the
    // comparison the same type, as the event constants are enumerators and MediaEventType is an
    // integer type.
    for (const SeenEvent& e : recorder_->Events()) EXPECT_NE(MediaEventType(MESessionRateChanged), e.type);
}

TEST_F(SessionServicesTest, CorrelatedTimePairsTheClockWithTheMonotonicSystemTime) {
    ASSERT_NO_FATAL_FAILURE(LoadAndWaitReady("audio_only.m4a", RendererKind::Fake));
    ASSERT_NO_FATAL_FAILURE(StartAndWait(kSecond));
    size_t from = recorder_->Events().size();
    // Pausing holds the clock still; while it ran, Now() and the correlated time, read at
    // different moments, could not be compared for equality.
    ASSERT_OK(session_->Pause());
    ASSERT_GE(recorder_->WaitFor(MESessionPaused, 5s, from), 0);
    LONGLONG clockTime = -1;
    MFTIME systemTime = 0;
    ASSERT_OK(clock_->GetCorrelatedTime(0, &clockTime, &systemTime));
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds and nanoseconds become 100-ns units: 12 s and 345,678,900 ns give 120,000,000 +
    // 3,456,789 = 123,456,789.
    LONGLONG monotonic = LONGLONG(now.tv_sec) * kSecond + now.tv_nsec / 100;
    EXPECT_EQ(Now(), clockTime) << "paused: the correlated clock time is the position";
    // Playback started at 1 s, so the paused position may not lie before it, apart from 50 ms of
    // slack: at least 9,500,000 units.
    EXPECT_GE(clockTime, kSecond - kSecond / 20);
    // The monotonic clock is read after the correlated pair, so the session's system time cannot
    // be later. Together with the next check it must fall within the last 100 ms, which a
    // different epoch or unit would miss.
    EXPECT_LE(systemTime, monotonic);
    EXPECT_GT(systemTime, monotonic - kSecond / 10) << "system time is not the monotonic clock in 100-ns units";
    EXPECT_HR(E_POINTER, clock_->GetCorrelatedTime(0, nullptr, &systemTime));
}

}  // namespace

namespace {

// two_audio.mkv plays its second audio stream (mono Vorbis) in place of its first (stereo AAC).
HRESULT SelectSecondAudio(IMFPresentationDescriptor* pd) {
    // Passed to OpenMedia as its selection callback. The second stream is selected only if the
    // first was deselected, and the first failure is what the caller gets.
    HRESULT hr = pd->DeselectStream(0);
    return SUCCEEDED(hr) ? pd->SelectStream(1) : hr;
}

// The channels of the audio stream that plays, as the session's volume service counts them.
void PlayedChannels(IMFMediaSession* session, UINT32* channels) {
    // The count goes out through a parameter because the fatal ASSERT macros need a function
    // returning void. They leave only this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ComPtr<IMFAudioStreamVolume> volume;
    ASSERT_OK(MFGetService(session, MR_STREAM_VOLUME_SERVICE, IID_IMFAudioStreamVolume,
                           reinterpret_cast<void**>(volume.GetAddressOf())));
    ASSERT_OK(volume->GetChannelCount(channels));
}

// The second audio stream of a file, selected in the presentation descriptor, is the one that
// plays: the volume service counts its one channel.
TEST_F(SessionServicesTest, TheSelectedStreamOfItsTypeIsTheOnePlayed) {
    ASSERT_OK(OpenMedia(FixturePath("two_audio.mkv"), RendererKind::Real, &media_, SelectSecondAudio));
    ASSERT_OK(session_->SetTopology(MFSESSION_SETTOPOLOGY_IMMEDIATE, media_.topology.Get()));
    ASSERT_GE(recorder_->WaitFor(MESessionTopologyStatus), 0);
    ComPtr<IMFClock> clock;
    ASSERT_OK(session_->GetClock(clock.GetAddressOf()));
    ASSERT_OK(clock.As(IID_IMFPresentationClock, &clock_));
    ASSERT_NO_FATAL_FAILURE(StartAndWait());
    UINT32 channels = 0;
    ASSERT_NO_FATAL_FAILURE(PlayedChannels(session_.Get(), &channels));
    EXPECT_EQ(1u, channels) << "the first audio stream (stereo) played instead of the selected one";
}

// One playbin serves file after file: the stream chosen for one file is not the next file's.
TEST_F(SessionServicesTest, TheStreamChosenForOneFileIsNotTheNextFilesOne) {
    // The order covers a change in both directions, mono to stereo and back to mono, so a choice
    // left over from the previous file shows up as a wrong channel count.
    const struct {
        bool second;  // the second audio stream (mono) in place of the first (stereo)
        UINT32 channels;
    } files[] = {{true, 1}, {false, 2}, {true, 1}};
    // Sized once before the loop, so the element addresses given to OpenMedia stay valid, and each
    // opened medium is kept until the test ends, past the moment the next topology replaces it.
    std::vector<OpenedMedia> opened(std::size(files));
    for (size_t i = 0; i < std::size(files); ++i) {
        ASSERT_OK(OpenMedia(FixturePath("two_audio.mkv"), RendererKind::Real, &opened[i],
                            files[i].second ? SelectSecondAudio : nullptr));
        // Without this starting index, the status event of an earlier file would satisfy the wait
        // for the current one.
        const size_t from = recorder_->Events().size();
        ASSERT_OK(session_->SetTopology(MFSESSION_SETTOPOLOGY_IMMEDIATE, opened[i].topology.Get()));
        ASSERT_GE(recorder_->WaitFor(MESessionTopologyStatus, std::chrono::seconds(10), from), 0) << "file " << i;
        ASSERT_NO_FATAL_FAILURE(StartAndWait());
        UINT32 channels = 0;
        ASSERT_NO_FATAL_FAILURE(PlayedChannels(session_.Get(), &channels));
        EXPECT_EQ(files[i].channels, channels) << "file " << i;
    }
}

}  // namespace
