// SPDX-License-Identifier: LGPL-2.1-or-later
#include "user/x11/DisplayConnection.h"

#include "user/x11/X11Access.h"
#include "user/x11/XErrorTrap.h"

namespace tq::x11 {

namespace {

XIOErrorHandler g_previousIoHandler = nullptr;

// The IO error handler is process-wide: for our connection we note the loss and return (Xlib
// then calls our exit handler instead of exit()); other connections keep what they had.
int OnIoError(Display* display) {
    if (DisplayConnection::Instance().Is(display)) {
        DisplayConnection::Instance().MarkLost();
        return 0;
    }
    return g_previousIoHandler ? g_previousIoHandler(display) : 0;
}

// Replaces Xlib's exit(1) for our connection: the host keeps running without windows.
void OnIoErrorExit(Display*, void*) { DisplayConnection::Instance().MarkLost(); }

}  // namespace

DisplayConnection& DisplayConnection::Instance() {
    static DisplayConnection* instance = new DisplayConnection();  // lives as long as the process
    return *instance;
}

Display* DisplayConnection::Get() {
    std::call_once(opened_, [this] { Open(); });
    return lost_.load() ? nullptr : display_.load();
}

void DisplayConnection::Open() {
    XInitThreads();
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    RouteErrorsToTraps(display);
    g_previousIoHandler = XSetIOErrorHandler(OnIoError);
    XSetIOErrorExitHandler(display, OnIoErrorExit, nullptr);
    display_.store(display);
}

Display* SharedDisplay() { return DisplayConnection::Instance().Get(); }

DisplayLock::DisplayLock() { DisplayConnection::Instance().Mutex().lock(); }

DisplayLock::~DisplayLock() { DisplayConnection::Instance().Mutex().unlock(); }

}  // namespace tq::x11
