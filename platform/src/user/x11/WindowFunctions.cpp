// SPDX-License-Identifier: LGPL-2.1-or-later
// The window calls of the platform over the shared X connection. Every call may come from any
// thread; a bad or destroyed window, or no display, makes it fail with
// ERROR_INVALID_WINDOW_HANDLE instead of ending the process.
#include "kernel/Guarded.h"
#include "user/x11/WindowGeometry.h"
#include "user/x11/WindowText.h"
#include "user/x11/X11Access.h"
#include "user/x11/X11Window.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <new>

using namespace tq::x11;

namespace {

BOOL SetCaption(HWND hwnd, bool converted, const std::string& utf8) {
    if (!converted) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return FALSE;
    }
    DisplayLock lock;
    Display* display = DisplayForLocked(hwnd);
    if (!display || !WindowText::SetLocked(display, WindowOf(hwnd), utf8)) return FailWindowCall();
    return TRUE;
}

}  // namespace

// True when hwnd names an existing X window. Any thread.
TQ_PLATFORM_API BOOL WINAPI IsWindow(HWND hwnd) {
    return tq::CallGuarded(FALSE, [&]() -> BOOL {
        DisplayLock lock;
        Display* display = DisplayForLocked(hwnd);
        XWindowAttributes attributes{};
        Status status = 0;
        if (!display || !Trapped([&] { status = XGetWindowAttributes(display, WindowOf(hwnd), &attributes); }))
            return FALSE;
        return status ? TRUE : FALSE;
    });
}

// Sets the caption from text in the process code page. Any thread.
TQ_PLATFORM_API BOOL WINAPI SetWindowTextA(HWND hwnd, LPCSTR text) {
    return tq::CallGuarded(FALSE, [&]() -> BOOL {
        std::string utf8;
        bool converted = WindowText::AnsiToUtf8(text ? text : "", utf8);
        return SetCaption(hwnd, converted, utf8);
    });
}

// Sets the caption from UTF-16 text. Any thread.
TQ_PLATFORM_API BOOL WINAPI SetWindowTextW(HWND hwnd, LPCWSTR text) {
    return tq::CallGuarded(FALSE, [&]() -> BOOL {
        std::string utf8;
        bool converted = WindowText::WideToUtf8(text ? text : u"", utf8);
        return SetCaption(hwnd, converted, utf8);
    });
}

// Copies the caption, in the process code page, into text (at most maxCount - 1 bytes and a NUL;
// the caller owns the buffer) and returns the bytes copied; 0 on failure or an empty caption.
// Any thread.
TQ_PLATFORM_API int WINAPI GetWindowTextA(HWND hwnd, LPSTR text, int maxCount) {
    return tq::CallGuarded(0, [&]() -> int {
        if (text && maxCount > 0) text[0] = '\0';
        std::string utf8, ansi;
        {
            DisplayLock lock;
            Display* display = DisplayForLocked(hwnd);
            if (!display || !WindowText::GetLocked(display, WindowOf(hwnd), utf8)) return FailWindowCall();
        }
        if (!text || maxCount <= 0 || !WindowText::Utf8ToAnsi(utf8, ansi)) return 0;
        size_t n = std::min(ansi.size(), static_cast<size_t>(maxCount - 1));
        std::memcpy(text, ansi.data(), n);
        text[n] = '\0';
        return static_cast<int>(n);
    });
}

// 0, 0, width, height of the window's client area (the X window itself). Any thread.
TQ_PLATFORM_API BOOL WINAPI GetClientRect(HWND hwnd, RECT* rect) {
    return tq::CallGuarded(FALSE, [&]() -> BOOL {
        if (!rect) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        DisplayLock lock;
        Display* display = DisplayForLocked(hwnd);
        if (!display || !WindowGeometry::ClientRectLocked(display, WindowOf(hwnd), *rect)) return FailWindowCall();
        return TRUE;
    });
}

// Moves, sizes and restacks the window. cx, cy are the outer size: the client area becomes
// cx - 2 * SM_CXBORDER by cy - SM_CYCAPTION - 2 * SM_CYBORDER, the window manager adding its own
// frame. Any thread.
TQ_PLATFORM_API BOOL WINAPI SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    return tq::CallGuarded(FALSE, [&]() -> BOOL {
        DisplayLock lock;
        Display* display = DisplayForLocked(hwnd);
        if (!display ||
            !WindowGeometry::SetPosLocked(display, WindowOf(hwnd), WindowOf(insertAfter), x, y, cx, cy, flags))
            return FailWindowCall();
        return TRUE;
    });
}

// Screen size from the X screen; the frame metrics our outer sizes are built from. Any thread.
TQ_PLATFORM_API int WINAPI GetSystemMetrics(int index) {
    return tq::CallGuarded(0, [&] { return WindowGeometry::Metric(index); });
}
