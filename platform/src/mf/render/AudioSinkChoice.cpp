#include "AudioSinkChoice.h"

#include <atomic>
#include <mutex>
#include <string>

namespace tq::render {

namespace {

// pulsesink shares one server connection among the sinks of a client name until the last of them
// closes. Once that connection has died (the server went away while a sink held it, or while it
// was kept between files, below) every new sink of the name would reuse it and fail, even with
// the server back; a new name opens a new connection. The count of such renamings: 0 keeps
// GStreamer's own client name.
std::atomic<unsigned> gClientGeneration{0};

// A sink of the generation's client name, sunk, in the NULL state.
GstElement* NamedPulseSink(unsigned generation) {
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

// Going to READY opens the connection to the server, or shares the open one of the client name;
// without a server, or on a connection that died, it fails at once.
bool Answers(GstElement* sink) { return gst_element_set_state(sink, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE; }

// A sink held in READY keeps its client name's connection open between files: each file's sinks
// share it, where each opened and closed one of their own (a few milliseconds of round trips to
// the server, twice per file, before the first frame). One for the latest working generation.
class KeptConnection {
public:
    void Keep(unsigned generation) {
        std::lock_guard<std::mutex> hold(lock_);
        if (holder_ && generation_ == generation) return;
        GstElement* holder = NamedPulseSink(generation);
        if (!holder) return;
        if (!Answers(holder)) {
            gst_element_set_state(holder, GST_STATE_NULL);
            gst_object_unref(holder);
            return;
        }
        Release();
        holder_ = holder;
        generation_ = generation;
    }

private:
    void Release() {
        if (!holder_) return;
        gst_element_set_state(holder_, GST_STATE_NULL);
        gst_object_unref(holder_);
        holder_ = nullptr;
    }

    std::mutex lock_;
    GstElement* holder_ = nullptr;
    unsigned generation_ = 0;
};

KeptConnection gKeptConnection;

GstElement* TryPulseSink(unsigned generation) {
    GstElement* sink = NamedPulseSink(generation);
    if (!sink) return nullptr;
    bool answers = Answers(sink);
    if (answers) gKeptConnection.Keep(generation);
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
