// SPDX-License-Identifier: LGPL-2.1-or-later
// The window calls against a real X server: captions, client sizes, sizing by outer size,
// stacking, and failures on windows that do not exist.
#include "XTestHelpers.h"

#include <windows.h>
#include <gtest/gtest.h>
#include <tq_testing.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

using namespace tqtest;

namespace {

// Creates real windows over the fixture's X connection, runs the window calls on them, then reads
// names, geometry and stacking back from the server, so a call is judged by its effect and not
// just its return value. Windows from Make live until TearDown; MakeDestroyed gives an id that is
// already dead. SetUp skips the test body when no display opens, but TearDown still runs, so it
// has to cope with a null display. Tests that set a code page change state shared by the process
// and pass 0 at the end.
class WindowCalls : public ::testing::Test {
protected:
    void SetUp() override {
        if (!display_.get()) GTEST_SKIP() << "no X display";
    }
    void TearDown() override {
        for (Window w : made_) XDestroyWindow(display_.get(), w);
        // Without a display made_ is empty, so the loop above does nothing, but XSync would
        // dereference the null pointer.
        if (display_.get()) XSync(display_.get(), False);
    }
    Window Make(int width, int height, int x = 0, int y = 0) {
        made_.push_back(MakeWindow(display_.get(), width, height, true, x, y));
        return made_.back();
    }
    // The window stays out of made_: a second XDestroyWindow in TearDown would raise BadWindow.
    // XSync returns once the server has handled the destroy, so the id is dead before another
    // connection can use it.
    Window MakeDestroyed() {
        Window w = MakeWindow(display_.get(), 10, 10, false);
        XDestroyWindow(display_.get(), w);
        XSync(display_.get(), False);
        return w;
    }
    Display* X() const { return display_.get(); }

    TestDisplay display_;
    std::vector<Window> made_;
};

// Clearing the last error first means the check passes only if this call set the code, not an
// earlier one. The argument is evaluated once; #call merely prints its source text.
#define EXPECT_FAILS_AS_BAD_WINDOW(call)                                 \
    do {                                                                 \
        SetLastError(0);                                                 \
        EXPECT_FALSE(call);                                              \
        EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE) << #call; \
    } while (0)

struct CaptionCase {
    const char16_t* text;
    const char* utf8;
    const char* wmNameType;  // what WM_NAME can carry the text as
};

TEST_F(WindowCalls, WideCaptionsSetBothNames) {
    // STRING holds Latin-1, so U+00E9 still fits, while U+64AD does not and needs COMPOUND_TEXT.
    // One window takes the captions in turn, so the empty one must also clear the text before it.
    const CaptionCase cases[] = {
        {u"PLAYING...", "PLAYING...", "STRING"},
        {u"Caf\u00e9 cr\u00e8me", "Caf\xc3\xa9 cr\xc3\xa8me", "STRING"},
        {u"\u64ad\u653e\u4e2d", "\xe6\x92\xad\xe6\x94\xbe\xe4\xb8\xad", "COMPOUND_TEXT"},
        {u"", "", "STRING"},
    };
    Window w = Make(100, 50);
    for (const CaptionCase& c : cases) {
        SCOPED_TRACE(c.utf8);
        ASSERT_TRUE(SetWindowTextW(AsHwnd(w), c.text));
        EXPECT_EQ(NetWmName(X(), w), c.utf8);
        std::string type;
        EXPECT_EQ(WmName(X(), w, &type), c.utf8);
        EXPECT_EQ(type, c.wmNameType);
    }
}

TEST_F(WindowCalls, AnsiCaptionsRoundTrip) {
    Window w = Make(100, 50);
    for (const char* text : {"READY...", "OPENING...", "CLOSEED...", ""}) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(SetWindowTextA(AsHwnd(w), text));
        EXPECT_EQ(NetWmName(X(), w), text);
        EXPECT_EQ(WmName(X(), w), text);
        // The filler makes the empty caption meaningful: the call must write a terminator, not
        // just return 0.
        char buffer[64] = "garbage";
        EXPECT_EQ(GetWindowTextA(AsHwnd(w), buffer, sizeof buffer), static_cast<int>(strlen(text)));
        EXPECT_STREQ(buffer, text);
    }
}

struct CodePageCase {
    UINT codePage;
    const char* ansi;  // the caption in that code page
    const char* utf8;  // what the X properties carry
};

TEST_F(WindowCalls, AnsiCaptionsFollowTheProcessCodePage) {
    // Lengths are counted in bytes of the code page: the first caption is 3 characters of 2 bytes
    // plus 3 dots, so 9 in code page 936 but 12 in UTF-8.
    const CodePageCase cases[] = {
        {936, "\xb2\xa5\xb7\xc5\xd6\xd0...", "\xe6\x92\xad\xe6\x94\xbe\xe4\xb8\xad..."},
        {CP_UTF8, "\xe6\x92\xad\xe6\x94\xbe\xe4\xb8\xad...", "\xe6\x92\xad\xe6\x94\xbe\xe4\xb8\xad..."},
        {28591, "Caf\xe9", "Caf\xc3\xa9"},
    };
    Window w = Make(100, 50);
    for (const CodePageCase& c : cases) {
        SCOPED_TRACE(c.codePage);
        TqTestSetCodePage(c.codePage);
        // Stops here if the setting did not take effect, since the conversions below would then
        // test another code page.
        ASSERT_EQ(GetACP(), c.codePage);
        ASSERT_TRUE(SetWindowTextA(AsHwnd(w), c.ansi));
        EXPECT_EQ(NetWmName(X(), w), c.utf8);
        EXPECT_EQ(WmName(X(), w), c.utf8);
        char buffer[64] = {};
        EXPECT_EQ(GetWindowTextA(AsHwnd(w), buffer, sizeof buffer), static_cast<int>(strlen(c.ansi)));
        EXPECT_STREQ(buffer, c.ansi);
    }
    // Keeps the last case's code page from reaching later tests in this process.
    TqTestSetCodePage(0);
}

TEST_F(WindowCalls, GetWindowTextTruncatesAndReadsPlainWmName) {
    Window w = Make(100, 50);
    XStoreName(X(), w, "set by the host");  // WM_NAME only, as older toolkits do
    XSync(X(), False);
    char buffer[64] = {};
    EXPECT_EQ(GetWindowTextA(AsHwnd(w), buffer, sizeof buffer), 15);
    EXPECT_STREQ(buffer, "set by the host");
    // Four bytes hold three characters and the terminator, so the text is cut to "set" and the
    // result is 3.
    char small[4] = "xyz";
    EXPECT_EQ(GetWindowTextA(AsHwnd(w), small, sizeof small), 3);
    EXPECT_STREQ(small, "set");
    // The only byte goes to the terminator, so the result is 0 although the window has a caption.
    char one[1] = {'x'};
    EXPECT_EQ(GetWindowTextA(AsHwnd(w), one, 1), 0);
    EXPECT_EQ(one[0], '\0');
}

TEST_F(WindowCalls, GetWindowTextReadsCompoundTextWmName) {
    Window w = Make(100, 50);
    char* list[] = {const_cast<char*>("\xe6\x92\xad\xe6\x94\xbe")};
    XTextProperty prop{};
    // A positive result counts characters that could not be converted, so only Success proves the
    // property holds the full text.
    ASSERT_EQ(Xutf8TextListToTextProperty(X(), list, 1, XCompoundTextStyle, &prop), Success);
    XSetWMName(X(), w, &prop);
    // Xlib allocated prop.value; XSetWMName has already put the bytes in its request, so freeing
    // is allowed here.
    XFree(prop.value);
    XSync(X(), False);
    TqTestSetCodePage(936);
    char buffer[16] = {};
    EXPECT_EQ(GetWindowTextA(AsHwnd(w), buffer, sizeof buffer), 4);
    EXPECT_STREQ(buffer, "\xb2\xa5\xb7\xc5");
    TqTestSetCodePage(0);
}

TEST_F(WindowCalls, ClientRectIsTheWindowSize) {
    Window w = Make(123, 45);
    // Nonzero start values show that left and top are really written as 0.
    RECT r{7, 7, 7, 7};
    ASSERT_TRUE(GetClientRect(AsHwnd(w), &r));
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 123);
    EXPECT_EQ(r.bottom, 45);
    SetLastError(0);
    EXPECT_FALSE(GetClientRect(AsHwnd(w), nullptr));
}

// SetWindowPos takes an outer size, but the X window gets only the client part. For 320x240 the
// call passes 320 + 2 = 322 by 240 + 23 + 2 = 265, and the window must end up 320x240.
TEST_F(WindowCalls, OuterSizeOfAPresetGivesItsClientArea) {
    const int border = GetSystemMetrics(SM_CXBORDER), caption = GetSystemMetrics(SM_CYCAPTION);
    ASSERT_EQ(border, 1);
    ASSERT_EQ(GetSystemMetrics(SM_CYBORDER), 1);
    ASSERT_EQ(caption, 23);
    const SIZE clients[] = {{320, 240}, {480, 360}, {640, 480}, {1280, 960}};
    // A position away from the origin exposes a move, because the calls below pass 0, 0 with
    // SWP_NOMOVE.
    Window w = Make(200, 100, 30, 40);
    for (SIZE c : clients) {
        SCOPED_TRACE(c.cx);
        ASSERT_TRUE(SetWindowPos(AsHwnd(w), HWND_TOP, 0, 0, c.cx + 2 * border, c.cy + caption + 2 * border,
                                 SWP_NOMOVE | SWP_NOOWNERZORDER));
        RECT r{};
        ASSERT_TRUE(GetClientRect(AsHwnd(w), &r));
        EXPECT_EQ(r.right, c.cx);
        EXPECT_EQ(r.bottom, c.cy);
        Geometry g = RootGeometry(X(), w);
        EXPECT_EQ(g.x, 30) << "SWP_NOMOVE moved the window";
        EXPECT_EQ(g.y, 40);
    }
}

TEST_F(WindowCalls, NoSizeMovesOnly) {
    Window w = Make(200, 100);
    // The 1x1 size must be ignored under SWP_NOSIZE, leaving 200x100.
    ASSERT_TRUE(SetWindowPos(AsHwnd(w), HWND_TOP, 15, 25, 1, 1, SWP_NOSIZE | SWP_NOZORDER));
    Geometry g = RootGeometry(X(), w);
    EXPECT_EQ(g.x, 15);
    EXPECT_EQ(g.y, 25);
    EXPECT_EQ(g.width, 200);
    EXPECT_EQ(g.height, 100);
}

// Position of window among the root's children, bottom first.
int StackIndex(Display* display, Window window) {
    Window root = None, parent = None, *children = nullptr;
    unsigned int n = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &n);
    // Stays -1 when the window is not a direct child of the root.
    int index = -1;
    for (unsigned int i = 0; i < n; ++i)
        if (children[i] == window) index = static_cast<int>(i);
    if (children) XFree(children);
    return index;
}

TEST_F(WindowCalls, RaisesUnlessNoZOrder) {
    // X puts a new window on top of its siblings, so creation order gives the starting stack.
    Window lower = Make(50, 50), upper = Make(50, 50);
    ASSERT_LT(StackIndex(X(), lower), StackIndex(X(), upper));
    ASSERT_TRUE(SetWindowPos(AsHwnd(lower), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER));
    EXPECT_LT(StackIndex(X(), lower), StackIndex(X(), upper));
    // SWP_NOOWNERZORDER alone must not stop the raise; only SWP_NOZORDER does.
    ASSERT_TRUE(SetWindowPos(AsHwnd(lower), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOOWNERZORDER));
    EXPECT_GT(StackIndex(X(), lower), StackIndex(X(), upper));
}

TEST_F(WindowCalls, ScreenMetricsAreTheScreens) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), DisplayWidth(X(), DefaultScreen(X())));
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), DisplayHeight(X(), DefaultScreen(X())));
    EXPECT_EQ(GetSystemMetrics(9999), 0);
}

TEST_F(WindowCalls, CallsOnMissingWindowsFailAndTheProcessGoesOn) {
    // Three kinds of missing window: one that existed, an id above the 29 bits X resource ids use,
    // and null.
    const Window missing[] = {MakeDestroyed(), 0x7FFFFFF0, 0};
    for (Window w : missing) {
        SCOPED_TRACE(w);
        HWND h = AsHwnd(w);
        EXPECT_FALSE(IsWindow(h));
        EXPECT_FAILS_AS_BAD_WINDOW(SetWindowTextA(h, "EMPTY..."));
        EXPECT_FAILS_AS_BAD_WINDOW(SetWindowTextW(h, u"EMPTY..."));
        RECT r{};
        EXPECT_FAILS_AS_BAD_WINDOW(GetClientRect(h, &r));
        EXPECT_FAILS_AS_BAD_WINDOW(SetWindowPos(h, HWND_TOP, 0, 0, 322, 265, SWP_NOMOVE | SWP_NOOWNERZORDER));
        char buffer[8] = "xxxxxxx";
        EXPECT_EQ(GetWindowTextA(h, buffer, sizeof buffer), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
        EXPECT_STREQ(buffer, "");
    }
    // The connection still works after the errors.
    Window w = Make(20, 20);
    EXPECT_TRUE(IsWindow(AsHwnd(w)));
    EXPECT_TRUE(SetWindowTextA(AsHwnd(w), "STOPPED..."));
}

TEST_F(WindowCalls, ErrorsStayWithTheThreadThatCausedThem) {
    // One thread keeps failing on a destroyed window while others write captions: an error must
    // never fail another thread's call, and no failure may be missed.
    Window good = Make(40, 40);
    Window gone = MakeDestroyed();
    // Atomic because several threads may set the same flag.
    std::atomic<bool> wrongSuccess{false}, wrongFailure{false};
    std::vector<std::thread> threads;
    // Thread 0 works on the dead window, the other three on the live one, 200 rounds each.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                if (t == 0) {
                    if (SetWindowTextA(AsHwnd(gone), "x") || IsWindow(AsHwnd(gone))) wrongSuccess = true;
                } else if (!SetWindowTextA(AsHwnd(good), "PAUSED...") || !IsWindow(AsHwnd(good))) {
                    wrongFailure = true;
                }
            }
        });
    }
    // The threads hold references to locals of this test, so they must finish before the flags are
    // read and the locals go.
    for (std::thread& t : threads) t.join();
    EXPECT_FALSE(wrongSuccess);
    EXPECT_FALSE(wrongFailure);
}

}  // namespace
