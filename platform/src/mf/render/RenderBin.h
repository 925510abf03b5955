// SPDX-License-Identifier: LGPL-2.1-or-later
// Building the renderers' sink bins.
#pragma once

#include <gst/gst.h>

#include <stdexcept>
#include <vector>

namespace tq::render {

// A renderer could not be built (a GStreamer element is missing or does not link).
class RenderFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A new bin (a full reference, not floating) holding `chain` linked in order, with a ghost
// "sink" pad on the first element. Takes over the elements (floating references; a null one
// stands for an element that could not be made). On failure every element is released and
// RenderFailure is thrown. Any thread.
GstElement* MakeChainBin(const char* name, const std::vector<GstElement*>& chain);

// A new element of `factory` (floating), or null. Any thread.
inline GstElement* MakeElement(const char* factory) { return gst_element_factory_make(factory, nullptr); }

}  // namespace tq::render
