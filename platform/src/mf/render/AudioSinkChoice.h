// The element at the end of the audio renderer: the audio server when one answers, else a null
// sink that still keeps to the pipeline clock.
#pragma once

#include <gst/gst.h>

namespace tq::render {

// A new sink (floating reference, in the NULL state): "pulsesink" when a PulseAudio server
// accepts a connection (the sink is taken to READY and back as the test; the connection itself
// stays open for the sinks after it), otherwise "fakesink"
// with sync=true so that playback keeps real time without an audio device. Null only when
// neither element exists. Any thread; may block while the audio server is asked.
GstElement* MakeAudioSink();

}  // namespace tq::render
