// SPDX-License-Identifier: LGPL-2.1-or-later
// The decoders most media need, loaded ahead of the first file.
//
// libavcodec's plugin is by far the longest load of a first file: its libraries take tens of
// milliseconds to map and relocate, under the dynamic loader's lock, which every other plugin
// load and every new thread of the process waits for. Loaded when the framework starts, its
// libraries one at a time (DependencyPreload.h), it is ready, or nearly, by the time the host
// opens a file, and the file is discovered and its pipeline built meanwhile.
#pragma once

// Starts loading that plugin on a thread of its own; without the plugin, or without a thread,
// the first file that needs it loads it as before. Call once, right after GStreamer is
// initialised.
void PreloadDecoders();

// Returns once that load is over. For the framework's last stop: a process that exits right
// after it must not find the plugin half set up on another thread while its libraries' exit
// handlers run. Any thread.
void AwaitDecoderPreload();
