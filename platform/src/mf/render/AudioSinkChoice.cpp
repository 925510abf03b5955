#include "AudioSinkChoice.h"

#include <atomic>
#include <mutex>
#include <string>
#include <utility>

namespace tq::render {

namespace {

// pulsesink shares one server connection among the sinks of a client name until the last of them
// closes. Once that connection has died (the server went away while a sink held it) every new
// sink of the name would reuse it and fail, even with the server back; a new name opens a new
// connection. The count of such renamings: 0 keeps GStreamer's own client name.
std::atomic<unsigned> gClientGeneration{0};

// A new pulsesink (a sunk reference) on the client name of generation.
GstElement* NewPulseSink(unsigned generation) {
    GstElement* sink = gst_element_factory_make("pulsesink", nullptr);
    if (!sink) return nullptr;
    gst_object_ref_sink(sink);
    if (generation > 0) {
        gchar* base = nullptr;
        g_object_get(sink, "client-name", &base, nullptr);
        std::string name = std::string(base ? base : "Tarquen") + " (" + std::to_string(generation) + ")";
        g_free(base);
        g_object_set(sink, "client-name", name.c_str(), nullptr);
    }
    return sink;
}

// Going to READY opens the connection to the server; without a server it fails at once.
bool Opens(GstElement* sink) { return gst_element_set_state(sink, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE; }

void Release(GstElement* sink) {
    gst_element_set_state(sink, GST_STATE_NULL);
    gst_object_unref(sink);
}

// A sink of the current client name kept in READY holds that name's server connection open, so
// every later sink (its test below, then its start in a pipeline) joins the connection in place
// of opening one and closing it again: about 3 ms that each file's first frame waited for. Like
// the platform's Display connection it lives until exit; a renamed client gets a holder of its
// own, and the old one, whose connection died, goes.
std::mutex gHolderMutex;
GstElement* gHolder = nullptr;   // guarded by gHolderMutex
unsigned gHolderGeneration = 0;  // guarded by gHolderMutex

// Makes the holder of generation's connection when none is held; nothing when no server answers.
void HoldConnection(unsigned generation) {
    GstElement* replaced = nullptr;
    {
        std::lock_guard<std::mutex> lock(gHolderMutex);
        if (gHolder && gHolderGeneration == generation) return;
        GstElement* sink = NewPulseSink(generation);
        if (!sink) return;
        if (!Opens(sink)) {
            Release(sink);
            return;
        }
        replaced = std::exchange(gHolder, sink);
        gHolderGeneration = generation;
    }
    if (replaced) Release(replaced);
}

GstElement* TryPulseSink(unsigned generation) {
    HoldConnection(generation);
    GstElement* sink = NewPulseSink(generation);
    if (!sink) return nullptr;
    const bool answers = Opens(sink);
    gst_element_set_state(sink, GST_STATE_NULL);
    if (!answers) {
        gst_object_unref(sink);
        return nullptr;
    }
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
