// SPDX-License-Identifier: LGPL-2.1-or-later
// Loading libtarquen.so into a fresh process and unloading it again: the load sequence runs on
// the loading thread (COM apartment, ole32 procedures, labels in the resources, the trimming timer
// ticking while that thread dispatches messages) and the unload undoes it.
#include "ChildTest.h"
#include "HrAssert.h"
#include "ResFile.h"

#include <windows.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <functional>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The module handle the platform answers for a loaded object: its base address.
HMODULE ModuleOf(void* library) {
    link_map* map = nullptr;
    if (dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return nullptr;
    return reinterpret_cast<HMODULE>(map->l_addr);
}

// Polls until the condition holds or the time-out passes.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

std::string LoadedString(HMODULE module, UINT id) {
    char buffer[1024];
    const int n = LoadStringA(module, id, buffer, sizeof(buffer));
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

std::vector<uint8_t> ModuleResource(HMODULE module, UINT id, LPCWSTR type) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (found == nullptr) return {};
    const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
    if (data == nullptr) return {};
    return std::vector<uint8_t>(data, data + SizeofResource(module, found));
}

void ExpectOwnResourcesAreServed(HMODULE module) {
    EXPECT_EQ(LoadedString(module, 212), "Duration: ");
    EXPECT_EQ(LoadedString(module, 213), "FileSize : ");
    const std::vector<TResEntry> res = ParseResFile(ReadFileBytes(BuiltResourcePath("tarquen.res")));
    for (auto [id, type, typeId] :
         {std::tuple{20082u, RT_DIALOG, uint16_t(5)}, std::tuple{20081u, RT_BITMAP, uint16_t(2)},
          std::tuple{1u, RT_VERSION, uint16_t(16)}}) {
        const TResEntry* entry = FindRes(res, typeId, static_cast<uint16_t>(id));
        ASSERT_NE(entry, nullptr) << id;
        EXPECT_EQ(ModuleResource(module, id, type), entry->Data) << "resource " << id;
    }
}

void ExpectOle32Procedures() {
    HMODULE ole32 = GetModuleHandleA("ole32.dll");
    ASSERT_NE(ole32, nullptr);
    for (const char* name : {"CoInitializeEx", "CoUninitialize", "OleInitialize", "OleUninitialize", "IsEqualGUID",
                             "CoTaskMemFree", "CoTaskMemAlloc"})
        EXPECT_NE(GetProcAddress(ole32, name), nullptr) << name;
}

bool TimerPending(MSG& msg) { return PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE) != FALSE; }

// Dispatches every message until `ticks` ticks of the timer have been dispatched.
int DispatchTicks(UINT_PTR timer, int ticks, std::chrono::milliseconds timeout) {
    int seen = 0;
    WaitUntil(
        [&] {
            MSG msg;
            while (seen < ticks && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_TIMER && msg.wParam == timer) ++seen;
                DispatchMessageW(&msg);
            }
            return seen >= ticks;
        },
        timeout);
    return seen;
}

// Removes the queued ticks of the timer; true if there was one.
bool DropTicks(UINT_PTR timer) {
    bool any = false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) any = any || msg.wParam == timer;
    return any;
}

TEST(LibraryLoadChild, DISABLED_LoadDispatchUnload) {
    const char* path = std::getenv("TQ_LIBRARY");
    ASSERT_NE(path, nullptr);
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    const HMODULE module = ModuleOf(library);
    ASSERT_NE(module, nullptr);

    ExpectOwnResourcesAreServed(module);
    ExpectOle32Procedures();
    // The loading thread is in a single-threaded apartment now.
    EXPECT_HR(RPC_E_CHANGED_MODE, CoInitializeEx(nullptr, COINIT_MULTITHREADED));

    // Without dispatching, the tick waits on this thread's queue, for no window.
    MSG tick{};
    ASSERT_TRUE(WaitUntil([&] { return TimerPending(tick); }, 10s)) << "no tick of the trimming timer";
    EXPECT_EQ(tick.hwnd, nullptr);
    const UINT_PTR timer = tick.wParam;
    ASSERT_NE(timer, 0u);
    if (tick.lParam != 0) {  // the procedure the tick runs is the library's
        Dl_info info{};
        ASSERT_NE(dladdr(reinterpret_cast<void*>(tick.lParam), &info), 0);
        EXPECT_EQ(info.dli_fbase, static_cast<void*>(module));
    }
    // Dispatching runs the trim; a second tick follows.
    EXPECT_EQ(DispatchTicks(timer, 2, 10s), 2);

    ASSERT_EQ(dlclose(library), 0);
    EXPECT_EQ(dlopen(path, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the library is still loaded";
    // The apartment was left: the thread may now join the other kind.
    EXPECT_HR(S_OK, CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    CoUninitialize();
    // The very timer the load started is gone: it cannot be stopped again and ticks no more.
    EXPECT_FALSE(KillTimer(nullptr, timer));
    DropTicks(timer);
    MSG late{};
    EXPECT_FALSE(WaitUntil([&] { return TimerPending(late) && late.wParam == timer; }, 3500ms))
        << "a tick arrived after unload";
}

// The label language export needs no player: every code is taken before any Tarquen_Init, and
// the library still unloads. Looked up, since the export is written elsewhere.
TEST(LibraryLoadChild, DISABLED_ChoosesTheLabelLanguageWithoutPlayer) {
    void* library = dlopen(std::getenv("TQ_LIBRARY"), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto setLanguage = reinterpret_cast<void(WINAPI*)(INT32)>(dlsym(library, "Tarquen_SetMsgBoxTextLang"));
    if (setLanguage == nullptr) GTEST_SKIP() << "Tarquen_SetMsgBoxTextLang is not exported yet";
    for (INT32 code : {0, 2, -7, 1, 0}) setLanguage(code);
    EXPECT_EQ(dlclose(library), 0);
}

TEST(LibraryLoad, LoadsDispatchesTicksAndUnloadsInAFreshProcess) {
    EXPECT_CHILD_PASSES("LibraryLoadChild.DISABLED_LoadDispatchUnload", 60s);
}

TEST(LibraryLoad, TakesTheLabelLanguageBeforeAnyPlayer) {
    const TChildResult child = RunTestInChild("LibraryLoadChild.DISABLED_ChoosesTheLabelLanguageWithoutPlayer", 30s);
    if (child.Output.find("[  SKIPPED ] 1 test") != std::string::npos) GTEST_SKIP() << child.Output;
    EXPECT_FALSE(child.TimedOut) << child.Output;
    EXPECT_EQ(child.ExitCode, 0) << child.Output;
    EXPECT_NE(child.Output.find("[  PASSED  ] 1 test"), std::string::npos) << child.Output;
}

}  // namespace
