// SPDX-License-Identifier: LGPL-2.1-or-later
// The child mode of the presentation benchmark that plays for the library and for playbin: plays
// `file` into `window` (a window of the harness) and carries out the requests read from standard
// input, a line each: "seek SECONDS", "pause", "play", "rate R", "quit". Ends at the end of the
// file or on "quit". playbin gets `audioFilter` ("" for none) in front of its audio sink.
#pragma once

#include <X11/Xlib.h>

#include <string>

int ServePlayer(const std::string& player, Window window, const std::string& file, const std::string& audioFilter);
