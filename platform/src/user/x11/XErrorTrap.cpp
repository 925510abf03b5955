#include "user/x11/XErrorTrap.h"

#include "user/x11/DisplayConnection.h"
#include "user/x11/X11Access.h"

#include <vector>

// Last: it defines min and max as macros.
#include <X11/Xlibint.h>

namespace tq::x11 {

namespace {

struct Trap {
    Display* display;
    unsigned long firstSerial;  // errors of earlier requests belong to no trap
    int error;
};

// Traps armed on this thread, innermost last.
thread_local std::vector<Trap> t_traps;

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
    for (auto it = t_traps.rbegin(); it != t_traps.rend(); ++it) {
        if (it->display == display && event->serial >= it->firstSerial) {
            if (it->error == Success) it->error = event->error_code;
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

void ArmErrorTrapLocked(Display* display) { t_traps.push_back(Trap{display, NextRequest(display), Success}); }

bool DisarmErrorTrapLocked(Display* display) {
    XSync(display, False);
    Trap trap = t_traps.back();
    t_traps.pop_back();
    // An error of a nested trap's requests also fails the outer one.
    if (trap.error != Success && !t_traps.empty() && t_traps.back().error == Success)
        t_traps.back().error = trap.error;
    return trap.error == Success && !DisplayConnection::Instance().Lost();
}

}  // namespace tq::x11
