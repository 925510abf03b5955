// SPDX-License-Identifier: LGPL-2.1-or-later
#include "RenderTestSupport.h"

namespace rendertest {

namespace {

// Creates audio and video renderers through their activation objects and runs GStreamer pipelines
// that end in a given sink. Failures on the way are recorded as test failures rather than thrown,
// so a renderer or pipeline can come back null and callers have to check. State changes and waits
// gather bus errors in one list that is never cleared, so an error seen once makes later state
// changes report false.
Renderer Activate(ComPtr<IMFActivate> activate) {
    Renderer r;
    r.activate = activate;
    EXPECT_TRUE(activate);
    if (activate) {
        EXPECT_HR(S_OK, activate->ActivateObject(IID_ITqRenderer,
                                                 reinterpret_cast<void**>(r.renderer.ReleaseAndGetAddressOf())));
    }
    return r;
}

}  // namespace

Renderer MakeAudioRenderer() {
    gst_init(nullptr, nullptr);
    ComPtr<IMFActivate> activate;
    EXPECT_HR(S_OK, MFCreateAudioRendererActivate(activate.ReleaseAndGetAddressOf()));
    return Activate(activate);
}

Renderer MakeVideoRenderer(HWND window) {
    gst_init(nullptr, nullptr);
    ComPtr<IMFActivate> activate;
    EXPECT_HR(S_OK, MFCreateVideoRendererActivate(window, activate.ReleaseAndGetAddressOf()));
    return Activate(activate);
}

// Only the iterator's first result is used; an empty bin or any result other than OK gives null.
GstElement* InnerSink(GstElement* bin) {
    GstIterator* it = gst_bin_iterate_sinks(GST_BIN(bin));
    GValue item = G_VALUE_INIT;
    GstElement* found = nullptr;
    if (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        // Resetting the value drops its own reference, so an extra one is taken first; the caller
        // must unref it.
        found = GST_ELEMENT(gst_object_ref(g_value_get_object(&item)));
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    return found;
}

TestPipeline::TestPipeline(const std::string& description, GstElement* sink) {
    gst_init(nullptr, nullptr);
    GError* error = nullptr;
    pipeline_ = gst_parse_launch(description.c_str(), &error);
    if (error) {
        ADD_FAILURE() << description << ": " << error->message;
        g_error_free(error);
    }
    // The parser can report an error and still return a usable pipeline, so only a null one ends
    // the setup.
    if (!pipeline_) return;
    GstElement* out = gst_bin_get_by_name(GST_BIN(pipeline_), "out");
    EXPECT_TRUE(out) << "no element named out in " << description;
    // Both elements must be in the same bin before they can be linked.
    EXPECT_TRUE(gst_bin_add(GST_BIN(pipeline_), sink));
    if (out) {
        EXPECT_TRUE(gst_element_link(out, sink));
        gst_object_unref(out);
    }
}

TestPipeline::~TestPipeline() {
    if (!pipeline_) return;
    // An element must be back in the NULL state before its last reference goes.
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    gst_object_unref(pipeline_);
}

bool TestPipeline::SetState(GstState state) {
    if (!pipeline_) return false;
    if (gst_element_set_state(pipeline_, state) == GST_STATE_CHANGE_FAILURE) {
        DrainBus();
        return false;
    }
    // A sink usually changes state asynchronously, so a call that did not fail may still be
    // pending; success needs the target state itself reached within 20 s.
    GstState now = GST_STATE_VOID_PENDING;
    bool reached =
        gst_element_get_state(pipeline_, &now, nullptr, 20 * GST_SECOND) == GST_STATE_CHANGE_SUCCESS && now == state;
    DrainBus();
    return reached && errors_.empty();
}

bool TestPipeline::WaitEos(int timeoutSec) {
    if (!pipeline_) return false;
    GstBus* bus = gst_element_get_bus(pipeline_);
    GstMessage* message = gst_bus_timed_pop_filtered(bus, GstClockTime(timeoutSec) * GST_SECOND,
                                                     GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    // A time-out leaves message null, so the result stays false and no error is added.
    bool eos = false;
    if (message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        errors_.push_back(error ? error->message : "error");
        if (error) g_error_free(error);
    } else if (message) {
        eos = true;
    }
    if (message) gst_message_unref(message);
    gst_object_unref(bus);
    return eos;
}

void TestPipeline::DrainBus() {
    GstBus* bus = gst_element_get_bus(pipeline_);
    while (GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        errors_.push_back(error ? error->message : "error");
        if (error) g_error_free(error);
        gst_message_unref(message);
    }
    gst_object_unref(bus);
}

}  // namespace rendertest
