// SPDX-License-Identifier: LGPL-2.1-or-later
// The GStreamer peer of the benchmarks: playbin with ximagesink (drawing into a given window, or a
// window of its own) and pulsesink, as a plain GStreamer host has it. One thread at a time.
#pragma once

#include <gst/gst.h>
#include <X11/Xlib.h>

#include <string>

class Playbin {
public:
    // audioFilter: an element description put in front of the audio sink ("" for none).
    explicit Playbin(const std::string& file, Window window = 0, const std::string& audioFilter = "");
    ~Playbin();
    Playbin(const Playbin&) = delete;
    Playbin& operator=(const Playbin&) = delete;

    GstElement* Element() { return element_; }
    GstBus* Bus() { return bus_; }
    // Sets state and waits until playbin reports it on the bus; false on an error or after 10 s.
    bool ChangeTo(GstState state);
    // Nanoseconds; -1 when playbin cannot tell.
    gint64 Position();
    // A flushing, accurate seek to `position` (ns; -1: where playback is) at `rate`.
    bool Seek(gint64 position, double rate = 1.0);

private:
    GstElement* element_ = nullptr;
    GstBus* bus_ = nullptr;
};
