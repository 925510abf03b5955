// SPDX-License-Identifier: LGPL-2.1-or-later
// Keeps a window's title the caption that the library writes into it. The library sets the X
// window's name itself (_NET_WM_NAME and WM_NAME), through a connection of its own, so Qt does not
// know of it: the title follows the name's property-change events.
#pragma once

#include <QAbstractNativeEventFilter>

class QWidget;
// Xlib's types, kept opaque: Xlib's macros clash with Qt's headers.
struct _XDisplay;

class CaptionTitle : public QAbstractNativeEventFilter {
public:
    // window: a top-level widget with its native window created, Qt on X11; followed while this
    // object lives.
    explicit CaptionTitle(QWidget* window);
    ~CaptionTitle() override;
    CaptionTitle(const CaptionTitle&) = delete;
    CaptionTitle& operator=(const CaptionTitle&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void Follow();
    QString ReadName() const;

    QWidget* window_;
    _XDisplay* display_;
    unsigned long id_;                      // the window's X id
    unsigned long netWmName_, utf8String_;  // atoms
};
