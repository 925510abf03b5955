// SPDX-License-Identifier: LGPL-2.1-or-later
// tarquen-qt: the library in a Qt 6 Widgets program.
//
//   tarquen-qt [FILE]
// Plays FILE at once; without it, "Open..." chooses one.
#include "PlayerWindow.h"

#include <QApplication>

int main(int argc, char** argv) {
    // The library draws into X11 windows; in a Wayland session Qt then runs on XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    PlayerWindow window;
    window.show();
    const QStringList arguments = app.arguments();
    if (arguments.size() > 1) window.Open(arguments.at(1));
    return app.exec();
}
