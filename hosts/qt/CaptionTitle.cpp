// SPDX-License-Identifier: LGPL-2.1-or-later
#include "CaptionTitle.h"

#include "QtX11.h"

#include <QCoreApplication>
#include <QWidget>
#include <X11/Xlib.h>
#include <xcb/xproto.h>

CaptionTitle::CaptionTitle(QWidget* window)
    : window_(window),
      display_(QtDisplay()),
      id_(window->winId()),
      netWmName_(XInternAtom(display_, "_NET_WM_NAME", False)),
      utf8String_(XInternAtom(display_, "UTF8_STRING", False)) {
    QCoreApplication::instance()->installNativeEventFilter(this);
    Follow();
}

CaptionTitle::~CaptionTitle() { QCoreApplication::instance()->removeNativeEventFilter(this); }

bool CaptionTitle::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    auto* change = static_cast<xcb_property_notify_event_t*>(message);
    if (change->window == id_ && change->atom == netWmName_) Follow();
    return false;  // Qt sees the event as well
}

void CaptionTitle::Follow() {
    // Qt writes the title it is given back into the window's name. The grab keeps the library from
    // writing a newer caption between this read and that write, which would overwrite it.
    XGrabServer(display_);
    const QString caption = ReadName();
    if (caption != window_->windowTitle()) window_->setWindowTitle(caption);
    XUngrabServer(display_);
    XFlush(display_);
}

QString CaptionTitle::ReadName() const {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QString name;
    if (XGetWindowProperty(display_, id_, netWmName_, 0, 1024, False, utf8String_, &type, &format, &count, &after,
                           &data) == Success &&
        type == utf8String_ && format == 8)
        name = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count));
    if (data) XFree(data);
    return name;
}
