// SPDX-License-Identifier: LGPL-2.1-or-later
#include "AttackCase.h"
#include "CaseWatchdog.h"

#include <cstdio>

namespace {

// The arguments: the DLL, the fixtures folder and the case's work folder (Windows paths, UTF-8).
std::string DllPath, FixturesFolder, WorkFolder;

const wchar_t kOwnerClass[] = L"TarquenAttackOwner";
const wchar_t kVideoClass[] = L"TarquenAttackVideo";

void RegisterWindowClasses() {
    static const bool registered = [] {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSW ownerClass{};
        ownerClass.lpfnWndProc = DefWindowProcW;
        ownerClass.hInstance = instance;
        ownerClass.lpszClassName = kOwnerClass;
        WNDCLASSW videoClass = ownerClass;
        videoClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        videoClass.lpszClassName = kVideoClass;
        return RegisterClassW(&ownerClass) && RegisterClassW(&videoClass);
    }();
    (void)registered;
}

// The program's arguments after gtest's; false, with the usage printed, when they are not three
// (only a listing of the cases needs none).
bool TakeAttackArguments(int argc, wchar_t** argv) {
    if (argc == 4) {
        DllPath = tqdll::Narrow(argv[1]);
        FixturesFolder = tqdll::Narrow(argv[2]);
        WorkFolder = tqdll::Narrow(argv[3]);
        return true;
    }
    if (argc == 1 && GTEST_FLAG_GET(list_tests)) return true;
    std::printf("usage: tq_dll_attack_tests.exe [gtest flags] Tarquen.dll FIXTURES_FOLDER WORK_FOLDER\n");
    return false;
}

// The DLL's exports, loaded at the first call; null when the DLL or an export is missing.
const tqdll::TTarquen* AttackExports() {
    static tqdll::TTarquen exports{};
    static const bool found = [] {
        HMODULE dll = LoadLibraryW(tqdll::Wide(DllPath).c_str());
        return dll && tqdll::FindExports(dll, exports);
    }();
    return found ? &exports : nullptr;
}

}  // namespace

TAttackHost::TAttackHost() : t(*AttackExports()), tempDir_(WorkFolder) {
    RegisterWindowClasses();
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    // The owner's client area is the video's size, 640 x 480. It stays hidden: under Wine without a
    // window manager, hiding a shown window (as its destruction does) waits 2 s.
    RECT frame{0, 0, 640, 480};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    owner = CreateWindowW(kOwnerClass, L"host", WS_OVERLAPPEDWINDOW, 0, 0, frame.right - frame.left,
                          frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
    video = CreateWindowW(kVideoClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 640, 480, owner, nullptr, instance, nullptr);
}

TAttackHost::~TAttackHost() {
    TCaseWatchdog::Doing("the tear-down's Tarquen_Free", nullptr);
    t.Free();
    if (owner) DestroyWindow(owner);
}

std::string TAttackHost::Fixture(const std::string& name) { return FixturesFolder + "\\" + name; }

TWideText TAttackHost::Wide(const std::string& utf8) { return tqdll::Wide(utf8); }

int32_t TAttackHost::Load(const std::string& name) {
    const TWideText wide = Wide(name);
    return t.MediaLoad(video, wide.c_str(), 0);
}

bool TAttackHost::WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    return PumpUntil(condition, static_cast<DWORD>(timeout.count()));
}

bool TAttackHost::WaitForState(uint8_t state, std::chrono::milliseconds timeout) {
    return WaitFor([&] { return AttackExports()->GetState() == state; }, timeout);
}

// The work folder, which run-attack.sh makes and removes.
const std::string& TAttackHost::TempDir() { return tempDir_; }

void TAttackHost::ProvideCaptureDevices(int, int) {
    if (tqdll::UnderWine() && !WineGapsRun())
        GTEST_SKIP() << "under Wine: Wine's MFEnumDeviceSources finds no capture device ("
                        "WineGap.CaptureDeviceList)";
}

std::thread TAttackHost::AboutBoxCloser() {
    return std::thread([] {
        HWND box = nullptr;
        PumpUntil([&] { return (box = FindWindowW(nullptr, L"About Tarquen")) != nullptr; }, 10000);
        if (box) PostMessageW(box, WM_CLOSE, 0, 0);
    });
}

std::vector<std::string> LeakCheckedEnv() { return {}; }

TEST_P(AttackCase, HoldsWithinItsBound) {
    const TAttackCase& c = GetParam();
    TCaseWatchdog watchdog(c.Name, c.Bound);
    ASSERT_NE(AttackExports(), nullptr) << "Tarquen.dll or one of its exports is missing: " << DllPath;
    TAttackHost host;
    ASSERT_TRUE(host.owner && host.video) << "the owner and video windows";
    c.Run(host);
}

int wmain(int argc, wchar_t** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!TakeAttackArguments(argc, argv)) return 2;
    return RUN_ALL_TESTS();
}
