// SPDX-License-Identifier: LGPL-2.1-or-later
#include "AudioSinkChoice.h"

#include <atomic>
#include <string>

namespace tq::render {

namespace {

// pulsesink shares one server connection among the sinks of a client name until the last of them
// closes. Once that connection has died (the server went away while a sink held it) every new
// sink of the name would reuse it and fail, even with the server back; a new name opens a new
// connection. The count of such renamings: 0 keeps GStreamer's own client name.
std::atomic<unsigned> gClientGeneration{0};

// The sink's segment: how much it writes to the server at a time. pulsesink's own 10 ms wake the
// sink's thread and the server a hundred times a second; 40 ms cut the CPU to play an AAC file,
// the servers' included, by about 15 %. The buffer stays at pulsesink's 200 ms, so that a volume
// change is heard as soon as before; the clock counts the server's latency either way.
constexpr gint64 kSegmentUs = 40000;

// A new pulsesink (a sunk reference) on the client name of generation.
GstElement* NewPulseSink(unsigned generation) {
    GstElement* sink = gst_element_factory_make("pulsesink", nullptr);
    if (!sink) return nullptr;
    gst_object_ref_sink(sink);
    g_object_set(sink, "latency-time", kSegmentUs, nullptr);
    if (generation > 0) {
        gchar* base = nullptr;
        g_object_get(sink, "client-name", &base, nullptr);
        std::string name = std::string(base ? base : "Tarquen") + " (" + std::to_string(generation) + ")";
        g_free(base);
        g_object_set(sink, "client-name", name.c_str(), nullptr);
    }
    return sink;
}

void Release(gpointer sink) {
    gst_element_set_state(static_cast<GstElement*>(sink), GST_STATE_NULL);
    gst_object_unref(sink);
}

constexpr char kTestedKey[] = "tq-tested-connection";

// Streaming thread (the sink's pad, its first event): the sink is in READY, on the connection.
GstPadProbeReturn LetGoOfTheTest(GstPad*, GstPadProbeInfo*, gpointer sink) {
    g_object_set_data(G_OBJECT(sink), kTestedKey, nullptr);
    return GST_PAD_PROBE_REMOVE;
}

// The tested sink stays in READY, its connection open, until sink has joined it: sink's first
// event comes once it is in READY itself. Closing the test's connection only for sink to open
// another cost each file's first frame about 2 ms. Should sink never stream, the tested one goes
// with it. The connection then lives as long as the file's sink, as it would without the test.
void HandOverConnection(GstElement* tested, GstElement* sink) {
    g_object_set_data_full(G_OBJECT(sink), kTestedKey, tested, Release);
    if (GstPad* pad = gst_element_get_static_pad(sink, "sink")) {
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, LetGoOfTheTest, sink, nullptr);
        gst_object_unref(pad);
    }
}

GstElement* TryPulseSink(unsigned generation) {
    GstElement* tested = NewPulseSink(generation);
    if (!tested) return nullptr;
    // Going to READY opens the connection to the server; without a server it fails at once.
    if (gst_element_set_state(tested, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) {
        Release(tested);
        return nullptr;
    }
    GstElement* sink = NewPulseSink(generation);
    if (!sink) {
        Release(tested);
        return nullptr;
    }
    HandOverConnection(tested, sink);
    // Hand it out floating, like a fresh element, so that the bin adding it takes it over.
    g_object_force_floating(G_OBJECT(sink));
    return sink;
}

// A sink on the current client name, or, when that fails, on a fresh one that later sinks keep.
GstElement* PulseSink() {
    unsigned generation = gClientGeneration.load();
    if (GstElement* sink = TryPulseSink(generation)) return sink;
    // Two sinks failing together rename once.
    gClientGeneration.compare_exchange_strong(generation, generation + 1);
    return TryPulseSink(gClientGeneration.load());
}

}  // namespace

GstElement* MakeAudioSink() {
    if (GstElement* pulse = PulseSink()) return pulse;
    GstElement* null = gst_element_factory_make("fakesink", nullptr);
    if (null) g_object_set(null, "sync", TRUE, "async", TRUE, nullptr);
    return null;
}

}  // namespace tq::render
