// SPDX-License-Identifier: LGPL-2.1-or-later
#include "AttackCase.h"
#include "ChildTest.h"
#include "Waiting.h"
#include "XTestHelpers.h"

#include <windows.h>
#include <tq_testing.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <filesystem>

namespace {

// What a sanitizer writes when it finds a fault; a report fails the case even when the child
// was built to go on after it.
const char* const kSanitizerReports[] = {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                                         "runtime error:", "WARNING: ThreadSanitizer"};

}  // namespace

// Without DISPLAY, or when the connection fails, the constructor returns early: display stays null
// and both windows 0, which cases test before they use X. The video window is a child of the
// owner, so the owner has to exist first.
TAttackHost::TAttackHost() : t(Tarquen()) {
    if (!std::getenv("DISPLAY")) return;
    display = XOpenDisplay(nullptr);
    if (!display) return;
    owner = tqtest::MakeWindow(display, 640, 480);
    video = XCreateSimpleWindow(display, owner, 0, 0, 640, 480, 0, 0, BlackPixel(display, DefaultScreen(display)));
    XMapWindow(display, video);
    // Waits until the server has handled the requests above, so the window ids are valid for the
    // library, which uses a connection of its own.
    XSync(display, False);
}

// The player is freed first because closing the connection destroys the windows it may still be
// drawing into.
TAttackHost::~TAttackHost() {
    t.Free();
    if (display) XCloseDisplay(display);
    if (!tempDir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(tempDir_, ignored);
    }
}

std::string TAttackHost::Fixture(const std::string& name) { return tqtest::FixtureFile(name); }

TWideText TAttackHost::Wide(const std::string& utf8) { return TWideText(utf8.begin(), utf8.end()); }

int32_t TAttackHost::Load(const std::string& name) {
    const TWideText wide = Wide(name);
    return t.MediaLoad(video, wide.c_str(), 0);
}

bool TAttackHost::WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    return tqtest::WaitUntil(condition, timeout);
}

bool TAttackHost::WaitForState(uint8_t state, std::chrono::milliseconds timeout) {
    return WaitFor([&] { return Tarquen().GetState() == state; }, timeout);
}

const std::string& TAttackHost::TempDir() {
    if (tempDir_.empty()) {
        char pattern[] = "/tmp/tq-attack.XXXXXX";
        // mkdtemp fills in the X's of pattern in place. If it fails, tempDir_ stays empty, the
        // caller gets an empty path and the next call tries again.
        if (mkdtemp(pattern)) tempDir_ = pattern;
    }
    return tempDir_;
}

void TAttackHost::ProvideCaptureDevices(int cameras, int microphones) {
    TqTestRegisterVirtualDevices(cameras, microphones);
}

std::thread TAttackHost::AboutBoxCloser() {
    // A default-constructed thread is not joinable, so callers check joinable() before they join.
    if (!display) return std::thread();
    // The thread uses this host's display, so it must be joined before the host is destroyed.
    return std::thread([this] {
        if (Window box = tqtest::FindWindowByTitle(display, "About Tarquen", 10000))
            tqtest::SendDeleteWindow(display, box);
    });
}

std::vector<std::string> LeakCheckedEnv() {
    const std::string suppressions = (std::filesystem::path(__FILE__).parent_path() / "lsan.supp").string();
    return {"ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0",
            "LSAN_OPTIONS=suppressions=" + suppressions + ":print_suppressions=0"};
}

TEST_P(AttackCase, HoldsInItsOwnProcess) {
    const TAttackCase& c = GetParam();
    const std::string suite = ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name();
    // Both suites are instantiated from one table under one group, so the names differ only in the
    // middle: "Names/AttackCase" is cut at the slash to "Names", giving
    // "Names/AttackChild.DISABLED_Run/Opens_FileUrl".
    const std::string child = suite.substr(0, suite.find('/')) + "/AttackChild.DISABLED_Run/" + c.Name;
    const TChildResult result = RunTestInChild(child, c.Bound, c.Env);
    std::string faults;
    if (result.TimedOut) faults += "still running after " + std::to_string(c.Bound.count()) + " s; ";
    if (result.ExitCode != 0) faults += "exit code " + std::to_string(result.ExitCode) + "; ";
    // An exit code of 0 is not enough: gtest also exits with 0 when its filter matches no test.
    if (result.Output.find("[  PASSED  ] 1 test") == std::string::npos) faults += "the case did not pass; ";
    for (const char* report : kSanitizerReports)
        if (result.Output.find(report) != std::string::npos) faults += std::string("\"") + report + "\"; ";
    EXPECT_EQ(faults, "") << result.Output;
}

// The DISABLED_ prefix keeps gtest from running the case directly in an ordinary run. The host is
// destroyed after Run, even when a fatal check ends the case early, so its tear-down counts
// towards the child's bound and exit code.
TEST_P(AttackChild, DISABLED_Run) {
    TAttackHost host;
    GetParam().Run(host);
}
