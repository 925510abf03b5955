// SPDX-License-Identifier: LGPL-2.1-or-later
#include "MediaInfoDialog.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

#include <tarquen.h>

// Turns the library's 14 report slots into text lines and shows them in a list. The report is read
// once, while the dialog is built, so an open dialog does not follow later changes.
QStringList ReadMediaInfo() {
    TARQUEN_BSTR report[14] = {};
    Tarquen_GetMediaInfo(report);
    QStringList lines;
    for (TARQUEN_BSTR& slot : report) {
        if (!slot) continue;
        // The host owns the strings.
        lines << QString::fromUtf16(slot, SysStringLen(slot));
        SysFreeString(slot);
    }
    return lines;
}

MediaInfoDialog::MediaInfoDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Media information"));
    auto* list = new QListWidget(this);
    list->addItems(ReadMediaInfo());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // A Close button has the reject role, so its click arrives as rejected, not accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list);
    layout->addWidget(buttons);
    resize(480, 360);
}
