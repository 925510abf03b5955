// SPDX-License-Identifier: LGPL-2.1-or-later
#include "VideoWidget.h"

#include "QtX11.h"

#include <tarquen.h>

VideoWidget::VideoWidget(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setMinimumSize(320, 240);
}

void VideoWidget::paintEvent(QPaintEvent*) { Tarquen_RepaintVideo(); }

void VideoWidget::resizeEvent(QResizeEvent*) {
    // The library reads the new size from the server.
    WaitForXServer();
    Tarquen_SetVideoWindowResize();
}
