// SPDX-License-Identifier: LGPL-2.1-or-later
#include "RenderBin.h"

namespace tq::render {

namespace {

// Assembles a chain of elements into one bin with a single ghost sink pad. MakeChainBin looks for
// nulls before it creates the bin, while Release can still free the floating elements; once added,
// they belong to the bin.
void Release(const std::vector<GstElement*>& elements) {
    for (GstElement* e : elements) {
        if (e) gst_object_unref(gst_object_ref_sink(e));
    }
}

}  // namespace

GstElement* MakeChainBin(const char* name, const std::vector<GstElement*>& chain) {
    for (GstElement* e : chain) {
        if (!e) {
            Release(chain);
            throw RenderFailure(std::string(name) + ": a GStreamer element is missing");
        }
    }
    GstElement* bin = GST_ELEMENT(gst_object_ref_sink(gst_bin_new(nullptr)));
    // All are added before linking, because gst_element_link needs both elements under a common
    // parent.
    for (GstElement* e : chain) gst_bin_add(GST_BIN(bin), e);
    bool linked = !chain.empty();
    for (size_t i = 0; linked && i + 1 < chain.size(); ++i) linked = gst_element_link(chain[i], chain[i + 1]);
    GstPad* target = linked ? gst_element_get_static_pad(chain.front(), "sink") : nullptr;
    if (!target) {
        // Dropping the only reference to the bin also releases the elements added to it.
        gst_object_unref(bin);
        throw RenderFailure(std::string(name) + ": elements do not link");
    }
    gst_element_add_pad(bin, gst_ghost_pad_new("sink", target));
    gst_object_unref(target);
    return bin;
}

}  // namespace tq::render
