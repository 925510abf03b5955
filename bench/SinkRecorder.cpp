// SPDX-License-Identifier: LGPL-2.1-or-later
#include "SinkRecorder.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// The pipeline text in the constructor spells out the same rate and channel count; change them
// together.
constexpr int kRate = 48000, kChannels = 2;
// 14400 frames, which is 300 ms.
constexpr int64_t kQuietBeforeClick = kRate * 3 / 10;
constexpr float kOnsetLevel = 0.2f;

}  // namespace

// A friend of SinkRecorder, so that the GStreamer callback can reach the private Record() while
// the header stays free of GStreamer's types.
class SinkRecording {
public:
    // Runs on the pipeline's streaming thread for each new sample. A frame is two interleaved
    // floats, 8 bytes, so a block of 768 bytes holds 96 frames.
    static GstFlowReturn OnSample(GstElement* sink, gpointer recorder) {
        GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink));
        if (!sample) return GST_FLOW_OK;
        GstMapInfo map;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            static_cast<SinkRecorder*>(recorder)->Record(reinterpret_cast<const float*>(map.data),
                                                         map.size / (sizeof(float) * kChannels));
            gst_buffer_unmap(buffer, &map);
        }
        gst_sample_unref(sample);
        return GST_FLOW_OK;
    }
};

// The process id in the name keeps two benchmarks running at once from sharing a sink.
SinkRecorder::SinkRecorder() : name_("tq_bench_" + std::to_string(getpid())) {
    const std::string load = "pactl load-module module-null-sink sink_name=" + name_ + " 2>/dev/null";
    if (FILE* pipe = popen(load.c_str(), "r")) {
        char id[32] = {};
        // pactl prints the index of the loaded module, which the destructor needs to unload it.
        // Without output module_ stays -1 and no pipeline is built.
        if (fgets(id, sizeof id, pipe)) module_ = std::atoi(id);
        pclose(pipe);
    }
    if (module_ <= 0) return;
    gst_init(nullptr, nullptr);
    // Blocks of 2 ms: the more blocks, the more of them arrive with the least delay.
    const std::string line =
        "audiotestsrc wave=silence is-live=true ! audio/x-raw,rate=48000,channels=2 ! pulsesink device=" + name_ +
        " buffer-time=84000 latency-time=10000  pulsesrc device=" + name_ +
        ".monitor buffer-time=40000 latency-time=2000 ! audio/x-raw,format=F32LE,rate=48000,channels=2"
        " ! appsink name=record sync=false emit-signals=true";
    pipeline_ = gst_parse_launch(line.c_str(), nullptr);
    if (!pipeline_) return;
    GstElement* record = gst_bin_get_by_name(GST_BIN(pipeline_), "record");
    g_signal_connect(record, "new-sample", G_CALLBACK(&SinkRecording::OnSample), this);
    // The lookup returned a reference of its own; the pipeline keeps the element alive.
    gst_object_unref(record);
    gst_element_set_state(pipeline_, GST_STATE_PLAYING);
}

SinkRecorder::~SinkRecorder() {
    if (pipeline_) {
        // Going to NULL stops the streaming thread, so no callback reaches this object while its
        // members are destroyed. The sink is unloaded only after its streams are closed.
        gst_element_set_state(pipeline_, GST_STATE_NULL);
        gst_object_unref(pipeline_);
    }
    if (module_ > 0) std::system(("pactl unload-module " + std::to_string(module_) + " 2>/dev/null").c_str());
}

bool SinkRecorder::Recording() {
    if (!pipeline_) return false;
    // 500 waits of 10 ms make the 5 s limit. The lock is released before each sleep so that
    // Record() can add a block.
    for (int i = 0; i < 500; ++i) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!blocks_.empty()) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void SinkRecorder::Record(const float* samples, size_t frames) {
    // Taken before the lock, so that waiting for Clicks() does not add to the block's delay.
    const Clock::time_point now = Clock::now();
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < frames; ++i, ++frames_) {
        const float level = std::max(std::fabs(samples[kChannels * i]), std::fabs(samples[kChannels * i + 1]));
        if (level <= kOnsetLevel) continue;
        // Each loud frame moves lastLoud_ on, so a click that rings gives one onset. The low
        // starting value of lastLoud_ lets a click in the very first frames count too.
        if (frames_ - lastLoud_ > kQuietBeforeClick) onsets_.push_back(frames_);
        lastLoud_ = frames_;
    }
    blocks_.push_back({now, frames_});
}

std::vector<SinkRecorder::Clock::time_point> SinkRecorder::Clicks() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Clock::time_point> clicks;
    auto frameTime = [](int64_t frames) {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(frames) / kRate));
    };
    for (int64_t onset : onsets_) {
        // The blocks within a second of the click; the least delay among them.
        Clock::duration least = Clock::duration::max();
        // Arrival minus stream position gives the time at which frame 0 would have been played,
        // plus that block's delay. Blocks ending at frames 48000 and 96000 that arrive at 11.010 s
        // and 12.004 s give 10.010 s and 10.004 s; the smaller wins, and an onset at frame 72000
        // is placed at 11.504 s.
        for (const Block& b : blocks_)
            if (std::llabs(b.end - onset) <= kRate)
                least = std::min(least, b.arrived.time_since_epoch() - frameTime(b.end));
        if (least != Clock::duration::max()) clicks.push_back(Clock::time_point(least + frameTime(onset)));
    }
    return clicks;
}
