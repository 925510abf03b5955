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

GstElement* TryPulseSink(unsigned generation) {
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
    // Going to READY opens the connection to the server; without a server it fails at once.
    bool answers = gst_element_set_state(sink, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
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
