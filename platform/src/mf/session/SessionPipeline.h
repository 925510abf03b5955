// SPDX-License-Identifier: LGPL-2.1-or-later
// The pipeline of one topology: read through the topology's public interfaces, built as
// playbin for a URI source (stream selection by index within type, one renderer bin per
// branch) or as device element ! decodebin ! renderer for a device source. A playbin that
// played its file without failing is kept for the next file's pipeline.
#pragma once

#include "mf/MfInternal.h"

#include <mfidl.h>

#include <vector>

struct SessionPipeline {
    SessionPipeline() = default;
    ~SessionPipeline();
    SessionPipeline(const SessionPipeline&) = delete;
    SessionPipeline& operator=(const SessionPipeline&) = delete;

    // Reads topology and builds its pipeline (not yet started). A topology without branches,
    // with a branch of another major type than audio or video, with two sources, or whose
    // renderer cannot be activated fails with that failure. Command thread of the session.
    static HRESULT Build(IMFTopology* topology, SessionPipeline* out);

    // Owned (a sunk reference); null until built.
    GstElement* pipeline = nullptr;
    ComPtr<ITqMediaSourceInternal> source;
    ComPtr<ITqRenderer> audio;
    ComPtr<ITqRenderer> video;
    // Which stream of each type playbin should play; -1 without such a branch.
    int audioIndex = -1;
    int videoIndex = -1;
    bool playbin = false;
    // playbin's handlers that pick those streams; 0 when not connected.
    gulong audioSelection = 0;
    gulong videoSelection = 0;
    // Set by the session: the pipeline prerolled; it reported an error.
    bool prerolled = false;
    bool failed = false;
};
