// SPDX-License-Identifier: LGPL-2.1-or-later
// Small X helpers for tests that look at windows the way a user would: open the test's own
// connection, make a window, read its caption, grab its pixels and type or click with XTest.
// Every function is for the test's thread; none keeps state between calls. The display is the
// test's own connection (never the platform's), so nothing here goes through the library.
// The header does not include Xlib (whose macros None, Bool, Status clash with GoogleTest); a test
// that calls Xlib itself includes <X11/Xlib.h> after <gtest/gtest.h>.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// The Xlib types, declared as Xlib declares them.
typedef struct _XDisplay Display;
typedef unsigned long Window;
typedef unsigned long KeySym;

namespace tqtest {

// The window handle of an X window, as the platform's window calls take it.
inline HWND AsHwnd(Window window) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(window)); }
inline Window AsWindow(HWND hwnd) { return static_cast<Window>(reinterpret_cast<uintptr_t>(hwnd)); }

// A connection of the test's own from $DISPLAY; closed when it goes out of scope. get() is
// nullptr without a display (tests then GTEST_SKIP).
class TestDisplay {
public:
    TestDisplay();
    ~TestDisplay();
    TestDisplay(const TestDisplay&) = delete;
    TestDisplay& operator=(const TestDisplay&) = delete;
    Display* get() const { return display_; }

private:
    Display* display_;
};

// A top-level window of width x height (client area) at x, y, mapped when map is true (and waited
// for until the server has mapped it). Destroy it with XDestroyWindow.
Window MakeWindow(Display* display, int width, int height, bool map = true, int x = 0, int y = 0);

// _NET_WM_NAME (UTF-8) of window; empty when it has none.
std::string NetWmName(Display* display, Window window);
// WM_NAME of window converted to UTF-8 (STRING as Latin-1, compound text through Xlib) and the
// name of its property type ("STRING", "COMPOUND_TEXT", ...); empty when it has none.
std::string WmName(Display* display, Window window, std::string* typeName = nullptr);

// The first top-level window (child of the root) whose _NET_WM_NAME or WM_NAME is title,
// waiting up to timeoutMs for it to appear and be mapped; None when it does not.
Window FindWindowByTitle(Display* display, const std::string& title, int timeoutMs);
// True when window exists and is mapped (viewable) within timeoutMs.
bool WaitUntilViewable(Display* display, Window window, int timeoutMs);
// True when window is gone (destroyed) within timeoutMs.
bool WaitUntilGone(Display* display, Window window, int timeoutMs);

// The pixels of window as 0xRRGGBB, row by row from the top (XGetImage of the whole window).
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;
    uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
    // True when a pixel within the rectangle (clipped to the image) is not background.
    bool AnyDiffers(uint32_t background, int x, int y, int w, int h) const;
};
Pixels Grab(Display* display, Window window);

// Types one key (a keysym) with the modifier keysyms held, through XTest, and flushes.
void SendKey(Display* display, KeySym key, const std::vector<KeySym>& modifiers = {});
// Moves the pointer to x, y of window and clicks the first button through XTest.
void ClickAt(Display* display, Window window, int x, int y);
// Sends the window manager's close request (WM_PROTOCOLS / WM_DELETE_WINDOW) to window.
void SendDeleteWindow(Display* display, Window window);

// Geometry of window in root coordinates.
struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};
Geometry RootGeometry(Display* display, Window window);

}  // namespace tqtest
