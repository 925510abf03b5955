// SPDX-License-Identifier: LGPL-2.1-or-later
#include "hosts/CaptionLog.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef None
#undef Bool
#undef Status

#include "E2eHost.h"
#include "OwnXServer.h"
#include "Waiting.h"

#include <gst/gst.h>

#include <atomic>
#include <cstdlib>

// Runs the library against real X11 windows and keeps what it did for the tests to check. SetUp
// opens the display, makes the windows and starts the recorder before it calls Init, so captions
// set during Init are kept too; TearDown calls Free while the display is still open. Captions
// arrive through the callback given to CaptionLog, which appends them under the lock and wakes
// WaitForLast. GStreamer errors go to process-wide variables instead, and TearDown checks them
// unless the test expects errors.
CaptionRecorder::CaptionRecorder(Window window)
    : log_(std::make_unique<CaptionLog>(window, [this](const std::string& caption) {
          std::lock_guard<std::mutex> guard(lock_);
          captions_.push_back(caption);
          changed_.notify_all();
      })) {}

// Defined here because the header only forward-declares CaptionLog, and unique_ptr needs the
// complete type to delete it.
CaptionRecorder::~CaptionRecorder() = default;

bool CaptionRecorder::Recording() const { return log_->Recording(); }

std::vector<std::string> CaptionRecorder::Captions() {
    std::lock_guard<std::mutex> guard(lock_);
    return captions_;
}

bool CaptionRecorder::WaitForLast(const std::string& text, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> guard(lock_);
    // The condition is tested before the first wait, so a caption that is already last returns at
    // once. A caption that another has followed no longer matches, and after Clear nothing matches
    // until a new one arrives.
    return changed_.wait_for(guard, timeout, [&] { return !captions_.empty() && captions_.back() == text; });
}

void CaptionRecorder::Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    captions_.clear();
}

// ---------------------------------------------------------------------------------------------
namespace {

// The video window is read back with XGetImage, which reads what is on screen: every process of
// the suite draws on an X server of its own.
testing::Environment* const kServer = testing::AddGlobalTestEnvironment(new tqtest::OwnXServer);

std::atomic<int> gstErrors{0};
std::mutex gstErrorTextLock;
std::string gstErrorText;

// Log calls can come from GStreamer's own threads, so the count is atomic and the text has a
// mutex.
void CountGstErrors(GstDebugCategory* category, GstDebugLevel level, const gchar* file, const gchar* function,
                    gint line, GObject* object, GstDebugMessage* message, gpointer) {
    if (level != GST_LEVEL_ERROR) return;
    ++gstErrors;
    std::lock_guard<std::mutex> guard(gstErrorTextLock);
    gstErrorText += std::string(gst_debug_category_get_name(category)) + ": " + gst_debug_message_get(message) + "\n";
}

}  // namespace

void E2e::SetUp() {
    // The static initialiser runs once per process. Registering in each SetUp would add the
    // function again, and one error would then count several times.
    static bool watching = [] {
        gst_debug_add_log_function(&CountGstErrors, nullptr, nullptr);
        return true;
    }();
    (void)watching;
    gstErrors = 0;
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr) << "no X server (DISPLAY)";
    int screen = DefaultScreen(display_);
    owner_ =
        XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0, 640, 480, 0, 0, BlackPixel(display_, screen));
    video_ = XCreateSimpleWindow(display_, owner_, 0, 0, 640, 480, 0, 0, BlackPixel(display_, screen));
    XMapWindow(display_, video_);
    XMapWindow(display_, owner_);
    // Waits until the server has handled the requests above, so that other connections can use the
    // window ids.
    XSync(display_, False);
    recorder_ = std::make_unique<CaptionRecorder>(owner_);
    ASSERT_TRUE(recorder_->Recording()) << "the X server has no RECORD extension";
    ASSERT_NO_THROW(Tarquen());
    ASSERT_EQ(Tarquen().Init(owner_, 0), -1);
}

void E2e::TearDown() {
    // gtest runs TearDown even after a failed assertion in SetUp; without a display, Init was
    // never reached.
    if (display_) {
        EXPECT_EQ(Tarquen().Free(), -1);
    }
    if (!expectGstErrors_) {
        std::lock_guard<std::mutex> guard(gstErrorTextLock);
        EXPECT_EQ(gstErrors.load(), 0) << "GStreamer logged errors:\n" << gstErrorText;
    }
    gstErrorText.clear();
    recorder_.reset();
    if (display_) XCloseDisplay(display_);
}

std::string E2e::Fixture(const char* name) const { return tqtest::FixtureFile(name); }

int32_t E2e::Load(const std::string& path) {
    // Wide turns each byte into one UTF-16 unit, so only ASCII paths arrive intact.
    std::u16string wide = Wide(path);
    return Tarquen().MediaLoad(video_, wide.c_str(), 0);
}

bool E2e::WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    return tqtest::WaitUntil(condition, timeout);
}

bool E2e::WaitForState(uint8_t state, std::chrono::milliseconds timeout) {
    return WaitFor([&] { return Tarquen().GetState() == state; }, timeout);
}

std::pair<unsigned, unsigned> E2e::ClientSize(Window w) {
    Window root;
    int x, y;
    unsigned width = 0, height = 0, border, depth;
    XGetGeometry(display_, w, &root, &x, &y, &width, &height, &border, &depth);
    return {width, height};
}

void E2e::Sync() { XSync(display_, False); }
