// SPDX-License-Identifier: LGPL-2.1-or-later
// Per-thread capture of X protocol errors on the platform's connection.
#pragma once

#include <X11/Xlib.h>

namespace tq::x11 {

// Routes every X error of the platform's connection to the trap armed on the thread that reads
// it, and drops the errors no trap waits for. The hook belongs to that connection alone: the
// process's X error handler stays the host's, before and after, and never sees our errors.
// Call once, right after opening the connection, before any other thread uses it.
void RouteErrorsToTraps(Display* display);

}  // namespace tq::x11
