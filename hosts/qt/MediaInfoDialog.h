// SPDX-License-Identifier: LGPL-2.1-or-later
// "Media information": the library's report of the playing file, one line per filled slot.
#pragma once

#include <QDialog>
#include <QStringList>

// The report's lines (Tarquen_GetMediaInfo); empty slots are left out.
QStringList ReadMediaInfo();

class MediaInfoDialog : public QDialog {
    Q_OBJECT
public:
    explicit MediaInfoDialog(QWidget* parent);
};
