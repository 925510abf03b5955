// SPDX-License-Identifier: LGPL-2.1-or-later
#include "NullSinkMonitor.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// Measures what the null sink plays: one pipeline holds two separate chains, silence into the sink
// and the sink's monitor into an appsink. For each sample the appsink announces, OnSample reduces
// the buffer to its peak and hands it to Record, which stores it with its arrival time and wakes
// waiters. Recording, SoundAfter and LoudestOver run on the caller's thread and wait on that
// shared list under mutex_.
class MonitorRecording {
public:
    static GstFlowReturn OnSample(GstElement* sink, gpointer monitor) {
        GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink));
        if (!sample) return GST_FLOW_OK;
        float peak = 0.0f;
        GstMapInfo map;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            const float* f = reinterpret_cast<const float*>(map.data);
            // Channels are interleaved and share one peak; the absolute value makes a swing to
            // -0.5 count as 0.5.
            for (size_t i = 0; i < map.size / sizeof(float); ++i) peak = std::max(peak, std::fabs(f[i]));
            gst_buffer_unmap(buffer, &map);
        }
        gst_sample_unref(sample);
        static_cast<NullSinkMonitor*>(monitor)->Record(peak);
        return GST_FLOW_OK;
    }
};

NullSinkMonitor::NullSinkMonitor() : name_("tq_test_" + std::to_string(getpid())) {
    std::string command = "pactl load-module module-null-sink sink_name=" + name_ + " 2>/dev/null";
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char id[32] = {};
        // pactl prints the new module's index; without output module_ stays -1, and the destructor
        // then unloads nothing.
        if (fgets(id, sizeof id, pipe)) module_ = std::atoi(id);
        pclose(pipe);
    }
    if (module_ <= 0) return;
    setenv("PULSE_SINK", name_.c_str(), 1);
    gst_init(nullptr, nullptr);
    // Blocks of 10 ms, so that an arrival time says when the sound was played within about that.
    std::string line =
        "audiotestsrc wave=silence is-live=true ! audio/x-raw,rate=48000,channels=2 ! pulsesink device=" + name_ +
        " buffer-time=84000 latency-time=10000  pulsesrc device=" + name_ +
        ".monitor buffer-time=40000 latency-time=10000 ! audio/x-raw,format=F32LE,rate=48000,channels=2"
        " ! appsink name=record sync=false emit-signals=true";
    pipeline_ = gst_parse_launch(line.c_str(), nullptr);
    if (!pipeline_) return;
    GstElement* record = gst_bin_get_by_name(GST_BIN(pipeline_), "record");
    // Connected before the pipeline plays, so the first block is not missed.
    g_signal_connect(record, "new-sample", G_CALLBACK(&MonitorRecording::OnSample), this);
    gst_object_unref(record);
    gst_element_set_state(pipeline_, GST_STATE_PLAYING);
}

NullSinkMonitor::~NullSinkMonitor() {
    if (pipeline_) {
        // Going to NULL stops the streaming threads, so OnSample no longer reaches this object
        // when its members are destroyed.
        gst_element_set_state(pipeline_, GST_STATE_NULL);
        gst_object_unref(pipeline_);
    }
    unsetenv("PULSE_SINK");
    if (module_ > 0) std::system(("pactl unload-module " + std::to_string(module_) + " 2>/dev/null").c_str());
}

bool NullSinkMonitor::Recording() {
    if (!pipeline_) return false;
    std::unique_lock<std::mutex> lock(mutex_);
    return arrived_.wait_for(lock, std::chrono::seconds(5), [&] { return !blocks_.empty(); });
}

void NullSinkMonitor::Record(float peak) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The time is taken under the lock, which keeps blocks_ in order of arrival.
        blocks_.push_back({Clock::now(), peak});
    }
    arrived_.notify_all();
}

NullSinkMonitor::Clock::time_point NullSinkMonitor::SoundAfter(Clock::time_point since, float level,
                                                               std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    Clock::time_point found = Clock::time_point::max();
    // Each wake scans from the oldest block, so sound that came before the call is found too and
    // the earliest match wins; on a timeout max() remains.
    arrived_.wait_for(lock, timeout, [&] {
        for (const Block& b : blocks_)
            if (b.arrived >= since && b.peak > level) {
                found = b.arrived;
                return true;
            }
        return false;
    });
    return found;
}

float NullSinkMonitor::LoudestOver(std::chrono::milliseconds span) {
    const Clock::time_point since = Clock::now(), until = since + span;
    std::unique_lock<std::mutex> lock(mutex_);
    // Only a block at or past `until` shows the span is fully recorded. A span of 200 ms waits up
    // to 5.2 s for it, then uses what has arrived, or returns 0 if nothing did.
    arrived_.wait_for(lock, span + std::chrono::seconds(5),
                      [&] { return !blocks_.empty() && blocks_.back().arrived >= until; });
    float loudest = 0.0f;
    for (const Block& b : blocks_)
        if (b.arrived >= since && b.arrived <= until) loudest = std::max(loudest, b.peak);
    return loudest;
}
