// SPDX-License-Identifier: LGPL-2.1-or-later
#include "QtX11.h"

#include <QGuiApplication>
#include <X11/Xlib.h>

_XDisplay* QtDisplay() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

void WaitForXServer() {
    if (Display* display = QtDisplay()) XSync(display, False);
}
