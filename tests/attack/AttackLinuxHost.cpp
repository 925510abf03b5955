#include "AttackCase.h"

#include "ChildTest.h"
#include "Waiting.h"
#include "XTestHelpers.h"

#include <X11/Xlib.h>

#include <windows.h>

#include "include/tarquen.h"

#include <tq_testing.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

constexpr std::chrono::seconds kStateBound{30};

// What a sanitizer writes when it finds a fault; a report fails the case even when the child
// was built to go on after it.
const char* const kSanitizerReports[] = {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                                         "WARNING: ThreadSanitizer"};

// 3 s of audio and video: a case works on it well within that.
void PlayFile(TAttackHost& h) {
    ASSERT_EQ(h.Load(TAttackHost::Fixture("h264_aac.mp4")), -1);
    ASSERT_TRUE(TAttackHost::WaitForState(TARQUEN_ST_PLAYING, kStateBound)) << "state " << int(h.t.GetState());
}

void PlayCamera(TAttackHost& h) {
    TqTestRegisterVirtualDevices(1, 0);
    ASSERT_EQ(h.t.GetEnumerateCaptureDevices(1, nullptr), -1);
    ASSERT_EQ(h.t.SetPlayMode(TARQUEN_PM_CAPTURE_DEVICE), -1);
    ASSERT_EQ(h.t.MediaLoad(h.video, nullptr, 0), -1);  // device number 0
    ASSERT_TRUE(TAttackHost::WaitForState(TARQUEN_ST_PLAYING, kStateBound)) << "state " << int(h.t.GetState());
}

}  // namespace

TAttackHost::TAttackHost() : t(Tarquen()) {
    if (!std::getenv("DISPLAY")) return;
    display = XOpenDisplay(nullptr);
    if (!display) return;
    owner = tqtest::MakeWindow(display, 640, 480);
    video = XCreateSimpleWindow(display, owner, 0, 0, 640, 480, 0, 0, BlackPixel(display, DefaultScreen(display)));
    XMapWindow(display, video);
    XSync(display, False);
}

TAttackHost::~TAttackHost() {
    t.Free();
    if (display) XCloseDisplay(display);
    if (!tempDir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(tempDir_, ignored);
    }
}

std::string TAttackHost::Fixture(const std::string& name) {
    return tqtest::FixtureFile(name);
}

int32_t TAttackHost::Load(const std::string& name) {
    const std::u16string wide = Wide(name);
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
        if (mkdtemp(pattern)) tempDir_ = pattern;
    }
    return tempDir_;
}

const char* AttackStateName(TAttackState state) {
    switch (state) {
        case TAttackState::NoPlayer: return "NoPlayer";
        case TAttackState::Empty: return "Empty";
        case TAttackState::FailedOpen: return "FailedOpen";
        case TAttackState::Playing: return "Playing";
        case TAttackState::Paused: return "Paused";
        case TAttackState::Closed: return "Closed";
        case TAttackState::CapturePlaying: return "CapturePlaying";
        case TAttackState::Freed: return "Freed";
    }
    return "?";
}

void EnterState(TAttackHost& h, TAttackState state) {
    if (state == TAttackState::NoPlayer) return;
    ASSERT_EQ(h.t.Init(h.owner, 0), -1);
    switch (state) {
        case TAttackState::FailedOpen:
            ASSERT_EQ(h.Load(h.TempDir() + "/missing.mp4"), -1);
            ASSERT_EQ(h.t.GetState(), TARQUEN_ST_OPENING);
            break;
        case TAttackState::Playing: PlayFile(h); break;
        case TAttackState::Paused:
            PlayFile(h);
            ASSERT_EQ(h.t.MediaState(TARQUEN_REQ_PAUSE), -1);
            ASSERT_EQ(h.t.GetState(), TARQUEN_ST_PAUSED);
            break;
        case TAttackState::Closed:
            PlayFile(h);
            ASSERT_EQ(h.t.MediaState(TARQUEN_REQ_CLOSE), -1);
            ASSERT_EQ(h.t.GetState(), TARQUEN_ST_CLOSED);
            break;
        case TAttackState::CapturePlaying: PlayCamera(h); break;
        case TAttackState::Freed: ASSERT_EQ(h.t.Free(), -1); break;
        default: break;
    }
}

bool IsStateCode(uint8_t state) { return state <= 4 || state == 6 || state == 7 || state == 8; }

std::vector<std::string> LeakCheckedEnv() {
    const std::string suppressions = (std::filesystem::path(__FILE__).parent_path() / "lsan.supp").string();
    return {"ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0",
            "LSAN_OPTIONS=suppressions=" + suppressions + ":print_suppressions=0"};
}

std::string AttackCaseName(const ::testing::TestParamInfo<TAttackCase>& info) { return info.param.Name; }

TEST_P(AttackCase, HoldsInItsOwnProcess) {
    const TAttackCase& c = GetParam();
    const std::string suite = ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name();
    const std::string child = suite.substr(0, suite.find('/')) + "/AttackChild.DISABLED_Run/" + c.Name;
    const TChildResult result = RunTestInChild(child, c.Bound, c.Env);
    std::string faults;
    if (result.TimedOut) faults += "still running after " + std::to_string(c.Bound.count()) + " s; ";
    if (result.ExitCode != 0) faults += "exit code " + std::to_string(result.ExitCode) + "; ";
    if (result.Output.find("[  PASSED  ] 1 test") == std::string::npos) faults += "the case did not pass; ";
    for (const char* report : kSanitizerReports)
        if (result.Output.find(report) != std::string::npos) faults += std::string("\"") + report + "\"; ";
    EXPECT_EQ(faults, "") << result.Output;
}

TEST_P(AttackChild, DISABLED_Run) {
    TAttackHost host;
    GetParam().Run(host);
}
