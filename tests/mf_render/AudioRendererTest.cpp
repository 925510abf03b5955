// SPDX-License-Identifier: LGPL-2.1-or-later
// The audio renderer against a real PulseAudio server: per-channel gains measured on a null
// sink's monitor, channel counts from negotiated caps, the sink chosen without a server.
#include "ChildTest.h"
#include "RenderTestSupport.h"

#include <gst/app/gstappsink.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>

using namespace rendertest;

namespace {

constexpr double kToneRms = 0.5 / std::sqrt(2.0);  // sine of amplitude 0.5

const char* kStereoTone =
    "audiotestsrc wave=sine freq=440 volume=0.5 samplesperbuffer=960 num-buffers=50 "
    "! audio/x-raw,format=F32LE,rate=48000,channels=2 ! identity name=out";

// A null sink of this test process, so that other suites playing at the same time do not mix
// into what we record. Removed when the suite ends.
class OwnNullSink {
public:
    OwnNullSink() : name_("tq_render_" + std::to_string(getpid())) {
        std::string command = "pactl load-module module-null-sink sink_name=" + name_ + " 2>/dev/null";
        FILE* out = popen(command.c_str(), "r");
        char line[64] = {};
        if (out && fgets(line, sizeof line, out)) module_ = std::atoi(line);
        if (out) pclose(out);
    }
    ~OwnNullSink() {
        if (module_ > 0) std::system(("pactl unload-module " + std::to_string(module_) + " 2>/dev/null").c_str());
    }
    bool ok() const { return module_ > 0; }
    const std::string& name() const { return name_; }

private:
    std::string name_;
    int module_ = -1;
};

// Records a sink's monitor as stereo F32 at 48 kHz.
class MonitorRecorder {
public:
    explicit MonitorRecorder(const std::string& sink) {
        std::string line = "pulsesrc device=" + sink +
                           ".monitor ! audio/x-raw,format=F32LE,rate=48000,channels=2,layout=interleaved "
                           "! appsink name=rec sync=false";
        pipeline_ = gst_parse_launch(line.c_str(), nullptr);
        GstElement* rec = gst_bin_get_by_name(GST_BIN(pipeline_), "rec");
        GstAppSinkCallbacks callbacks{};
        callbacks.new_sample = &MonitorRecorder::OnSample;
        gst_app_sink_set_callbacks(GST_APP_SINK(rec), &callbacks, this, nullptr);
        gst_object_unref(rec);
    }
    ~MonitorRecorder() {
        gst_element_set_state(pipeline_, GST_STATE_NULL);
        gst_object_unref(pipeline_);
    }
    // Starts and waits until audio arrives.
    bool Start() {
        gst_element_set_state(pipeline_, GST_STATE_PLAYING);
        return WaitForFrames(4800);
    }
    // Waits until `more` frames past those held now have arrived (up to 10 s).
    bool WaitForFrames(size_t more) {
        std::unique_lock<std::mutex> lock(mutex_);
        size_t target = samples_.size() / 2 + more;
        return arrived_.wait_for(lock, std::chrono::seconds(10), [&] { return samples_.size() / 2 >= target; });
    }
    std::vector<float> Samples() {
        std::lock_guard<std::mutex> lock(mutex_);
        return samples_;
    }

private:
    static GstFlowReturn OnSample(GstAppSink* sink, gpointer data) {
        auto* self = static_cast<MonitorRecorder*>(data);
        GstSample* sample = gst_app_sink_pull_sample(sink);
        if (!sample) return GST_FLOW_OK;
        GstMapInfo map;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            const float* f = reinterpret_cast<const float*>(map.data);
            std::lock_guard<std::mutex> lock(self->mutex_);
            self->samples_.insert(self->samples_.end(), f, f + map.size / sizeof(float));
            gst_buffer_unmap(buffer, &map);
        }
        gst_sample_unref(sample);
        self->arrived_.notify_all();
        return GST_FLOW_OK;
    }
    GstElement* pipeline_ = nullptr;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<float> samples_;  // interleaved L, R
};

struct ChannelLevels {
    double left = 0, right = 0;
    bool sound = false;  // any frame above the silence threshold
};

// RMS of each channel over the span where either channel sounds (its first and last tenth
// left out, where the tone starts and ends).
ChannelLevels Measure(const std::vector<float>& s) {
    const size_t frames = s.size() / 2;
    size_t first = frames, last = 0;
    for (size_t i = 0; i < frames; ++i) {
        if (std::fabs(s[2 * i]) > 0.02f || std::fabs(s[2 * i + 1]) > 0.02f) {
            first = std::min(first, i);
            last = i;
        }
    }
    ChannelLevels levels;
    if (first >= last) return levels;
    levels.sound = true;
    const size_t margin = (last - first) / 10;
    double l = 0, r = 0;
    size_t n = 0;
    for (size_t i = first + margin; i < last - margin; ++i, ++n) {
        l += double(s[2 * i]) * s[2 * i];
        r += double(s[2 * i + 1]) * s[2 * i + 1];
    }
    levels.left = std::sqrt(l / n);
    levels.right = std::sqrt(r / n);
    return levels;
}

// Frequency of the left channel over the span where it sounds, from its upward zero crossings.
double LeftFrequency(const std::vector<float>& s) {
    const size_t frames = s.size() / 2;
    size_t first = frames, last = 0;
    for (size_t i = 0; i < frames; ++i) {
        if (std::fabs(s[2 * i]) > 0.02f) {
            first = std::min(first, i);
            last = i;
        }
    }
    if (first >= last) return 0;
    const size_t margin = (last - first) / 10;
    size_t crossings = 0, from = 0, to = 0;
    for (size_t i = first + margin + 1; i < last - margin; ++i) {
        if (s[2 * (i - 1)] < 0 && s[2 * i] >= 0) {
            if (!crossings) from = i;
            to = i;
            ++crossings;
        }
    }
    return crossings > 1 ? (crossings - 1) * 48000.0 / double(to - from) : 0;
}

ComPtr<IMFAudioStreamVolume> VolumeOf(const Renderer& r) {
    ComPtr<IMFAudioStreamVolume> volume;
    EXPECT_HR(S_OK, r.renderer.As(IID_IMFAudioStreamVolume, &volume));
    return volume;
}

// Points the renderer's audio server sink at our own null sink.
void UseSink(const Renderer& r, const std::string& sink) {
    GstElement* inner = InnerSink(r.renderer->SinkElement());
    ASSERT_TRUE(inner);
    ASSERT_STREQ("pulsesink", GST_OBJECT_NAME(gst_element_get_factory(inner)));
    g_object_set(inner, "device", sink.c_str(), nullptr);
    gst_object_unref(inner);
}

struct GainCase {
    const char* what;
    float left, right;
    // Set while no caps are known yet. Levels set later apply from the next buffer: the one
    // already prerolled in the sink plays at the old level.
    bool beforeNegotiation;
};

void PrintTo(const GainCase& c, std::ostream* os) { *os << c.what; }

class ChannelGainPlaybackTest : public testing::TestWithParam<GainCase> {};

}  // namespace

TEST_P(ChannelGainPlaybackTest, GainsReachTheAudioServer) {
    const GainCase& c = GetParam();
    GstErrorWatch watch;
    OwnNullSink sink;
    ASSERT_TRUE(sink.ok()) << "cannot make a null sink (is PULSE_SERVER set?)";
    Renderer r = MakeAudioRenderer();
    ASSERT_TRUE(r.renderer);
    UseSink(r, sink.name());
    ComPtr<IMFAudioStreamVolume> volume = VolumeOf(r);
    const float gains[2] = {c.left, c.right};

    TestPipeline pipeline(kStereoTone, r.renderer->SinkElement());
    if (c.beforeNegotiation) {
        EXPECT_HR(S_OK, volume->SetAllVolumes(2, gains));
    }
    ASSERT_TRUE(pipeline.SetState(GST_STATE_PAUSED));
    if (!c.beforeNegotiation) {
        EXPECT_HR(S_OK, volume->SetAllVolumes(2, gains));
    }
    float read[2] = {-1, -1};
    EXPECT_HR(S_OK, volume->GetAllVolumes(2, read));
    EXPECT_EQ(c.left, read[0]);
    EXPECT_EQ(c.right, read[1]);

    MonitorRecorder recorder(sink.name());
    ASSERT_TRUE(recorder.Start());
    ASSERT_TRUE(pipeline.SetState(GST_STATE_PLAYING));
    ASSERT_TRUE(pipeline.WaitEos()) << (pipeline.Errors().empty() ? "time-out" : pipeline.Errors()[0]);
    ASSERT_TRUE(recorder.WaitForFrames(24000));  // half a second past the end

    ChannelLevels levels = Measure(recorder.Samples());
    if (c.left == 0 && c.right == 0) {
        EXPECT_FALSE(levels.sound) << "expected silence, measured " << levels.left << " / " << levels.right;
    } else {
        ASSERT_TRUE(levels.sound) << "nothing recorded";
        EXPECT_NEAR(kToneRms * c.left, levels.left, 0.1 * kToneRms) << "left";
        EXPECT_NEAR(kToneRms * c.right, levels.right, 0.1 * kToneRms) << "right";
    }
    EXPECT_NO_GST_ERRORS(watch);
    r.renderer->Detach();
}

INSTANTIATE_TEST_SUITE_P(Levels, ChannelGainPlaybackTest,
                         testing::Values(GainCase{"full", 1.0f, 1.0f, false},
                                         GainCase{"right at half", 1.0f, 0.5f, false},
                                         GainCase{"left only, set before the caps are known", 1.0f, 0.0f, true},
                                         GainCase{"half and silent", 0.5f, 0.0f, false},
                                         GainCase{"silent, set before the caps are known", 0.0f, 0.0f, true}));

TEST(AudioRendererTest, PlayingFasterKeepsThePitch) {
    GstErrorWatch watch;
    OwnNullSink sink;
    ASSERT_TRUE(sink.ok());
    Renderer r = MakeAudioRenderer();
    ASSERT_TRUE(r.renderer);
    UseSink(r, sink.name());
    TestPipeline pipeline(kStereoTone, r.renderer->SinkElement());
    ASSERT_TRUE(pipeline.SetState(GST_STATE_PAUSED));
    // What the session does for a rate change: a flushing seek with the rate.
    ASSERT_TRUE(gst_element_seek(pipeline.get(), 2.0, GST_FORMAT_TIME,
                                 GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), GST_SEEK_TYPE_SET, 0,
                                 GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE));
    ASSERT_TRUE(pipeline.SetState(GST_STATE_PAUSED));
    MonitorRecorder recorder(sink.name());
    ASSERT_TRUE(recorder.Start());
    ASSERT_TRUE(pipeline.SetState(GST_STATE_PLAYING));
    ASSERT_TRUE(pipeline.WaitEos()) << (pipeline.Errors().empty() ? "time-out" : pipeline.Errors()[0]);
    ASSERT_TRUE(recorder.WaitForFrames(24000));
    // Twice as fast would be 880 Hz without the tempo element.
    EXPECT_NEAR(440.0, LeftFrequency(recorder.Samples()), 440.0 * 0.05);
    EXPECT_NO_GST_ERRORS(watch);
}

TEST(AudioStreamVolumeTest, SixChannelsAreReportedAndChecked) {
    GstErrorWatch watch;
    Renderer r = MakeAudioRenderer();
    ASSERT_TRUE(r.renderer);
    ComPtr<IMFAudioStreamVolume> volume = VolumeOf(r);
    UINT32 count = 99;
    // Before negotiation there is no count.
    EXPECT_HR(MF_E_NOT_INITIALIZED, volume->GetChannelCount(&count));
    EXPECT_EQ(0u, count);

    TestPipeline pipeline(
        "audiotestsrc num-buffers=20 ! audio/x-raw,format=S16LE,rate=48000,channels=6,channel-mask=(bitmask)0x3f "
        "! identity name=out",
        r.renderer->SinkElement());
    ASSERT_TRUE(pipeline.SetState(GST_STATE_PAUSED));
    EXPECT_HR(S_OK, volume->GetChannelCount(&count));
    EXPECT_EQ(6u, count);

    const float two[2] = {0.5f, 0.5f};
    EXPECT_HR(E_INVALIDARG, volume->SetAllVolumes(2, two));
    float six[6] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 1.0f};
    EXPECT_HR(S_OK, volume->SetAllVolumes(6, six));
    float read[6] = {};
    EXPECT_HR(E_INVALIDARG, volume->GetAllVolumes(5, read));
    EXPECT_HR(S_OK, volume->GetAllVolumes(6, read));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(six[i], read[i]) << "channel " << i;

    six[3] = 1.5f;
    EXPECT_HR(E_INVALIDARG, volume->SetAllVolumes(6, six));
    six[3] = -0.1f;
    EXPECT_HR(E_INVALIDARG, volume->SetAllVolumes(6, six));
    six[3] = std::nanf("");
    EXPECT_HR(E_INVALIDARG, volume->SetAllVolumes(6, six));
    EXPECT_HR(S_OK, volume->GetAllVolumes(6, read));
    EXPECT_EQ(0.4f, read[3]) << "a refused set changed a level";

    EXPECT_HR(S_OK, volume->SetChannelVolume(5, 0.25f));
    float level = -1;
    EXPECT_HR(S_OK, volume->GetChannelVolume(5, &level));
    EXPECT_EQ(0.25f, level);
    EXPECT_HR(E_INVALIDARG, volume->SetChannelVolume(6, 0.25f));
    EXPECT_HR(E_INVALIDARG, volume->GetChannelVolume(6, &level));
    EXPECT_HR(E_INVALIDARG, volume->SetChannelVolume(0, 2.0f));
    EXPECT_HR(E_POINTER, volume->GetChannelCount(nullptr));
    EXPECT_HR(E_POINTER, volume->GetAllVolumes(6, nullptr));
    EXPECT_HR(E_POINTER, volume->GetChannelVolume(0, nullptr));
    EXPECT_NO_GST_ERRORS(watch);
    r.renderer->Detach();
}

TEST(AudioStreamVolumeTest, TheRendererHoldsOneReferencePerInterfaceHandedOut) {
    Renderer r = MakeAudioRenderer();
    ASSERT_TRUE(r.renderer);
    ULONG before = RefCount(r.renderer.Get());
    {
        ComPtr<IMFAudioStreamVolume> volume = VolumeOf(r);
        EXPECT_EQ(before + 1, RefCount(r.renderer.Get()));
    }
    EXPECT_EQ(before, RefCount(r.renderer.Get()));
    ComPtr<IMFVideoDisplayControl> display;
    EXPECT_HR(E_NOINTERFACE, r.renderer.As(IID_IMFVideoDisplayControl, &display));
    EXPECT_FALSE(display);
}

namespace {

std::string SinkFactory(const Renderer& r, gboolean* sync) {
    GstElement* inner = InnerSink(r.renderer->SinkElement());
    if (!inner) return "<none>";
    std::string name = GST_OBJECT_NAME(gst_element_get_factory(inner));
    g_object_get(inner, "sync", sync, nullptr);
    gst_object_unref(inner);
    return name;
}

}  // namespace

TEST(AudioSinkChoiceTest, TheAudioServerWhenItAnswers) {
    ASSERT_TRUE(std::getenv("PULSE_SERVER")) << "run under the test services";
    Renderer r = MakeAudioRenderer();
    ASSERT_TRUE(r.renderer);
    gboolean sync = FALSE;
    EXPECT_EQ("pulsesink", SinkFactory(r, &sync));
}

// Which sink a stream plays to is read from the process's settings as its connection opens. A
// file played before the default changed leaves no connection open: the next file's sink, made
// after the change, plays to the new default, though the renderer of the first file is still there.
TEST(AudioSinkChoiceTest, ASinkMadeAfterTheDefaultChangedPlaysThere) {
    ASSERT_TRUE(std::getenv("PULSE_SERVER")) << "run under the test services";
    GstErrorWatch watch;
    unsetenv("PULSE_SINK");
    Renderer before = MakeAudioRenderer();
    ASSERT_TRUE(before.renderer);
    {
        TestPipeline played(kStereoTone, before.renderer->SinkElement());
        ASSERT_TRUE(played.SetState(GST_STATE_PLAYING));
        ASSERT_TRUE(played.WaitEos()) << (played.Errors().empty() ? "time-out" : played.Errors()[0]);
    }
    OwnNullSink sink;
    ASSERT_TRUE(sink.ok()) << "cannot make a null sink";
    struct DefaultSink {
        explicit DefaultSink(const std::string& name) { setenv("PULSE_SINK", name.c_str(), 1); }
        ~DefaultSink() { unsetenv("PULSE_SINK"); }
    } newDefault(sink.name());
    Renderer r = MakeAudioRenderer();
    ASSERT_TRUE(r.renderer);

    TestPipeline pipeline(kStereoTone, r.renderer->SinkElement());
    MonitorRecorder recorder(sink.name());
    ASSERT_TRUE(recorder.Start());
    ASSERT_TRUE(pipeline.SetState(GST_STATE_PLAYING));
    ASSERT_TRUE(pipeline.WaitEos()) << (pipeline.Errors().empty() ? "time-out" : pipeline.Errors()[0]);
    ASSERT_TRUE(recorder.WaitForFrames(24000));
    EXPECT_TRUE(Measure(recorder.Samples()).sound) << "the sound went to the default of before";
    EXPECT_NO_GST_ERRORS(watch);
    r.renderer->Detach();
    before.renderer->Detach();
}

// Run in a child by the test below, in a process that never had a server: pulsesink shares the
// connection of any sink of the process still open, which would answer in the server's place.
TEST(AudioSinkChoiceChild, DISABLED_AClockedNullSinkWithoutAServer) {
    GstErrorWatch watch;
    Renderer r = MakeAudioRenderer();
    ASSERT_TRUE(r.renderer);
    gboolean sync = FALSE;
    EXPECT_EQ("fakesink", SinkFactory(r, &sync));
    EXPECT_TRUE(sync) << "the null sink must keep to the clock";
    // It still plays through to the end, with gains applying.
    TestPipeline pipeline(kStereoTone, r.renderer->SinkElement());
    ASSERT_TRUE(pipeline.SetState(GST_STATE_PLAYING));
    EXPECT_TRUE(pipeline.WaitEos());
    ComPtr<IMFAudioStreamVolume> volume = VolumeOf(r);
    UINT32 count = 0;
    EXPECT_HR(S_OK, volume->GetChannelCount(&count));
    EXPECT_EQ(2u, count);
    EXPECT_NO_GST_ERRORS(watch);
}

TEST(AudioSinkChoiceTest, AClockedNullSinkWithoutAServer) {
    EXPECT_CHILD_PASSES("AudioSinkChoiceChild.DISABLED_AClockedNullSinkWithoutAServer", std::chrono::seconds(60),
                        {"PULSE_SERVER=unix:/nonexistent/tarquen-no-server"});
}
