#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/extensions/record.h>
#undef None
#undef Bool
#undef Status

#include "E2eHost.h"

#include <gst/gst.h>

#include <atomic>
#include <cstdlib>

CaptionRecorder::CaptionRecorder(Window window) : window_(window) {
    control_ = XOpenDisplay(nullptr);
    data_ = XOpenDisplay(nullptr);
    int major = 0, minor = 0;
    if (!control_ || !data_ || !XRecordQueryVersion(control_, &major, &minor)) return;
    wmName_ = XInternAtom(control_, "WM_NAME", False);
    XRecordRange* range = XRecordAllocRange();
    range->core_requests.first = X_ChangeProperty;
    range->core_requests.last = X_ChangeProperty;
    XRecordClientSpec clients = XRecordAllClients;
    context_ = XRecordCreateContext(control_, 0, &clients, 1, &range, 1);
    XFree(range);
    XSync(control_, False);
    if (!context_) return;
    thread_ = std::thread([this] {
        XRecordEnableContext(data_, context_, reinterpret_cast<XRecordInterceptProc>(&CaptionRecorder::Intercept),
                             reinterpret_cast<XPointer>(this));
    });
    // Changes made before the server starts recording would be missed.
    std::unique_lock<std::mutex> guard(lock_);
    if (!changed_.wait_for(guard, std::chrono::seconds(5), [this] { return started_; })) {
        guard.unlock();
        XRecordDisableContext(control_, context_);
        XSync(control_, False);
        thread_.join();
        XRecordFreeContext(control_, context_);
        context_ = 0;
    }
}

CaptionRecorder::~CaptionRecorder() {
    if (context_) {
        XRecordDisableContext(control_, context_);
        XSync(control_, False);
        thread_.join();
        XRecordFreeContext(control_, context_);
    }
    if (data_) XCloseDisplay(data_);
    if (control_) XCloseDisplay(control_);
}

void CaptionRecorder::Intercept(char* self, void* intercepted) {
    auto* data = static_cast<XRecordInterceptData*>(intercepted);
    auto* recorder = reinterpret_cast<CaptionRecorder*>(self);
    if (data->category == XRecordStartOfData) {
        std::lock_guard<std::mutex> guard(recorder->lock_);
        recorder->started_ = true;
        recorder->changed_.notify_all();
    }
    if (data->category == XRecordFromClient && data->data) {
        auto* request = reinterpret_cast<const xChangePropertyReq*>(data->data);
        if (request->reqType == X_ChangeProperty && request->window == recorder->window_ &&
            request->property == recorder->wmName_ && request->format == 8) {
            std::string text(reinterpret_cast<const char*>(request + 1), request->nUnits);
            std::lock_guard<std::mutex> guard(recorder->lock_);
            recorder->captions_.push_back(text);
            recorder->changed_.notify_all();
        }
    }
    XRecordFreeData(data);
}

std::vector<std::string> CaptionRecorder::Captions() {
    std::lock_guard<std::mutex> guard(lock_);
    return captions_;
}

bool CaptionRecorder::WaitForLast(const std::string& text, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, timeout, [&] { return !captions_.empty() && captions_.back() == text; });
}

void CaptionRecorder::Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    captions_.clear();
}

// ---------------------------------------------------------------------------------------------
namespace {

std::atomic<int> gstErrors{0};
std::mutex gstErrorTextLock;
std::string gstErrorText;

void CountGstErrors(GstDebugCategory* category, GstDebugLevel level, const gchar* file, const gchar* function,
                    gint line, GObject* object, GstDebugMessage* message, gpointer) {
    if (level != GST_LEVEL_ERROR) return;
    ++gstErrors;
    std::lock_guard<std::mutex> guard(gstErrorTextLock);
    gstErrorText += std::string(gst_debug_category_get_name(category)) + ": " + gst_debug_message_get(message) + "\n";
}

}  // namespace

void E2e::SetUp() {
    static bool watching = [] {
        gst_debug_add_log_function(&CountGstErrors, nullptr, nullptr);
        return true;
    }();
    (void)watching;
    gstErrors = 0;
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr) << "no X server (DISPLAY)";
    int screen = DefaultScreen(display_);
    owner_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0, 640, 480, 0, 0,
                                 BlackPixel(display_, screen));
    video_ = XCreateSimpleWindow(display_, owner_, 0, 0, 640, 480, 0, 0, BlackPixel(display_, screen));
    XMapWindow(display_, video_);
    XMapWindow(display_, owner_);
    XSync(display_, False);
    recorder_ = std::make_unique<CaptionRecorder>(owner_);
    ASSERT_TRUE(recorder_->Recording()) << "the X server has no RECORD extension";
    ASSERT_NO_THROW(Tarquen());
    ASSERT_EQ(Tarquen().Init(owner_, 0), -1);
}

void E2e::TearDown() {
    if (display_) EXPECT_EQ(Tarquen().Free(), -1);
    if (!expectGstErrors_) {
        std::lock_guard<std::mutex> guard(gstErrorTextLock);
        EXPECT_EQ(gstErrors.load(), 0) << "GStreamer logged errors:\n" << gstErrorText;
    }
    gstErrorText.clear();
    recorder_.reset();
    if (display_) XCloseDisplay(display_);
}

std::string E2e::Fixture(const char* name) const {
    const char* dir = std::getenv("TQ_FIXTURES");
    return std::string(dir ? dir : "/tmp/tqfx") + "/" + name;
}

int32_t E2e::Load(const std::string& path) {
    std::u16string wide = Wide(path);
    return Tarquen().MediaLoad(video_, wide.c_str(), 0);
}

bool E2e::WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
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
