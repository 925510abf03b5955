#include "AudioSinkChoice.h"

namespace tq::render {

namespace {

GstElement* TryPulseSink() {
    GstElement* sink = gst_element_factory_make("pulsesink", nullptr);
    if (!sink) return nullptr;
    gst_object_ref_sink(sink);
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

}  // namespace

GstElement* MakeAudioSink() {
    if (GstElement* pulse = TryPulseSink()) return pulse;
    GstElement* null = gst_element_factory_make("fakesink", nullptr);
    if (null) g_object_set(null, "sync", TRUE, "async", TRUE, nullptr);
    return null;
}

}  // namespace tq::render
