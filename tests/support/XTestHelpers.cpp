// SPDX-License-Identifier: LGPL-2.1-or-later
#include "XTestHelpers.h"

#include "Waiting.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace tqtest {

namespace {

// Inspects and drives X windows over a connection that the caller passes in. Requests that may
// name a vanished window run inside Quietly, which swaps Xlib's process-wide error handler for
// RecordError and turns an X error into a false result. The window searches and waits repeat such
// requests through PollUntil, while Grab and RootGeometry ask once and return an empty or zero
// result on failure. The input functions only queue events and flush, so a test has to wait for
// their effect itself.
template <class F>
bool PollUntil(int timeoutMs, F&& cond) {
    return WaitUntil(std::forward<F>(cond), std::chrono::milliseconds(timeoutMs));
}

// Errors of the test's connection are recorded by Quietly; errors of any other connection (the
// platform's, read on another thread meanwhile) go on to the handler that was there before.
Display* g_quietDisplay = nullptr;
// The latest X error code since Quietly began; 0 means none.
int g_lastError = 0;
XErrorHandler g_previousHandler = nullptr;
// Returning at all is what keeps the test alive, since Xlib's default handler ends the process.
// Xlib ignores the returned value.
int RecordError(Display* display, XErrorEvent* event) {
    if (display == g_quietDisplay) {
        g_lastError = event->error_code;
        return 0;
    }
    return g_previousHandler ? g_previousHandler(display, event) : 0;
}

// Runs f with errors of this connection recorded instead of ending the test; true without error.
template <class F>
bool Quietly(Display* display, F&& f) {
    // Flushes out errors of earlier requests while the old handler is still in place, so they are
    // not blamed on f.
    XSync(display, False);
    g_lastError = 0;
    g_quietDisplay = display;
    // The display is set before the handler, so RecordError already knows it when the first error
    // arrives. These globals hold one call's state, so f must not call Quietly itself: the inner
    // call would clear the display and overwrite the saved handler.
    g_previousHandler = XSetErrorHandler(RecordError);
    f();
    // X errors arrive asynchronously; without this round trip an error of f's last request could
    // come after the old handler is back.
    XSync(display, False);
    // Put back what was there, unless someone installed a handler of their own meanwhile.
    XErrorHandler current = XSetErrorHandler(g_previousHandler);
    if (current != RecordError) XSetErrorHandler(current);
    g_quietDisplay = nullptr;
    return g_lastError == 0;
}

}  // namespace

TestDisplay::TestDisplay() : display_(XOpenDisplay(nullptr)) {}

TestDisplay::~TestDisplay() {
    if (display_) XCloseDisplay(display_);
}

Window MakeWindow(Display* display, int width, int height, bool map, int x, int y) {
    int screen = DefaultScreen(display);
    Window window =
        XCreateSimpleWindow(display, RootWindow(display, screen), x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), 0, BlackPixel(display, screen), WhitePixel(display, screen));
    if (map) {
        XMapWindow(display, window);
        // Mapping may pass through a window manager, so the window is not necessarily viewable
        // when XMapWindow returns.
        WaitUntilViewable(display, window, 5000);
    }
    // Makes sure the server has created the window even when it is not mapped, so other
    // connections can use its id.
    XSync(display, False);
    return window;
}

std::string NetWmName(Display* display, Window window) {
    std::string out;
    Quietly(display, [&] {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // The length counts 32-bit units, so up to 256 KiB of the name is read. If the window is
        // gone the request fails quietly and the result stays empty.
        if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1 << 16, False,
                               AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
            data) {
            // Only with format 8 is count a number of bytes.
            if (format == 8) out.assign(reinterpret_cast<char*>(data), count);
            XFree(data);
        }
    });
    return out;
}

std::string WmName(Display* display, Window window, std::string* typeName) {
    std::string out;
    if (typeName) typeName->clear();
    Quietly(display, [&] {
        XTextProperty prop{};
        if (!XGetWMName(display, window, &prop) || !prop.value) return;
        if (typeName) {
            char* name = XGetAtomName(display, prop.encoding);
            *typeName = name ? name : "";
            if (name) XFree(name);
        }
        // STRING text is Latin-1, where each byte is the code point itself, so it is converted by
        // hand.
        if (prop.encoding == XA_STRING) {
            for (unsigned long i = 0; i < prop.nitems; ++i) {
                unsigned char c = prop.value[i];
                if (c < 0x80) {
                    out.push_back(static_cast<char>(c));
                } else {
                    // Bytes from 0x80 up become two UTF-8 bytes: 0xE9 gives 0xC0 | 3 = 0xC3 and
                    // then 0x80 | 0x29 = 0xA9.
                    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
                    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
                }
            }
        } else {
            char** list = nullptr;
            int n = 0;
            // A positive result counts characters that could not be converted and still comes with
            // a list; only negative values are errors.
            if (Xutf8TextPropertyToTextList(display, &prop, &list, &n) >= Success && list) {
                for (int i = 0; i < n; ++i) out += list[i];
                XFreeStringList(list);
            }
        }
        XFree(prop.value);
    });
    return out;
}

Window FindWindowByTitle(Display* display, const std::string& title, int timeoutMs) {
    Window found = None;
    PollUntil(timeoutMs, [&] {
        Window root = DefaultRootWindow(display), parent = None, *children = nullptr;
        unsigned int n = 0;
        // The children come in stacking order, bottom first, so of several windows with the same
        // title the lowest one is found.
        if (!XQueryTree(display, root, &root, &parent, &children, &n)) return false;
        for (unsigned int i = 0; i < n && found == None; ++i) {
            XWindowAttributes a{};
            // A window listed a moment ago may already be destroyed; its error skips it and the
            // search goes on.
            if (!Quietly(display, [&] { XGetWindowAttributes(display, children[i], &a); })) continue;
            if (a.map_state != IsViewable) continue;
            if (NetWmName(display, children[i]) == title || WmName(display, children[i]) == title) found = children[i];
        }
        if (children) XFree(children);
        return found != None;
    });
    return found;
}

bool WaitUntilViewable(Display* display, Window window, int timeoutMs) {
    return PollUntil(timeoutMs, [&] {
        XWindowAttributes a{};
        return Quietly(display, [&] { XGetWindowAttributes(display, window, &a); }) && a.map_state == IsViewable;
    });
}

bool WaitUntilGone(Display* display, Window window, int timeoutMs) {
    return PollUntil(timeoutMs, [&] {
        XWindowAttributes a{};
        // Asking for the attributes of a destroyed window raises an X error, which is the sign
        // waited for. A window that is merely unmapped still answers and does not count as gone.
        return !Quietly(display, [&] { XGetWindowAttributes(display, window, &a); });
    });
}

bool Pixels::AnyDiffers(uint32_t background, int x, int y, int w, int h) const {
    // Clipping works on both sides: x = -5 with w = 10 looks at columns 0 to 4. A rectangle wholly
    // outside the image has no pixels to compare and gives false.
    for (int row = std::max(0, y); row < y + h && row < height; ++row)
        for (int col = std::max(0, x); col < x + w && col < width; ++col)
            if (At(col, row) != background) return true;
    return false;
}

Pixels Grab(Display* display, Window window) {
    Pixels pixels;
    XWindowAttributes a{};
    if (!Quietly(display, [&] { XGetWindowAttributes(display, window, &a); })) return pixels;
    XImage* image = nullptr;
    // XGetImage fails with BadMatch for a window that is not viewable or reaches off the screen.
    // The image then stays null and the caller gets Pixels of width 0.
    Quietly(display, [&] {
        image = XGetImage(display, window, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                          AllPlanes, ZPixmap);
    });
    if (!image) return pixels;
    pixels.width = a.width;
    pixels.height = a.height;
    pixels.rgb.reserve(static_cast<size_t>(a.width) * a.height);
    // The mask drops bits above the 24 colour bits, such as the alpha byte of a 32-bit visual, so
    // values compare directly with 0xRRGGBB.
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            pixels.rgb.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
    XDestroyImage(image);
    return pixels;
}

// Keysyms become keycodes, so XK_a and XK_A press the same key; a capital needs a Shift keysym
// among the modifiers.
void SendKey(Display* display, KeySym key, const std::vector<KeySym>& modifiers) {
    for (KeySym m : modifiers) XTestFakeKeyEvent(display, XKeysymToKeycode(display, m), True, CurrentTime);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), True, CurrentTime);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), False, CurrentTime);
    // Modifiers are released in reverse order, after the key, so they are held for the whole
    // stroke.
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, *it), False, CurrentTime);
    XFlush(display);
}

void ClickAt(Display* display, Window window, int x, int y) {
    Geometry g = RootGeometry(display, window);
    // XTest moves the pointer in root coordinates: for a window at 100, 50 a click at 10, 20 goes
    // to 110, 70.
    XTestFakeMotionEvent(display, DefaultScreen(display), g.x + x, g.y + y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
}

void SendDeleteWindow(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events it selected.
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

Geometry RootGeometry(Display* display, Window window) {
    Geometry g;
    Quietly(display, [&] {
        XWindowAttributes a{};
        Window child = None;
        if (!XGetWindowAttributes(display, window, &a)) return;
        // The attributes' own x and y are relative to the parent, which may be a window manager's
        // frame, so the window's origin is translated to the root instead.
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &g.x, &g.y, &child);
        g.width = a.width;
        g.height = a.height;
    });
    return g;
}

}  // namespace tqtest
