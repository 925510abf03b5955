// SPDX-License-Identifier: LGPL-2.1-or-later
// Locks: g_boxesMutex and the DisplayLock are never held together.
#include "user/x11/DialogBox.h"

#include "user/x11/WindowText.h"
#include "user/x11/WorkArea.h"
#include "user/x11/X11Access.h"
#include "user/x11/X11Window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <map>
#include <mutex>

namespace tq::x11 {

namespace {

// The open boxes by window, for EndDialog. Guarded by g_boxesMutex.
std::mutex g_boxesMutex;
std::map<Window, DialogBox*> g_boxes;

}  // namespace

// XCheckIfEvent predicate: an event of the window `window` points at.
Bool DialogBox::IsForWindow(Display*, XEvent* event, XPointer window) {
    return event->xany.window == *reinterpret_cast<Window*>(window) ? True : False;
}

DialogBox::DialogBox(const DialogTemplate& dialog, Window owner, DLGPROC proc)
    : dialog_(dialog), owner_(owner), proc_(proc) {}

DialogBox::~DialogBox() {
    {
        std::lock_guard<std::mutex> guard(g_boxesMutex);
        g_boxes.erase(window_);
    }
    DisplayLock lock;
    Display* display = SharedDisplay();
    if (!display) {
        if (painter_) painter_->Abandon();  // the connection broke: nothing may be sent on it
        return;
    }
    Trapped([&] {
        painter_.reset();
        if (blocker_ != None) XDestroyWindow(display, blocker_);
        if (window_ != None) XDestroyWindow(display, window_);
    });
    // What the server still sent for the window would stay in the shared queue for good.
    XEvent event;
    while (XCheckIfEvent(display, &event, IsForWindow, reinterpret_cast<XPointer>(&window_))) {
    }
}

INT_PTR DialogBox::Run(const DialogTemplate& dialog, Window owner, DLGPROC proc, LPARAM param) {
    DialogBox box(dialog, owner, proc);
    {
        DisplayLock lock;
        Display* display = SharedDisplay();
        if (!display || !box.CreateLocked(display)) return -1;
    }
    {
        std::lock_guard<std::mutex> guard(g_boxesMutex);
        g_boxes[box.window_] = &box;
    }
    box.Send(WM_INITDIALOG, 0, param);
    if (box.ended_) return box.result_;
    {
        DisplayLock lock;
        Display* display = SharedDisplay();
        if (!display || !Trapped([&] { XMapRaised(display, box.window_); })) return -1;
        box.BlockOwnerLocked(display);
    }
    return box.Loop();
}

bool DialogBox::End(Window dialog, INT_PTR result) {
    std::lock_guard<std::mutex> guard(g_boxesMutex);
    auto it = g_boxes.find(dialog);
    if (it == g_boxes.end()) return false;
    it->second->result_ = result;
    it->second->ended_ = true;
    // From another thread: wake the loop at once rather than at its next time slice.
    if (it->second->thread_ != GetCurrentThreadId()) PostThreadMessageW(it->second->thread_, WM_NULL, 0, 0);
    return true;
}

bool DialogBox::CreateLocked(Display* display) {
    painter_ = std::make_unique<DialogPainter>(display, dialog_);
    PixelRect size = painter_->BoxRect();
    int x = 0, y = 0;
    PlaceLocked(display, x, y);
    return Trapped([&] {
               window_ = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y,
                                             static_cast<unsigned>(std::max(1, size.width)),
                                             static_cast<unsigned>(std::max(1, size.height)), 0,
                                             BlackPixel(display, DefaultScreen(display)), painter_->Background());
               XSelectInput(display, window_,
                            ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask);
               SetPropertiesLocked(display);
           }) &&
           window_ != None;
}

// Caption, owner, type and state for the window manager; a fixed size at our position.
void DialogBox::SetPropertiesLocked(Display* display) {
    std::string title;
    WindowText::WideToUtf8(dialog_.title.c_str(), title);
    WindowText::SetLocked(display, window_, title);
    if (owner_ != None) XSetTransientForHint(display, window_, owner_);
    Atom type = AtomLocked(display, "_NET_WM_WINDOW_TYPE_DIALOG");
    XChangeProperty(display, window_, AtomLocked(display, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
    Atom modal = AtomLocked(display, "_NET_WM_STATE_MODAL");
    XChangeProperty(display, window_, AtomLocked(display, "_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&modal), 1);
    protocols_ = AtomLocked(display, "WM_PROTOCOLS");
    deleteWindow_ = AtomLocked(display, "WM_DELETE_WINDOW");
    XSetWMProtocols(display, window_, &deleteWindow_, 1);
    PixelRect size = painter_->BoxRect();
    XSizeHints hints{};
    hints.flags = USPosition | PMinSize | PMaxSize;
    hints.min_width = hints.max_width = std::max(1, size.width);
    hints.min_height = hints.max_height = std::max(1, size.height);
    XSetWMNormalHints(display, window_, &hints);
    XWMHints wm{};
    wm.flags = InputHint;
    wm.input = True;
    XSetWMHints(display, window_, &wm);
}

// The owner is disabled while the box is open: an input-only window over all of it keeps the
// pointer's events from reaching it (they do not propagate past the cover), and the keyboard's
// focus is on the box. Its drawing is untouched.
void DialogBox::BlockOwnerLocked(Display* display) {
    if (owner_ == None) return;
    XSetWindowAttributes attributes{};
    attributes.do_not_propagate_mask =
        ButtonPressMask | ButtonReleaseMask | PointerMotionMask | ButtonMotionMask | KeyPressMask | KeyReleaseMask;
    Trapped([&] {
        // As large as a window can be, so that the owner stays covered when it grows.
        blocker_ = XCreateWindow(display, owner_, 0, 0, 0x7FFF, 0x7FFF, 0, 0, InputOnly, CopyFromParent,
                                 CWDontPropagate, &attributes);
        XMapRaised(display, blocker_);
    });
}

// DS_CENTER: centred in the work area, owner or not, as the framework centres in the work area
// of the owner's monitor. Otherwise the template's position, from the owner's origin or the
// screen's.
void DialogBox::PlaceLocked(Display* display, int& x, int& y) const {
    PixelRect size = painter_->BoxRect();
    if (dialog_.style & DS_CENTER) {
        const RECT area = WorkAreaLocked(display);
        x = area.left + (area.right - area.left - size.width) / 2;
        y = area.top + (area.bottom - area.top - size.height) / 2;
    } else {
        int originX = 0, originY = 0;
        Window child = None;
        if (owner_ != None &&
            !XTranslateCoordinates(display, owner_, DefaultRootWindow(display), 0, 0, &originX, &originY, &child))
            originX = originY = 0;
        PixelRect at = painter_->ToPixels(dialog_.x, dialog_.y, 0, 0);
        x = originX + at.x;
        y = originY + at.y;
    }
    Screen* screen = DefaultScreenOfDisplay(display);
    x = std::max(0, std::min(x, WidthOfScreen(screen) - size.width));
    y = std::max(0, std::min(y, HeightOfScreen(screen) - size.height));
}

}  // namespace tq::x11
