// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ReliabilityTest.h"

#include "Waiting.h"
#include "XTestHelpers.h"

#include <gst/gst.h>
#include <unistd.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

// Adds a non-fatal failure, so a test goes on to its later checks and tear-down still frees the
// player.
void ExpectResult(const char* file, int line, const char* call, int32_t expected, int32_t actual) {
    if (expected != actual) ADD_FAILURE_AT(file, line) << call << " returned " << actual << ", expected " << expected;
}

namespace {
// True for the codes Tarquen_GetState may return while a player exists (never 5, never 8).
bool IsPlayerState(uint8_t state) { return state <= 4 || state == 6 || state == 7; }
}  // namespace

void ExpectPlayerState(const char* file, int line, uint8_t state) {
    if (!IsPlayerState(state)) ADD_FAILURE_AT(file, line) << "Tarquen_GetState returned " << int(state);
}

namespace {

std::atomic<int> gstErrors{0};
std::mutex gstErrorLock;
std::string gstErrorText;

// Runs on whichever thread logs, which may be one of GStreamer's own; hence the atomic count and
// the lock around the text.
void WatchGstErrors(GstDebugCategory* category, GstDebugLevel level, const gchar*, const gchar*, gint, GObject*,
                    GstDebugMessage* message, gpointer) {
    if (level != GST_LEVEL_ERROR) return;
    ++gstErrors;
    std::lock_guard<std::mutex> guard(gstErrorLock);
    // The size is tested before a message is added, so the last one may take the text past 4000
    // characters. Later errors are still counted, only their text is dropped.
    if (gstErrorText.size() < 4000)
        gstErrorText +=
            std::string(gst_debug_category_get_name(category)) + ": " + gst_debug_message_get(message) + "\n";
}

}  // namespace

void ReliabilityTest::SetUp() {
    // The static's initializer runs once per process. Adding the function again for each test
    // would count every error several times.
    static const bool watching = [] {
        gst_debug_add_log_function(&WatchGstErrors, nullptr, nullptr);
        return true;
    }();
    (void)watching;
    gstErrors = 0;
    ASSERT_NO_THROW(Tarquen());
    // Without a display both windows stay 0, and Init and Load then get 0 as their window.
    if (openDisplay_ && std::getenv("DISPLAY")) {
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr) << "cannot open DISPLAY " << std::getenv("DISPLAY");
        owner_ = tqtest::MakeWindow(display_, 640, 480);
        video_ =
            XCreateSimpleWindow(display_, owner_, 0, 0, 640, 480, 0, 0, BlackPixel(display_, DefaultScreen(display_)));
        XMapWindow(display_, video_);
        // Waits until the server has carried out the requests above, so both windows exist before
        // Init is given the owner.
        XSync(display_, False);
    }
    ASSERT_EQ(Tarquen().Init(owner_, 0), -1);
}

void ReliabilityTest::TearDown() {
    // The player goes first, while its windows still exist and before the error count is read, so
    // errors logged during the free count too.
    EXPECT_EXPORT_TRUE(Tarquen().Free());
    if (!expectGstErrors_) {
        std::lock_guard<std::mutex> guard(gstErrorLock);
        EXPECT_EQ(gstErrors.load(), 0) << "GStreamer logged errors:\n" << gstErrorText;
    }
    gstErrorText.clear();
    // Closing the connection also destroys the windows made on it. A test whose server is gone
    // sets display_ to null to skip this.
    if (display_) XCloseDisplay(display_);
    if (!tempDir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(tempDir_, ignored);
    }
}

std::string ReliabilityTest::Fixture(const std::string& name) { return tqtest::FixtureFile(name); }

int32_t ReliabilityTest::Load(const std::string& path) { return Load(path, video_); }

int32_t ReliabilityTest::Load(const std::string& path, Window video) {
    std::u16string wide = Wide(path);
    return Tarquen().MediaLoad(video, wide.c_str(), 0);
}

bool ReliabilityTest::WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    return tqtest::WaitUntil(condition, timeout);
}

bool ReliabilityTest::WaitForState(uint8_t state, std::chrono::milliseconds timeout) {
    return WaitFor(
        [&] {
            // Read once, so the value that is checked is also the one compared; a second call
            // could already give another state.
            uint8_t now = Tarquen().GetState();
            EXPECT_PLAYER_STATE(now);
            return now == state;
        },
        timeout);
}

int32_t ReliabilityTest::ReadMediaInfo() {
    // Slots the export leaves alone stay null, which SysFreeString accepts, so all can be freed
    // whatever the result.
    BSTR slots[14] = {};
    int32_t result = Tarquen().GetMediaInfo(reinterpret_cast<char16_t**>(slots));
    for (BSTR& slot : slots) SysFreeString(slot);
    return result;
}

int32_t ReliabilityTest::SaveFrame(const std::string& name) {
    std::u16string path = Wide(TempDir() + "/" + name);
    BSTR file = SysAllocString(path.c_str());
    int32_t result = Tarquen().GetCurrentFrame(reinterpret_cast<char16_t*>(file));
    SysFreeString(file);
    return result;
}

// Made on first use, without a lock: a test that shares it between threads must call this once
// before starting them.
const std::string& ReliabilityTest::TempDir() {
    if (tempDir_.empty()) {
        // An array, not a pointer to a literal, because mkdtemp writes the final name into it. If
        // it fails, tempDir_ stays empty and the next call tries again.
        char pattern[] = "/tmp/tq-reliability.XXXXXX";
        if (mkdtemp(pattern)) tempDir_ = pattern;
    }
    return tempDir_;
}
