// SPDX-License-Identifier: LGPL-2.1-or-later
// The element at the end of the audio renderer: the audio server when one answers, else a null
// sink that still keeps to the pipeline clock.
#pragma once

#include <gst/gst.h>

namespace tq::render {

// A new sink (floating reference, in the NULL state): "pulsesink" when a PulseAudio server
// accepts a connection (a sink of the same name is taken to READY as the test, and its connection
// handed over to the one returned as that one starts), otherwise "fakesink"
// with sync=true so that playback keeps real time without an audio device. Null only when
// neither element exists. Any thread; may block while the audio server is asked.
GstElement* MakeAudioSink();

}  // namespace tq::render
