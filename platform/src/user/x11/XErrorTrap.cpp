// SPDX-License-Identifier: LGPL-2.1-or-later
#include "user/x11/XErrorTrap.h"

#include "user/x11/DisplayConnection.h"
#include "user/x11/X11Access.h"

// Last: it defines min and max as macros.
#include <X11/Xlibint.h>

namespace tq::x11 {

namespace {

// The innermost trap armed on this thread. A plain pointer: a thread-local with a destructor
// registers it on the thread's first use, under the dynamic loader's lock, which a plugin being
// loaded on another thread holds for tens of milliseconds.
thread_local ErrorTrap* t_innermost = nullptr;

// Error codes are one byte on the wire; 0 is not an error.
constexpr int kHighestErrorCode = 255;

using WireToError = Bool (*)(Display*, XErrorEvent*, xError*);

// What each code of our connection had before: an extension's converter, or Xlib's pass-through.
WireToError g_previousConverters[kHighestErrorCode + 1];

// Xlib's per-connection conversion of an error, which runs before the process's error handler:
// answering False ends the error there. Called with the connection locked, on the thread that
// reads it; it calls no Xlib.
Bool OnOwnConnectionError(Display* display, XErrorEvent* event, xError* wire) {
    WireToError previous = g_previousConverters[event->error_code];
    if (previous && !previous(display, event, wire)) return False;
    for (ErrorTrap* trap = t_innermost; trap; trap = trap->outer) {
        if (trap->display == display && event->serial >= trap->firstSerial) {
            if (trap->error == Success) trap->error = event->error_code;
            break;
        }
    }
    return False;  // trapped, or an asynchronous error nobody waits for: never the host's, never fatal
}

}  // namespace

void RouteErrorsToTraps(Display* display) {
    // The platform's extensions on this connection (XShm) convert no errors, so no converter
    // installed later takes a code back from this hook.
    for (int code = 1; code <= kHighestErrorCode; ++code)
        g_previousConverters[code] = XESetWireToError(display, code, OnOwnConnectionError);
}

void ArmErrorTrapLocked(Display* display, ErrorTrap* trap) {
    *trap = ErrorTrap{display, NextRequest(display), Success, t_innermost};
    t_innermost = trap;
}

bool DisarmErrorTrapLocked(Display* display, ErrorTrap* trap) {
    XSync(display, False);
    t_innermost = trap->outer;
    // An error of a nested trap's requests also fails the outer one.
    if (trap->error != Success && trap->outer && trap->outer->error == Success) trap->outer->error = trap->error;
    return trap->error == Success && !DisplayConnection::Instance().Lost();
}

}  // namespace tq::x11
