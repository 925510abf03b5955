// SPDX-License-Identifier: LGPL-2.1-or-later
// A window's caption as X properties: _NET_WM_NAME (UTF-8) for current window managers and
// WM_NAME (Latin-1, or compound text when Latin-1 cannot hold it) for the rest.
#pragma once

#include <windows.h>
#include <X11/Xlib.h>

#include <string>

namespace tq::x11 {

class WindowText {
public:
    // Sets both names of window to utf8. False on an X error (bad window). DisplayLock held.
    static bool SetLocked(Display* display, Window window, const std::string& utf8);
    // Reads _NET_WM_NAME, else WM_NAME, as UTF-8 into utf8 (empty when neither is set). False on an
    // X error (bad window). DisplayLock held.
    static bool GetLocked(Display* display, Window window, std::string& utf8);

    // Conversions between the platform's text forms and UTF-8. False when the text does not
    // convert.
    static bool AnsiToUtf8(const char* ansi, std::string& utf8);
    static bool WideToUtf8(const WCHAR* wide, std::string& utf8);
    static bool Utf8ToAnsi(const std::string& utf8, std::string& ansi);

private:
    static void SetWmNameLocked(Display* display, Window window, const std::string& utf8);
    static bool ReadNetWmNameLocked(Display* display, Window window, std::string& utf8);
    static bool ReadWmNameLocked(Display* display, Window window, std::string& utf8);
};

}  // namespace tq::x11
