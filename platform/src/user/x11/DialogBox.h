// SPDX-License-Identifier: LGPL-2.1-or-later
// A modal dialog box: an X top-level window made from a dialog template, and its loop on the
// calling thread, which also dispatches the thread's messages (so its timers keep ticking).
#pragma once

#include "user/x11/DialogPainter.h"
#include "user/x11/DialogTemplate.h"

#include <windows.h>
#include <X11/Xlib.h>

#include <atomic>
#include <memory>

namespace tq::x11 {

class DialogBox {
public:
    // Shows the box, runs it until EndDialog and returns the result EndDialog gave; -1 when the
    // box cannot be made or the display went away. owner is 0 or a valid window (checked by the
    // caller). The calling thread; proc runs on it.
    static INT_PTR Run(const DialogTemplate& dialog, Window owner, DLGPROC proc, LPARAM param);
    // Marks an open box for closing with result. False when dialog names no open box. Any thread.
    static bool End(Window dialog, INT_PTR result);

    ~DialogBox();  // destroys the window

private:
    static Bool IsForWindow(Display*, XEvent* event, XPointer window);
    DialogBox(const DialogTemplate& dialog, Window owner, DLGPROC proc);
    bool CreateLocked(Display* display);
    void SetPropertiesLocked(Display* display);
    void BlockOwnerLocked(Display* display);
    void PlaceLocked(Display* display, int& x, int& y) const;
    INT_PTR Loop();
    void WaitForWork(int fd);
    bool PumpThreadMessages();
    void Handle(const XEvent& event);
    void HandleKey(const XKeyEvent& key);
    void HandleButton(const XButtonEvent& button);
    INT_PTR Send(UINT message, WPARAM wParam, LPARAM lParam);
    void Command(WORD id);
    void Close();
    void PaintLocked();
    const DialogControl* ButtonAt(int x, int y) const;
    WORD DefaultButtonId() const;

    // Immutable after construction.
    const DialogTemplate& dialog_;
    Window owner_;
    DLGPROC proc_;
    DWORD thread_ = GetCurrentThreadId();  // the thread that runs the loop
    // Belong to the thread that runs the box.
    Window window_ = None;
    Window blocker_ = None;  // over the owner while the box is open: the owner gets no pointer input
    std::unique_ptr<DialogPainter> painter_;
    Atom deleteWindow_ = None;
    Atom protocols_ = None;
    const DialogControl* pressed_ = nullptr;
    // Set by EndDialog from any thread.
    std::atomic<bool> ended_{false};
    std::atomic<INT_PTR> result_{0};
};

}  // namespace tq::x11
