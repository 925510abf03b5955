// SPDX-License-Identifier: LGPL-2.1-or-later
// Helpers of the renderer tests: result-code checks reporting the caller's line, renderers made
// through their activation objects, and a small pipeline ending in a renderer's sink bin.
#pragma once

#include "GstErrorWatch.h"
#include "HrAssert.h"
#include "platform/src/mf/MfInternal.h"

#include <ComPtr.h>
#include <evr.h>
#include <gst/gst.h>
#include <gtest/gtest.h>
#include <mfapi.h>
#include <mferror.h>

#include <string>
#include <vector>

namespace rendertest {

inline ULONG RefCount(IUnknown* p) {
    p->AddRef();
    return p->Release();
}

// A renderer as the session gets it: activated from its activation object.
struct Renderer {
    ComPtr<IMFActivate> activate;
    ComPtr<ITqRenderer> renderer;
};
Renderer MakeAudioRenderer();
Renderer MakeVideoRenderer(HWND window);

// The first sink element inside a renderer's bin (new reference), or null.
GstElement* InnerSink(GstElement* bin);

// `description` (a gst-launch line ending in an element named "out") linked to `sink`. Bus
// errors are collected; every wait has a time-out.
class TestPipeline {
public:
    TestPipeline(const std::string& description, GstElement* sink);
    ~TestPipeline();
    TestPipeline(const TestPipeline&) = delete;
    TestPipeline& operator=(const TestPipeline&) = delete;

    // Changes the state and waits (up to 20 s) for it; false on failure or time-out.
    bool SetState(GstState state);
    // Waits up to timeoutSec for end of stream; false on an error or time-out.
    bool WaitEos(int timeoutSec = 20);
    // Bus error messages seen so far.
    const std::vector<std::string>& Errors() const { return errors_; }
    GstElement* get() const { return pipeline_; }

private:
    void DrainBus();
    GstElement* pipeline_ = nullptr;
    std::vector<std::string> errors_;
};

}  // namespace rendertest
