// SPDX-License-Identifier: LGPL-2.1-or-later
// The modal loop of DialogBox and what its X events mean to the dialog procedure.
#include "user/ThreadQueue.h"
#include "user/x11/DialogBox.h"
#include "user/x11/X11Access.h"
#include "user/x11/X11Window.h"

#include <X11/keysym.h>

#include <vector>

namespace tq::x11 {

namespace {

// How long the loop sleeps at most: another thread may read our events from the shared
// connection into Xlib's queue, which the socket's readiness would not show.
constexpr DWORD kWaitSliceMs = 50;

}  // namespace

INT_PTR DialogBox::Loop() {
    while (!ended_) {
        std::vector<XEvent> events;
        int fd = -1;
        {
            DisplayLock lock;
            Display* display = SharedDisplay();
            if (!display) return -1;
            XEvent event;
            while (XCheckIfEvent(display, &event, IsForWindow, reinterpret_cast<XPointer>(&window_)))
                events.push_back(event);
            XFlush(display);
            fd = ConnectionNumber(display);
        }
        for (const XEvent& event : events) {
            Handle(event);
            if (ended_) break;
        }
        if (ended_ || !PumpThreadMessages()) break;
        if (events.empty()) WaitForWork(fd);
    }
    return result_;
}

void DialogBox::WaitForWork(int fd) { tq::WaitForThreadMessageOrFd(fd, kWaitSliceMs); }

// Dispatches what the thread's queue holds. A quit message ends the box (result 0) and is put
// back for the thread's own loop. False when the box ends.
bool DialogBox::PumpThreadMessages() {
    MSG msg{};
    while (!ended_ && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            result_ = 0;
            ended_ = true;
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return !ended_;
}

void DialogBox::Handle(const XEvent& event) {
    switch (event.type) {
        case Expose:
            if (event.xexpose.count == 0) PaintLocked();
            break;
        case MapNotify: {
            // Without a window manager nobody else gives the box the keyboard.
            DisplayLock lock;
            Display* display = SharedDisplay();
            if (display) Trapped([&] { XSetInputFocus(display, window_, RevertToParent, CurrentTime); });
            break;
        }
        case KeyPress: HandleKey(event.xkey); break;
        case ButtonPress:
        case ButtonRelease: HandleButton(event.xbutton); break;
        case ClientMessage:
            if (event.xclient.message_type == protocols_ && static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow_)
                Close();
            break;
        case DestroyNotify:
            // Destroyed by someone else: there is nothing left to show.
            result_ = -1;
            ended_ = true;
            break;
        default: break;
    }
}

// Enter presses the default button, Escape cancels, Alt+F4 closes.
void DialogBox::HandleKey(const XKeyEvent& key) {
    KeySym sym = XLookupKeysym(const_cast<XKeyEvent*>(&key), 0);
    if (sym == XK_Return || sym == XK_KP_Enter)
        Command(DefaultButtonId());
    else if (sym == XK_Escape)
        Command(IDCANCEL);
    else if (sym == XK_F4 && (key.state & Mod1Mask))
        Close();
}

// A click is a press and a release of the first button on the same push button.
void DialogBox::HandleButton(const XButtonEvent& button) {
    if (button.button != Button1) return;
    const DialogControl* hit = ButtonAt(button.x, button.y);
    if (button.type == ButtonPress) {
        pressed_ = hit;
        return;
    }
    bool clicked = hit && hit == pressed_;
    pressed_ = nullptr;
    if (clicked) Command(hit->id);
}

INT_PTR DialogBox::Send(UINT message, WPARAM wParam, LPARAM lParam) {
    return proc_ ? proc_(HandleOf(window_), message, wParam, lParam) : 0;
}

void DialogBox::Command(WORD id) {
    Send(WM_COMMAND, static_cast<WPARAM>(id) | (static_cast<WPARAM>(BN_CLICKED) << 16), 0);
}

// A procedure that leaves WM_CLOSE alone gets the cancel command, as dialog boxes do.
void DialogBox::Close() {
    if (!Send(WM_CLOSE, 0, 0) && !ended_) Command(IDCANCEL);
}

void DialogBox::PaintLocked() {
    DisplayLock lock;
    Display* display = SharedDisplay();
    if (display && painter_) Trapped([&] { painter_->PaintLocked(window_); });
}

const DialogControl* DialogBox::ButtonAt(int x, int y) const {
    for (const DialogControl& control : dialog_.controls) {
        if (!control.IsClass(DialogControl::kButton)) continue;
        if (painter_->ToPixels(control.x, control.y, control.cx, control.cy).Contains(x, y)) return &control;
    }
    return nullptr;
}

WORD DialogBox::DefaultButtonId() const {
    for (const DialogControl& control : dialog_.controls)
        if (control.IsClass(DialogControl::kButton) && (control.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            return control.id;
    return IDOK;
}

}  // namespace tq::x11
