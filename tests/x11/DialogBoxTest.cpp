// SPDX-License-Identifier: LGPL-2.1-or-later
// Modal dialog boxes on a real X server: made from a template resource, drawn, placed, and closed
// by the inputs a user gives them, with the dialog procedure seeing the messages a dialog
// procedure sees.
#include "TemplateBytes.h"
#include "XTestHelpers.h"

#include <windows.h>
#include <gtest/gtest.h>
#include <tq_loader.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace tqtest;

namespace {

// The library's compiled resources use the same id for their About box, so Start can open either
// template with it.
constexpr WORD kDialogId = 20082;
constexpr int kWaitMs = 5000;
const std::u16string kTitle = u"About Tarquen";

// One call of a dialog procedure. The handle is kept so that a test can compare it with the X
// window and TearDown can end a box left open.
struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    HWND dialog;
};

// What the procedure saw, for the test thread to wait on. One box at a time per process.
class Recorder {
public:
    // Called on the box's thread while the test thread may be waiting or reading, hence the lock.
    void Add(const Message& m) {
        std::lock_guard<std::mutex> guard(mutex_);
        messages_.push_back(m);
        changed_.notify_all();
    }
    // Waits until a message matching (message, wParam) was seen; true when it was.
    bool WaitFor(UINT message, WPARAM wParam) {
        std::unique_lock<std::mutex> lock(mutex_);
        // The predicate is checked before the first wait and looks through the whole list, so a
        // message that came before the call is found too. Nothing is ever removed, so an old match
        // also counts.
        return changed_.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] {
            for (const Message& m : messages_)
                if (m.message == message && m.wParam == wParam) return true;
            return false;
        });
    }
    std::vector<Message> Messages() {
        std::lock_guard<std::mutex> guard(mutex_);
        // A copy, so the caller can go through it while the box's thread goes on adding.
        return messages_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Message> messages_;
};

// A dialog procedure has no argument for the test's own object, so the procedures reach their
// recorder through this global. It must be set before Start and stay valid until the box has
// ended.
Recorder* g_recorder = nullptr;

// Behaves as the library's About box procedure does, and records every message.
INT_PTR CALLBACK AboutLikeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Recorded before EndDialog can be called, so the message is in the list by the time the box
    // returns its result.
    g_recorder->Add(Message{message, wParam, lParam, dialog});
    switch (message) {
        case WM_INITDIALOG: return -1;
        case WM_CLOSE: EndDialog(dialog, 1); return -1;
        case WM_COMMAND:
            // The whole wParam is compared, so only command 1 with a zero high word ends the box.
            // Escape's IDCANCEL is 2 and returns 0, which leaves the box open.
            if (wParam != 1) return 0;
            EndDialog(dialog, 1);
            return -1;
        default: return 0;
    }
}

// Ends the box from inside its first message. The result 7 cannot be confused with the 1 of
// AboutLikeProc or with the 0 and -1 of a failed call.
INT_PTR CALLBACK EndsAtOnceProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    g_recorder->Add(Message{message, wParam, lParam, dialog});
    if (message == WM_INITDIALOG) EndDialog(dialog, 7);
    return 0;
}

// Each box runs on a second thread while the test thread plays the user through its own X
// connection. A test usually calls Start, then Shown, sends input and takes Result, which must
// come before the next Start.
class DialogBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        if (!x_.get()) GTEST_SKIP() << "no X display";
        g_recorder = &recorder_;
        // Type 5 is the dialog resource type. The bytes live in a member so that they stay valid
        // until TearDown has unregistered them.
        res_ = ResBytes({{5, kDialogId, TemplateBytes(AboutLikeDialog(kTitle))}});
        TqRegisterModuleResources(Module(), res_.data(), res_.size());
    }
    void TearDown() override {
        // GoogleTest calls TearDown even when SetUp skipped; nothing was registered then.
        if (!x_.get()) return;
        // After Result the future is no longer valid, so this concerns only a test that left early
        // with its box still open.
        if (running_.valid() && running_.wait_for(std::chrono::milliseconds(kWaitMs)) != std::future_status::ready) {
            ADD_FAILURE() << "the box never closed";
            // Every recorded message carries the box's handle, which is enough to end it from
            // here, so that the wait below does not hang on an open box.
            for (const Message& m : recorder_.Messages()) EndDialog(m.dialog, -2);
        }
        // The box's thread uses the recorder and the resources, so it has to finish before either
        // is taken away.
        if (running_.valid()) running_.wait();
        TqUnregisterModuleResources(Module());
        g_recorder = nullptr;
    }
    // An invented handle with no loaded module behind it. It only links the registered resources
    // to the lookup DialogBoxParamW makes.
    static HMODULE Module() { return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x5a5a0000)); }

    // Runs the box on a thread of its own, as a host's thread would.
    void Start(HWND owner = nullptr, DLGPROC proc = AboutLikeProc, WORD id = kDialogId, HMODULE module = Module()) {
        // launch::async is needed: a deferred call would run only at get(), and the timed waits
        // would never see it ready. The arguments are captured by value because Start returns
        // while the thread still needs them. The 42 is the init parameter that the first test
        // looks for.
        running_ = std::async(std::launch::async,
                              [=] { return DialogBoxParamW(module, MAKEINTRESOURCEW(id), owner, proc, 42); });
    }
    // The box's window once it is shown and painted (text pixels inside the first text control).
    Window Shown() {
        Window w = FindWindowByTitle(x_.get(), "About Tarquen", kWaitMs);
        if (w == None) return None;
        // Painting gets a time limit of its own, after the one for finding the window.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        while (std::chrono::steady_clock::now() < deadline) {
            Pixels p = Grab(x_.get(), w);
            // A window not yet painted has a single colour, so any pixel unlike the corner shows
            // that drawing has happened.
            if (p.width > 0 && p.AnyDiffers(p.At(0, 0), 0, 0, p.width, p.height)) return w;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return None;
    }
    INT_PTR Result() {
        EXPECT_EQ(running_.wait_for(std::chrono::milliseconds(kWaitMs)), std::future_status::ready);
        // get() empties the future, so Result works once per Start.
        return running_.get();
    }
    // A wait of zero only asks for the state. It needs a valid future, so it belongs between Start
    // and Result.
    bool StillOpen() { return running_.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready; }

    TestDisplay x_;
    Recorder recorder_;
    std::vector<uint8_t> res_;
    // Declared last and so destroyed first: the destructor of a future from std::async waits for
    // the thread, which may still use the members above.
    std::future<INT_PTR> running_;
};

// Pixels of a rectangle in dialog units of a box of 206 x 55 units shown at width x height.
struct UnitScale {
    int width, height;
    // Multiplying before dividing keeps fractional scales: at a width of 309 pixels, 7 units give
    // 2163 / 206 = 10, while 309 / 206 taken first would be 1.
    int X(int du) const { return du * width / 206; }
    int Y(int du) const { return du * height / 55; }
};

TEST_F(DialogBoxes, InitDialogComesFirstWithTheParameterAndTheBoxHandle) {
    Start();
    Window w = Shown();
    ASSERT_NE(w, None);
    std::vector<Message> seen = recorder_.Messages();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].message, WM_INITDIALOG);
    EXPECT_EQ(seen[0].lParam, 42);
    // The HWND given to the procedure stands for the X window itself, which is what lets other
    // tests pass AsHwnd(w) to EndDialog.
    EXPECT_EQ(AsWindow(seen[0].dialog), w);
    SendKey(x_.get(), XK_Return);
    EXPECT_EQ(Result(), 1);
    EXPECT_TRUE(WaitUntilGone(x_.get(), w, kWaitMs));
}

TEST_F(DialogBoxes, DrawsTextsAndTheButtonAndLeavesTheIconEmpty) {
    Start();
    Window w = Shown();
    ASSERT_NE(w, None);
    Pixels p = Grab(x_.get(), w);
    UnitScale u{p.width, p.height};
    // No control reaches this corner, so its pixel is the plain background. The rectangles below
    // are given as x, y, width and height.
    uint32_t background = p.At(1, 1);
    EXPECT_TRUE(p.AnyDiffers(background, u.X(40), u.Y(10), u.X(106), u.Y(8))) << "version line";
    EXPECT_TRUE(p.AnyDiffers(background, u.X(40), u.Y(34), u.X(134), u.Y(8))) << "notice line";
    EXPECT_TRUE(p.AnyDiffers(background, u.X(159), u.Y(7), u.X(40), u.Y(14))) << "OK button";
    // The registered resources hold the dialog alone and no icon, so this control has nothing to
    // draw.
    EXPECT_FALSE(p.AnyDiffers(background, u.X(11), u.Y(17), u.X(21), u.Y(20))) << "icon area";
    // The height is taken from the bottom edge and not as Y(10), since rounding could lose a row:
    // at 82 pixels Y(45) is 67 and Y(10) is 14, one short of 82.
    EXPECT_FALSE(p.AnyDiffers(background, 0, u.Y(45), p.width, p.height - u.Y(45))) << "below the controls";
    SendKey(x_.get(), XK_Return);
    EXPECT_EQ(Result(), 1);
}

struct CloseCase {
    const char* name;
    void (*act)(Display*, Window);
    UINT message;  // what the procedure must have seen
    WPARAM wParam;
};

void PressEnter(Display* x, Window) { SendKey(x, XK_Return); }
void PressKeypadEnter(Display* x, Window) { SendKey(x, XK_KP_Enter); }
void PressAltF4(Display* x, Window) { SendKey(x, XK_F4, {XK_Alt_L}); }
// Sends the close request that a window manager sends for its close button, with no key or click
// involved.
void AskToClose(Display* x, Window w) { SendDeleteWindow(x, w); }
void ClickOk(Display* x, Window w) {
    Geometry g = RootGeometry(x, w);
    UnitScale u{g.width, g.height};
    // The button lies at 159, 7 and is 40 x 14 units, so this is its centre. At 412 x 110 pixels
    // that is 358, 28.
    ClickAt(x, w, u.X(159 + 20), u.Y(7 + 7));
}

TEST_F(DialogBoxes, EachWayOfClosingEndsTheBoxWithOne) {
    const CloseCase cases[] = {
        {"Enter", PressEnter, WM_COMMAND, 1},    {"keypad Enter", PressKeypadEnter, WM_COMMAND, 1},
        {"click on OK", ClickOk, WM_COMMAND, 1}, {"close request", AskToClose, WM_CLOSE, 0},
        {"Alt+F4", PressAltF4, WM_CLOSE, 0},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A recorder for each case, so that WaitFor cannot be satisfied by the same message from
        // an earlier one.
        Recorder recorder;
        g_recorder = &recorder;
        Start();
        Window w = Shown();
        ASSERT_NE(w, None);
        c.act(x_.get(), w);
        EXPECT_TRUE(recorder.WaitFor(c.message, c.wParam));
        EXPECT_EQ(Result(), 1);
        // The next case looks its box up by the same title, so the old window must be gone first.
        EXPECT_TRUE(WaitUntilGone(x_.get(), w, kWaitMs));
        // The local recorder ends with this pass of the loop, so the global goes back to the
        // fixture's.
        g_recorder = &recorder_;
    }
}

TEST_F(DialogBoxes, EscapeSendsCancelAndLeavesTheBoxOpen) {
    Start();
    Window w = Shown();
    ASSERT_NE(w, None);
    SendKey(x_.get(), XK_Escape);
    ASSERT_TRUE(recorder_.WaitFor(WM_COMMAND, IDCANCEL));
    // The box handled the key before it saw the command: anything that would close it is done.
    EXPECT_TRUE(StillOpen());
    EXPECT_TRUE(WaitUntilViewable(x_.get(), w, kWaitMs));
    SendKey(x_.get(), XK_Return);
    EXPECT_EQ(Result(), 1);
}

TEST_F(DialogBoxes, APressOutsideTheButtonIsNoClick) {
    Start();
    Window w = Shown();
    ASSERT_NE(w, None);
    // The box's top left corner, far from the button and free of other controls.
    ClickAt(x_.get(), w, 2, 2);
    SendKey(x_.get(), XK_Escape);  // a marker: the click, had it counted, came before it
    ASSERT_TRUE(recorder_.WaitFor(WM_COMMAND, IDCANCEL));
    for (const Message& m : recorder_.Messages()) EXPECT_FALSE(m.message == WM_COMMAND && m.wParam == 1);
    EXPECT_TRUE(StillOpen());
    SendKey(x_.get(), XK_Return);
    EXPECT_EQ(Result(), 1);
}

TEST_F(DialogBoxes, WithoutOwnerTheBoxIsCentredOnTheScreen) {
    Start();
    Window w = Shown();
    ASSERT_NE(w, None);
    Geometry g = RootGeometry(x_.get(), w);
    int screenW = DisplayWidth(x_.get(), DefaultScreen(x_.get()));
    int screenH = DisplayHeight(x_.get(), DefaultScreen(x_.get()));
    // One pixel of tolerance covers halves that are rounded off: a box 309 wide at x = 357 on a
    // screen of 1024 has its centre at 357 + 154 = 511, against 512.
    EXPECT_NEAR(g.x + g.width / 2, screenW / 2, 1);
    EXPECT_NEAR(g.y + g.height / 2, screenH / 2, 1);
    SendKey(x_.get(), XK_Return);
    EXPECT_EQ(Result(), 1);
}

// Sets (or, given no values, deletes) a 32-bit CARDINAL property of the root window, as a window
// manager sets its work area; the destructor deletes it again.
class RootCardinals {
public:
    RootCardinals(Display* x, const char* name, const std::vector<long>& values)
        : x_(x), atom_(XInternAtom(x, name, False)) {
        // Deleting first makes an empty list mean that the property is absent, whatever was set
        // before.
        XDeleteProperty(x_, DefaultRootWindow(x_), atom_);
        if (!values.empty())
            XChangeProperty(x_, DefaultRootWindow(x_), atom_, XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(values.data()), static_cast<int>(values.size()));
        // The box reads the property through another connection, so the server must have handled
        // the change before the constructor returns. The values are long because Xlib takes 32-bit
        // property data as an array of long, whatever its size.
        XSync(x_, False);
    }
    ~RootCardinals() {
        XDeleteProperty(x_, DefaultRootWindow(x_), atom_);
        XSync(x_, False);
    }
    // A copy's destructor would delete the property while the first object still relies on it.
    RootCardinals(const RootCardinals&) = delete;
    RootCardinals& operator=(const RootCardinals&) = delete;

private:
    Display* x_;
    Atom atom_;
};

TEST_F(DialogBoxes, WithOrWithoutOwnerTheBoxIsCentredInTheWorkArea) {
    const int screenW = DisplayWidth(x_.get(), DefaultScreen(x_.get()));
    const int screenH = DisplayHeight(x_.get(), DefaultScreen(x_.get()));
    // An owner at the left side of the screen, far from its centre.
    Window owner = MakeWindow(x_.get(), 200, 150, true, 0, 300);
    const std::vector<long> area = {300, 100, 600, 500};  // x, y, width, height: centre 600, 350
    // _NET_WORKAREA holds four values per desktop and _NET_CURRENT_DESKTOP is the index into them.
    // Desktop 1 takes values 4 to 7, here 300, 100, 600, 500, with its centre at 600, 350. Desktop
    // 4 would need values 16 to 19, which are not there, so the first four serve.
    const struct {
        const char* name;
        bool owned;
        std::vector<long> workArea;  // _NET_WORKAREA, none when empty
        std::vector<long> desktop;   // _NET_CURRENT_DESKTOP, none when empty
        int centreX, centreY;
    } cases[] = {
        {"owner, no work area: the screen", true, {}, {}, screenW / 2, screenH / 2},
        {"owner and a work area", true, area, {}, 600, 350},
        {"no owner and a work area", false, area, {}, 600, 350},
        {"the current desktop's area", true, {0, 0, 1024, 768, 300, 100, 600, 500}, {1}, 600, 350},
        {"a current desktop without an area: the first", true, area, {4}, 600, 350},
        {"an area off the screen: the screen", true, {2000, 2000, 100, 100}, {}, screenW / 2, screenH / 2},
        {"an area of too few values: the screen", true, {300, 100}, {}, screenW / 2, screenH / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both properties must be in place before Start, as the box is placed when it opens. Their
        // destructors clear them before the next case.
        RootCardinals workArea(x_.get(), "_NET_WORKAREA", c.workArea);
        RootCardinals desktop(x_.get(), "_NET_CURRENT_DESKTOP", c.desktop);
        Start(c.owned ? AsHwnd(owner) : nullptr);
        Window w = Shown();
        ASSERT_NE(w, None);
        Geometry g = RootGeometry(x_.get(), w);
        EXPECT_NEAR(g.x + g.width / 2, c.centreX, 1);
        EXPECT_NEAR(g.y + g.height / 2, c.centreY, 1);
        Window transientFor = None;
        // The hint must name the owner when there is one, and must not be set at all without one.
        EXPECT_EQ(XGetTransientForHint(x_.get(), w, &transientFor) != 0, c.owned);
        if (c.owned) {
            EXPECT_EQ(transientFor, owner);
        }
        SendKey(x_.get(), XK_Return);
        EXPECT_EQ(Result(), 1);
        EXPECT_TRUE(WaitUntilGone(x_.get(), w, kWaitMs));
    }
    XDestroyWindow(x_.get(), owner);
    XSync(x_.get(), False);
}

TEST_F(DialogBoxes, TheLibrarysOwnAboutBoxShowsItsTextAndCloses) {
    std::vector<uint8_t> res = LibraryResources();
    if (res.empty()) GTEST_SKIP() << "no compiled resources beside $TQ_LIBRARY";
    // A different handle from Module(), which still has the hand-made template registered under
    // the same id.
    HMODULE library = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x5a5b0000));
    TqRegisterModuleResources(library, res.data(), res.size());
    Start(nullptr, AboutLikeProc, kDialogId, library);
    Window w = Shown();
    ASSERT_NE(w, None);
    Pixels p = Grab(x_.get(), w);
    UnitScale u{p.width, p.height};
    EXPECT_TRUE(p.AnyDiffers(p.At(1, 1), u.X(40), u.Y(10), u.X(106), u.Y(8))) << "version line";
    SendKey(x_.get(), XK_Return);
    EXPECT_EQ(Result(), 1);
    // Result has returned, so the box no longer needs these bytes, and they are unregistered
    // before the local vector goes.
    TqUnregisterModuleResources(library);
}

// Leaves WM_CLOSE to the box and ends on the cancel command instead.
INT_PTR CALLBACK CancelOnlyProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    g_recorder->Add(Message{message, wParam, lParam, dialog});
    if (message == WM_COMMAND && wParam == IDCANCEL) EndDialog(dialog, 2);
    return 0;
}

TEST_F(DialogBoxes, AnUnhandledCloseBecomesTheCancelCommand) {
    Start(nullptr, CancelOnlyProc);
    Window w = Shown();
    ASSERT_NE(w, None);
    SendDeleteWindow(x_.get(), w);
    EXPECT_EQ(Result(), 2);
    std::vector<Message> seen = recorder_.Messages();
    // At least WM_INITDIALOG, WM_CLOSE and the command. The close must come directly before the
    // command it turned into, and nothing may follow the EndDialog.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[seen.size() - 2].message, WM_CLOSE);
    EXPECT_EQ(seen.back().message, WM_COMMAND);
    EXPECT_EQ(seen.back().wParam, static_cast<WPARAM>(IDCANCEL));
}

INT_PTR CALLBACK ThrowingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Recorded before the throw, so the test still learns the handle and can check that the window
    // is gone.
    g_recorder->Add(Message{message, wParam, lParam, dialog});
    if (message == WM_INITDIALOG) throw std::runtime_error("procedure failed");
    return 0;
}

TEST_F(DialogBoxes, AProcedureThatThrowsEndsTheBoxWithoutUnwindingFurther) {
    Start(nullptr, ThrowingProc);
    // If the exception left DialogBoxParamW, the future would carry it and get() would throw here
    // instead of giving -1.
    EXPECT_EQ(Result(), -1);
    std::vector<Message> seen = recorder_.Messages();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(WaitUntilGone(x_.get(), AsWindow(seen[0].dialog), kWaitMs));
}

// The first button press the test's connection got on window, waiting up to kWaitMs.
bool NextPress(Display* x, Window window, XButtonEvent& press) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        XEvent event;
        // Does not block, and takes only a press on this window; other events stay queued. Matches
        // come in order of arrival, so the first one found is the earliest.
        if (XCheckTypedWindowEvent(x, window, ButtonPress, &event)) {
            press = event.xbutton;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST_F(DialogBoxes, TheOwnerGetsNoClicksWhileTheBoxIsOpen) {
    Window owner = MakeWindow(x_.get(), 500, 400, true, 60, 80);
    // Presses on the owner are now reported to the test's connection, where NextPress looks for
    // them.
    XSelectInput(x_.get(), owner, ButtonPressMask);
    XSync(x_.get(), False);
    Start(AsHwnd(owner));
    Window w = Shown();
    ASSERT_NE(w, None);
    ClickAt(x_.get(), owner, 10, 10);  // beside the box, on the owner
    SendKey(x_.get(), XK_Return);
    EXPECT_EQ(Result(), 1);
    // Another position than the first click, so the coordinates tell the two apart: had the first
    // got through, press.x would be 10.
    ClickAt(x_.get(), owner, 20, 30);
    // The first press the owner gets is the one after the box closed.
    XButtonEvent press{};
    ASSERT_TRUE(NextPress(x_.get(), owner, press));
    EXPECT_EQ(press.x, 20);
    EXPECT_EQ(press.y, 30);
    XDestroyWindow(x_.get(), owner);
    XSync(x_.get(), False);
}

TEST_F(DialogBoxes, ADestroyedOwnerGivesZeroAndNoBox) {
    Window owner = MakeWindow(x_.get(), 50, 50, false);
    XDestroyWindow(x_.get(), owner);
    // Makes sure the server has destroyed the window before the box's own connection asks about
    // it.
    XSync(x_.get(), False);
    Start(AsHwnd(owner));
    // A bad owner gives 0, while a template that is not found gives -1 in the next test. In both
    // cases the procedure is never called.
    EXPECT_EQ(Result(), 0);
    EXPECT_TRUE(recorder_.Messages().empty());
}

TEST_F(DialogBoxes, AMissingTemplateGivesMinusOne) {
    Start(nullptr, AboutLikeProc, 999);
    EXPECT_EQ(Result(), -1);
    EXPECT_TRUE(recorder_.Messages().empty());
}

TEST_F(DialogBoxes, EndDialogDuringInitReturnsItsResult) {
    Start(nullptr, EndsAtOnceProc);
    EXPECT_EQ(Result(), 7);
    std::vector<Message> seen = recorder_.Messages();
    // Once ended during init the box gets no further message, not even a close.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, WM_INITDIALOG);
    // The box is gone with its call: ending it again fails.
    SetLastError(0);
    EXPECT_FALSE(EndDialog(seen[0].dialog, 1));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(DialogBoxes, EndDialogFromAnotherThread) {
    Start();
    Window w = Shown();
    ASSERT_NE(w, None);
    // Called on the test thread while the box's loop runs on its own. No procedure here returns 5,
    // so the result must come from this call.
    ASSERT_TRUE(EndDialog(AsHwnd(w), 5));
    EXPECT_EQ(Result(), 5);
}

TEST_F(DialogBoxes, EndDialogOnAPlainWindowFails) {
    Window plain = MakeWindow(x_.get(), 20, 20, false);
    SetLastError(0);
    // The window exists on the server but is no dialog box, and EndDialog has to tell the two
    // apart.
    EXPECT_FALSE(EndDialog(AsHwnd(plain), 1));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    XDestroyWindow(x_.get(), plain);
}

// The box's loop dispatches the thread's messages: a timer set on that thread keeps ticking.
Recorder* g_ticks = nullptr;
// A timer procedure has no room for the test's object either, hence the second global. The
// recorded wParam is 0 whatever the timer's id, which is what the test waits for.
void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD) { g_ticks->Add(Message{WM_TIMER, 0, 0, nullptr}); }

INT_PTR CALLBACK TimerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // With no window given, the timer belongs to the calling thread, which is the box's. Its ticks
    // arrive only if the box's loop dispatches messages that are not for the dialog.
    if (message == WM_INITDIALOG && !SetTimer(nullptr, 0, 20, CountTick))
        g_recorder->Add(Message{WM_NULL, 0, 0, dialog});  // no timer: the test skips
    // Everything else goes the usual way, so Enter still closes this box with 1.
    return AboutLikeProc(dialog, message, wParam, lParam);
}

TEST_F(DialogBoxes, TheThreadsTimersTickWhileTheBoxIsOpen) {
    Recorder ticks;
    g_ticks = &ticks;
    Start(nullptr, TimerProc);
    Window w = Shown();
    ASSERT_NE(w, None);
    bool noTimer = false;
    for (const Message& m : recorder_.Messages()) noTimer |= m.message == WM_NULL;
    if (!noTimer) {
        EXPECT_TRUE(ticks.WaitFor(WM_TIMER, 0));
    }
    SendKey(x_.get(), XK_Return);
    EXPECT_EQ(Result(), 1);
    // Skipping returns from the test at once, so it waits until the box is closed and its result
    // taken.
    if (noTimer) GTEST_SKIP() << "SetTimer is not available";
}

}  // namespace
