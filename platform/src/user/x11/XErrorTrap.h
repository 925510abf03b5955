// Per-thread capture of X protocol errors on the platform's connection.
#pragma once

#include <X11/Xlib.h>

namespace tq::x11 {

// Installs the process-wide X error handler (once). Errors on our connection are recorded by
// the trap armed on the thread that reads them; every other error is ignored rather than ending
// the process as Xlib's default handler would.
void InstallErrorHandler();

}  // namespace tq::x11
