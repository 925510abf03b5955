// SPDX-License-Identifier: LGPL-2.1-or-later
// What GStreamer's discoverer finds in a URI: the streams in container order with their caps
// and tags, the duration and whether the medium seeks. Failures are the framework's codes:
// a missing local file HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), an unreadable one
// E_ACCESSDENIED, a URI scheme the resolver does not read MF_E_UNSUPPORTED_SCHEME, and a
// directory, an empty file or anything without a stream MF_E_UNSUPPORTED_BYTESTREAM_TYPE.
#pragma once

#include "CapsToMediaType.h"

#include <gst/gst.h>

#include <string>
#include <vector>

struct DiscoveredStream {
    // Owned references (unreffed by the destructor of DiscoveredMedia).
    GstCaps* caps = nullptr;
    std::string streamId;
    std::string language;  // the language-code tag as GStreamer gives it (e.g. "en"); empty if untagged
    std::string title;     // the title tag; empty if untagged
    AudioStreamFacts audio;
};

struct DiscoveredMedia {
    std::string uri;
    UINT64 duration = 0;  // 100-ns units, 0 when unknown
    bool seekable = false;
    std::vector<DiscoveredStream> streams;

    DiscoveredMedia() = default;
    DiscoveredMedia(const DiscoveredMedia&) = delete;
    DiscoveredMedia& operator=(const DiscoveredMedia&) = delete;
    ~DiscoveredMedia();
};

// The URI for what a caller gave: a URI of a scheme the framework's resolver reads (file, http,
// https, rtsp) and GStreamer too is kept; a name of any other scheme is refused with
// MF_E_UNSUPPORTED_SCHEME unless it names a local file; anything else is a local path (absolute or
// relative to the working directory). Empty with the failure in *hr.
std::string MediaUriFromText(const std::string& text, HRESULT* hr);

// Discovers uri synchronously, giving up after a few seconds. Any thread but a GStreamer
// streaming thread.
HRESULT DiscoverMedia(const std::string& uri, DiscoveredMedia* media);
