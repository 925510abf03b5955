#include "XServerSync.h"

#include <QGuiApplication>

#include <X11/Xlib.h>

void WaitForXServer() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11) XSync(x11->display(), False);
}
