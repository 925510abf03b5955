#include "AudioSinkChoice.h"

#include <cstdlib>
#include <mutex>
#include <string>

namespace tq::render {

namespace {

// pulsesink shares one server connection among the sinks of a client name until the last of them
// closes, and one sink of the current name is held in READY to keep that connection open: every
// later sink (its test below, then its start in a pipeline) joins it in place of opening one and
// closing it again, about 3 ms that each file's first frame waited for. Like the platform's
// Display connection it lives until exit.
//
// A new name opens a new connection. The name changes when the held connection can no longer
// serve: it died (the server went away while it was open: every sink joining it would fail, even
// with the server back), or the process's settings for where sound goes have changed since it
// opened (libpulse reads them when a connection opens, and a sink joining it would play where
// the old ones said).
//
// Guarded by gMutex. Sinks are made one at a time: a connection opened for one serves the next.
std::mutex gMutex;
unsigned gGeneration = 0;  // renamings so far; 0 keeps GStreamer's own client name
GstElement* gHolder = nullptr;
std::string gHolderSettings;

// The environment libpulse reads, as a connection opens, for which server and which sink it plays to.
std::string ConnectionSettings() {
    std::string settings;
    for (const char* name : {"PULSE_SERVER", "PULSE_SINK", "PULSE_RUNTIME_PATH", "XDG_RUNTIME_DIR"}) {
        const char* value = std::getenv(name);
        settings.append(value ? value : "").push_back('\n');
    }
    return settings;
}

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

// Under gMutex: lets the held connection go, for a new name to open a new one.
void Rename() {
    if (gHolder) Release(gHolder);
    gHolder = nullptr;
    ++gGeneration;
}

// Under gMutex: a tested sink of the current name, the connection held first; null when the
// server does not answer on it.
GstElement* TryPulseSink(const std::string& settings) {
    if (!gHolder) {
        GstElement* holder = NewPulseSink(gGeneration);
        if (!holder) return nullptr;
        if (!Opens(holder)) {
            Release(holder);
            return nullptr;
        }
        gHolder = holder;
        gHolderSettings = settings;
    }
    GstElement* sink = NewPulseSink(gGeneration);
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
    std::lock_guard<std::mutex> lock(gMutex);
    const std::string settings = ConnectionSettings();
    if (gHolder && gHolderSettings != settings) Rename();
    if (GstElement* sink = TryPulseSink(settings)) return sink;
    Rename();
    return TryPulseSink(settings);
}

}  // namespace

GstElement* MakeAudioSink() {
    if (GstElement* pulse = PulseSink()) return pulse;
    GstElement* null = gst_element_factory_make("fakesink", nullptr);
    if (null) g_object_set(null, "sync", TRUE, "async", TRUE, nullptr);
    return null;
}

}  // namespace tq::render
