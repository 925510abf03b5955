#include "user/x11/XErrorTrap.h"

#include "user/x11/DisplayConnection.h"
#include "user/x11/X11Access.h"

#include <vector>

namespace tq::x11 {

namespace {

struct Trap {
    Display* display;
    unsigned long firstSerial;  // errors of earlier requests belong to someone else
    int error;
};

// Traps armed on this thread, innermost last.
thread_local std::vector<Trap> t_traps;

int OnXError(Display* display, XErrorEvent* event) {
    for (auto it = t_traps.rbegin(); it != t_traps.rend(); ++it) {
        if (it->display == display && event->serial >= it->firstSerial) {
            if (it->error == Success) it->error = event->error_code;
            return 0;
        }
    }
    return 0;  // untrapped: an asynchronous error nobody waits for; never fatal
}

}  // namespace

void InstallErrorHandler() { XSetErrorHandler(OnXError); }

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
