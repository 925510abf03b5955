// SPDX-License-Identifier: LGPL-2.1-or-later
// Access to the platform's own X server connection, for the parts of the platform that draw into
// or query X windows (windows, dialog boxes, the video renderer).
//
// Lock order: DisplayLock is the innermost lock of the platform; take it last and hold it only
// around Xlib calls (never while waiting for another thread or calling back into the system).
#pragma once

#include <X11/Xlib.h>

#include <utility>

namespace tq::x11 {

// The platform's connection, opened on first use from $DISPLAY (after XInitThreads), its X errors
// going to the traps below and its loss to the platform's IO error handler. nullptr when no display
// can be opened or once the connection was lost. Any thread; the platform owns the connection (never close it).
Display* SharedDisplay();

// RAII: serialises all Xlib use of SharedDisplay() across threads. Recursive on one thread.
class DisplayLock {
public:
    DisplayLock();
    ~DisplayLock();
    DisplayLock(const DisplayLock&) = delete;
    DisplayLock& operator=(const DisplayLock&) = delete;
};

// The error trap behind Trapped(): arm records the request serial from which errors count;
// disarm syncs with the server and tells whether an X error (or the loss of the connection)
// happened since arming. Nested arming on one thread is allowed, innermost disarmed first.
// Call with a DisplayLock held; the trap lives in the caller's frame while armed.
struct ErrorTrap {
    Display* display;
    unsigned long firstSerial;  // errors of earlier requests belong to no trap
    int error;
    ErrorTrap* outer;
};
void ArmErrorTrapLocked(Display* display, ErrorTrap* trap);
bool DisarmErrorTrapLocked(Display* display, ErrorTrap* trap);  // true: no error

// Runs f() with the X error trap armed for SharedDisplay(), then XSync; false if an X error
// occurred (or there is no display). Call with a DisplayLock held. f must not throw past Xlib
// state it leaves half done; an exception from f disarms the trap and propagates.
template <class F>
bool Trapped(F&& f) {
    Display* display = SharedDisplay();
    if (!display) return false;
    ErrorTrap trap;
    ArmErrorTrapLocked(display, &trap);
    try {
        std::forward<F>(f)();
    } catch (...) {
        DisarmErrorTrapLocked(display, &trap);
        throw;
    }
    return DisarmErrorTrapLocked(display, &trap);
}

}  // namespace tq::x11
