// One playbin kept from one file to the next. A new playbin, on the first caps it meets, lists
// every decoder, parser and sink it might plug and sorts and filters them, several milliseconds
// on the streaming thread before the demuxer is even made, paid again by every file; a kept one
// keeps its list (GStreamer renews it only when the registry changes).
#pragma once

#include <gst/gst.h>

// The kept playbin, a sunk reference in the NULL state without sinks, or null when none is kept.
// It keeps the signal handlers connected to it for good. Any thread.
GstElement* TakeKeptPlaybin();

// Takes the caller's reference to playbin, in the NULL state, rid of its sinks and of whatever
// the file connected to it: kept for the next file, or released when one is kept already.
// Any thread.
void KeepPlaybin(GstElement* playbin);
