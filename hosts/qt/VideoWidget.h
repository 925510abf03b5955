// SPDX-License-Identifier: LGPL-2.1-or-later
// The video window: a native X window that the library draws into and Qt leaves alone.
#pragma once

#include <QWidget>

class VideoWidget : public QWidget {
    Q_OBJECT
public:
    explicit VideoWidget(QWidget* parent = nullptr);

    // Qt paints nothing here: the library's renderer owns the pixels.
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};
