// SPDX-License-Identifier: LGPL-2.1-or-later
// Window calls without any X server, and after the server went away: each fails cleanly and the
// process goes on. Each case runs in a fresh child process, since the platform opens its display
// once per process.
#include "TemplateBytes.h"
#include "TestServer.h"
#include "XTestHelpers.h"

#include <windows.h>
#include <gtest/gtest.h>
#include <tq_loader.h>
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>

using namespace tqtest;

namespace {

std::atomic<bool> g_initialised{false};

INT_PTR CALLBACK NeverCalled(HWND, UINT, WPARAM, LPARAM) { std::abort(); }

// Every window call on window fails; exits 0 when they all did, 1 at the first that did not.
void ExpectEveryCallFails(HWND window) {
    RECT r{};
    char text[8] = "xxxxxxx";
    bool ok = !IsWindow(window) && !SetWindowTextA(window, "EMPTY...") && !SetWindowTextW(window, u"EMPTY...") &&
              GetWindowTextA(window, text, sizeof text) == 0 && !GetClientRect(window, &r) &&
              !SetWindowPos(window, HWND_TOP, 0, 0, 322, 265, SWP_NOMOVE) && GetSystemMetrics(SM_CXSCREEN) == 0 &&
              GetSystemMetrics(SM_CYSCREEN) == 0 &&
              DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(20082), nullptr, NeverCalled, 0) == -1 &&
              !EndDialog(window, 1);
    std::exit(ok ? 0 : 1);
}

class DisplayLoss : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(DisplayLoss, WithoutADisplayEveryCallFails) {
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            ExpectEveryCallFails(AsHwnd(0x200001));
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(DisplayLoss, AfterTheServerWentAwayEveryCallFails) {
    EXPECT_EXIT(
        {
            if (!TestServer()) std::exit(0);  // nothing we may take away
            Window root;
            {
                TestDisplay x;
                if (!x.get()) std::exit(2);
                root = DefaultRootWindow(x.get());
            }
            if (!IsWindow(AsHwnd(root))) std::exit(3);
            if (!SetWindowTextA(AsHwnd(root), "PLAYING...")) std::exit(4);
            TestServer()->Kill();
            ExpectEveryCallFails(AsHwnd(root));
        },
        ::testing::ExitedWithCode(0), "");
}

INT_PTR CALLBACK Shown(HWND, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) g_initialised = true;
    return 0;
}

TEST_F(DisplayLoss, AnOpenBoxEndsWithMinusOneWhenTheServerGoesAway) {
    EXPECT_EXIT(
        {
            if (!TestServer()) std::exit(0);
            std::vector<uint8_t> res = ResBytes({{5, 20082, TemplateBytes(AboutLikeDialog())}});
            HMODULE module = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x5a5c0000));
            TqRegisterModuleResources(module, res.data(), res.size());
            auto result = std::async(std::launch::async, [&] {
                return DialogBoxParamW(module, MAKEINTRESOURCEW(20082), nullptr, Shown, 0);
            });
            {
                TestDisplay x;
                if (!x.get() || FindWindowByTitle(x.get(), "About Tarquen", 5000) == None) std::exit(2);
            }
            TestServer()->Kill();
            if (result.wait_for(std::chrono::seconds(5)) != std::future_status::ready) std::exit(3);
            std::exit(result.get() == -1 && g_initialised ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
