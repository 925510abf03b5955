// SPDX-License-Identifier: LGPL-2.1-or-later
// What the library shares with its host's process: the process's X error handler, the memory that
// capture-device enumerations take, and the library's code when the host unloads it while a file
// plays. Found by a host whose handler, installed before Tarquen_Init, no longer saw its own
// errors; by 200 enumerations growing the process by 20 MB; and by a dlclose while playing after
// which the session's thread called into unmapped code.
#include "AttackCase.h"
#include "ChildTest.h"
#include "Waiting.h"
#include "XTestHelpers.h"

#include <dlfcn.h>
#include <gst/gst.h>
#include <unistd.h>
#include <X11/Xlib.h>

#include "include/tarquen.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <utility>

namespace {

using namespace std::chrono_literals;

// --- The process's X error handler --------------------------------------------------------------

// The errors the host's own handler was given, from any thread: connection and error code.
std::mutex HostErrorsLock;
std::vector<std::pair<Display*, int>> HostErrors;

int RecordHostError(Display* display, XErrorEvent* event) {
    std::lock_guard<std::mutex> hold(HostErrorsLock);
    HostErrors.emplace_back(display, event->error_code);
    return 0;
}

// A window id of the connection that no longer names a window.
Window GoneWindow(Display* display) {
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(display, window);
    XSync(display, False);
    return window;
}

// A request of the host's own that the server refuses, waited for.
void HostBadRequest(Display* display, Window gone) {
    XWindowAttributes attributes;
    XGetWindowAttributes(display, gone, &attributes);
    XSync(display, False);
}

// Requests of the library's own that the server refuses: sizing a window that is gone, while a
// file plays.
void LibraryBadRequests(TAttackHost& h, Window gone) {
    for (int32_t preset : {100, 101, 102, 103}) EXPECT_EQ(h.t.SetVideoWindow(gone, preset), -1);
}

// The host's handler got exactly `count` errors, each a BadWindow of the host's connection.
void ExpectHostErrors(Display* own, size_t count) {
    std::lock_guard<std::mutex> hold(HostErrorsLock);
    EXPECT_EQ(HostErrors.size(), count);
    for (const auto& [display, code] : HostErrors) {
        EXPECT_EQ(display, own) << "the host's handler got an error of another connection (the library's)";
        EXPECT_EQ(code, BadWindow);
    }
}

const TAttackCase kErrorHandlerCases[] = {
    {"InstalledBeforeInitSeesItsErrorsWhilePlayingAndStaysAfterFree",
     [](TAttackHost& h) {
         if (!h.display) GTEST_SKIP() << "no X server (DISPLAY)";
         XSetErrorHandler(RecordHostError);
         EnterState(h, TAttackState::Playing);
         const Window gone = GoneWindow(h.display);
         for (int i = 0; i < 3; ++i) {
             LibraryBadRequests(h, gone);
             HostBadRequest(h.display, gone);
         }
         ExpectHostErrors(h.display, 3);
         ASSERT_EQ(h.t.Free(), -1);
         EXPECT_EQ(XSetErrorHandler(RecordHostError), &RecordHostError) << "the process's handler is not the host's";
         HostBadRequest(h.display, gone);
         ExpectHostErrors(h.display, 4);
     }},
    {"InstalledAfterInitSeesItsErrorsAndNoneOfTheLibrarys",
     [](TAttackHost& h) {
         if (!h.display) GTEST_SKIP() << "no X server (DISPLAY)";
         EnterState(h, TAttackState::Playing);
         XSetErrorHandler(RecordHostError);
         const Window gone = GoneWindow(h.display);
         for (int i = 0; i < 2; ++i) {
             LibraryBadRequests(h, gone);
             HostBadRequest(h.display, gone);
         }
         ExpectHostErrors(h.display, 2);
         EXPECT_EQ(h.t.GetState(), TARQUEN_ST_PLAYING);
     }},
    // The library traps on its threads (the renderer paints, the host's thread sizes windows)
    // while a thread of the host's makes requests that fail on a connection of its own.
    {"SeesTheErrorsOfAHostThreadWhileTheLibraryTrapsOnOthers",
     [](TAttackHost& h) {
         if (!h.display) GTEST_SKIP() << "no X server (DISPLAY)";
         XSetErrorHandler(RecordHostError);
         EnterState(h, TAttackState::Playing);
         Display* threadDisplay = XOpenDisplay(nullptr);
         ASSERT_NE(threadDisplay, nullptr);
         constexpr int kHostRequests = 50;
         std::thread host([&] {
             const Window gone = GoneWindow(threadDisplay);
             for (int i = 0; i < kHostRequests; ++i) HostBadRequest(threadDisplay, gone);
         });
         const Window gone = GoneWindow(h.display);
         for (int i = 0; i < 10; ++i) {
             LibraryBadRequests(h, gone);
             EXPECT_EQ(h.t.RepaintVideo(), -1);
         }
         host.join();
         ExpectHostErrors(threadDisplay, kHostRequests);
         XCloseDisplay(threadDisplay);
     }},
};
// --- Memory over many capture-device enumerations -----------------------------------------------

int EnumeratedDevices = 0;
void CountDevice(int32_t, const char16_t*, const char16_t*, void*) { ++EnumeratedDevices; }

constexpr int32_t kAudio = 0;
constexpr int32_t kVideo = 1;

// Enumerates the devices of a kind `times` times; each enumeration must succeed.
void Enumerate(TAttackHost& h, int32_t kind, int times) {
    for (int i = 0; i < times; ++i) ASSERT_EQ(h.t.GetEnumerateCaptureDevices(kind, CountDevice), -1);
}

long ResidentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

bool DecodersLoaded() {
    GstPlugin* plugin = gst_registry_find_plugin(gst_registry_get(), "libav");
    const bool loaded = plugin && gst_plugin_is_loaded(plugin);
    if (plugin) gst_object_unref(plugin);
    return loaded;
}

const TAttackCase kEnumerationCases[] = {
    // 86 KB an enumeration, 17 MB over these 200, before the audio server's probe was replaced.
    {"TwoHundredAudioEnumerationsKeepTheProcessSize",
     [](TAttackHost& h) {
#ifdef __SANITIZE_ADDRESS__
         GTEST_SKIP() << "the sanitizer's quarantine holds freed memory; its leak check stands in for this";
#endif
         EnterState(h, TAttackState::Empty);
         Enumerate(h, kAudio, 10);  // what the first enumerations load stays
         ASSERT_GT(EnumeratedDevices, 0) << "no audio device: the audio server's provider took no part";
         // Nor is the decoders' plugin, which the framework loads ahead on a thread of its own.
         ASSERT_TRUE(tqtest::WaitUntil(DecodersLoaded, 30s)) << "the decoders' plugin was never loaded";
         const long before = ResidentKilobytes();
         Enumerate(h, kAudio, 200);
         EXPECT_LT(ResidentKilobytes() - before, 2048) << "KB grown over 200 enumerations";
     },
     120s},
};

// A child of the cases below that hold the library their own way (outside TAttackHost): it ended
// in time, passed, and no sanitizer reported anything.
void ExpectChildPassedWithoutReport(const TChildResult& child) {
    EXPECT_FALSE(child.TimedOut) << child.Output;
    EXPECT_EQ(child.ExitCode, 0) << child.Output;
    EXPECT_NE(child.Output.find("[  PASSED  ] 1 test"), std::string::npos) << child.Output;
    for (const char* report : {"Sanitizer", "runtime error:"})
        EXPECT_EQ(child.Output.find(report), std::string::npos) << child.Output;
}

// The enumerations of both kinds under LeakSanitizer, in a child of their own: what the first ones
// load once is named in the suppressions beside this file, everything else left behind fails.
TEST(CaptureEnumerationLeaks, NoneInItsOwnProcess) {
#ifndef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "LeakSanitizer is part of the sanitizer tree";
#endif
    const std::string suppressions = (std::filesystem::path(__FILE__).parent_path() / "lsan.supp").string();
    const TChildResult child = RunTestInChild("CaptureEnumerationLeaks.DISABLED_Enumerate", 180s,
                                              {"ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0",
                                               "LSAN_OPTIONS=suppressions=" + suppressions + ":print_suppressions=0"});
    ExpectChildPassedWithoutReport(child);
}

TEST(CaptureEnumerationLeaks, DISABLED_Enumerate) {
    TAttackHost h;
    EnterState(h, TAttackState::Empty);
    Enumerate(h, kAudio, 20);
    Enumerate(h, kVideo, 5);
    ASSERT_GT(EnumeratedDevices, 0) << "no audio device: the audio server's provider took no part";
    EXPECT_EQ(h.t.Free(), -1);
}

// --- Unloading the library while it plays -------------------------------------------------------

template <class F>
F Export(void* library, const char* name) {
    return reinterpret_cast<F>(dlsym(library, name));
}

TEST(LibraryUnload, WhilePlayingTheProcessGoesOnAndEnds) {
    const TChildResult child = RunTestInChild("LibraryUnload.DISABLED_DlcloseWhilePlaying", 90s);
    ExpectChildPassedWithoutReport(child);
}

// The child holds the library's only reference (no TAttackHost, whose exports keep it loaded),
// unloads it with the player playing, and lets the session's threads play the file to its end.
TEST(LibraryUnload, DISABLED_DlcloseWhilePlaying) {
    tqtest::TestDisplay display;
    if (!display.get()) GTEST_SKIP() << "no X server (DISPLAY)";
    const Window owner = tqtest::MakeWindow(display.get(), 640, 480);
    const Window video = tqtest::MakeWindow(display.get(), 640, 480);
    void* library = dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    const auto init = Export<int32_t (*)(uintptr_t, int32_t)>(library, "Tarquen_Init");
    const auto load = Export<int32_t (*)(uintptr_t, const char16_t*, int32_t)>(library, "Tarquen_MediaLoad");
    const auto state = Export<uint8_t (*)()>(library, "Tarquen_GetState");
    ASSERT_TRUE(init && load && state);

    ASSERT_EQ(init(owner, 0), -1);
    const std::u16string file = TAttackHost::Wide(TAttackHost::Fixture("h264_aac.mp4"));
    ASSERT_EQ(load(video, file.c_str(), 0), -1);
    ASSERT_TRUE(TAttackHost::WaitFor([&] { return state() == TARQUEN_ST_PLAYING; }, 30s));

    ASSERT_EQ(dlclose(library), 0);
    // The end of the file reaches the player on the session's thread, which closes the session
    // and writes the last caption: the library's code ran after the unload.
    EXPECT_TRUE(TAttackHost::WaitFor([&] { return tqtest::WmName(display.get(), owner) == "EMPTY..."; }, 30s))
        << "caption " << tqtest::WmName(display.get(), owner);
}

}  // namespace

TQ_ATTACK_CASES(XErrorHandler, kErrorHandlerCases);
TQ_ATTACK_CASES(CaptureEnumeration, kEnumerationCases);
