// SPDX-License-Identifier: LGPL-2.1-or-later
// Module and procedure look-up, the platform version and working-set trimming.
#include "CoreTestSupport.h"

#include <dlfcn.h>

namespace {

// Checks that Windows module names resolve to the one library that implements the platform calls,
// and that its procedures can be looked up by name. The expected module handles come from dladdr,
// which gives the load address of whatever contains a known function, so they do not depend on the
// look-up being tested. Further cases cover the reported system version and the request to trim
// the working set.
HMODULE PlatformBase() {
    Dl_info info{};
    EXPECT_NE(dladdr(reinterpret_cast<const void*>(&CoInitializeEx), &info), 0);
    return static_cast<HMODULE>(info.dli_fbase);
}

TEST(Modules, SystemModuleNamesNameThePlatform) {
    const HMODULE platform = PlatformBase();
    ASSERT_NE(platform, nullptr);
    // Neither case nor a missing extension matters: "OLE32.DLL" and "Ole32" give the same handle.
    for (const char* name :
         {"ole32.dll", "OLE32.DLL", "Ole32", "kernel32.dll", "user32.dll", "mfplat.dll", "mf.dll", "oleaut32.dll"}) {
        EXPECT_EQ(GetModuleHandleA(name), platform) << name;
    }
    EXPECT_EQ(GetModuleHandleW(u"ole32.dll"), platform);
    EXPECT_EQ(GetModuleHandleW(u"MFPlat.DLL"), platform);
}

TEST(Modules, OtherNamesAndTheMainProgram) {
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<const void*>(&PlatformBase), &info), 0);  // a function of this program
    EXPECT_EQ(GetModuleHandleA(nullptr), static_cast<HMODULE>(info.dli_fbase));
    EXPECT_EQ(GetModuleHandleW(nullptr), static_cast<HMODULE>(info.dli_fbase));

    Dl_info libc{};
    // The address of dladdr itself leads to the C library, so a host library can be found under
    // its own name too.
    ASSERT_NE(dladdr(reinterpret_cast<const void*>(&dladdr), &libc), 0);
    EXPECT_EQ(GetModuleHandleA("libc.so.6"), static_cast<HMODULE>(libc.dli_fbase));

    SetLastError(0);
    EXPECT_EQ(GetModuleHandleA("no-such-module.dll"), nullptr);
    EXPECT_LAST_ERROR(126);
    // One character away from a known name, so a loose match would be noticed.
    EXPECT_EQ(GetModuleHandleW(u"ole33.dll"), nullptr);
}

TEST(Modules, TheSevenProceduresAreFoundByName) {
    HMODULE ole32 = GetModuleHandleW(u"ole32.dll");
    ASSERT_NE(ole32, nullptr);
    const struct {
        const char* name;
        FARPROC expected;
    } cases[] = {
        {"CoInitializeEx", reinterpret_cast<FARPROC>(&CoInitializeEx)},
        {"CoUninitialize", reinterpret_cast<FARPROC>(&CoUninitialize)},
        {"OleInitialize", reinterpret_cast<FARPROC>(&OleInitialize)},
        {"OleUninitialize", reinterpret_cast<FARPROC>(&OleUninitialize)},
        {"IsEqualGUID", reinterpret_cast<FARPROC>(&IsEqualGUID)},
        {"CoTaskMemFree", reinterpret_cast<FARPROC>(&CoTaskMemFree)},
        {"CoTaskMemAlloc", reinterpret_cast<FARPROC>(&CoTaskMemAlloc)},
    };
    // The expected values are the addresses this program calls directly, so a match shows that
    // both ways reach the same function.
    for (const auto& c : cases) EXPECT_EQ(GetProcAddress(ole32, c.name), c.expected) << c.name;

    // Found procedures work through their pointers.
    auto isEqual = reinterpret_cast<BOOL (*)(REFGUID, REFGUID)>(GetProcAddress(ole32, "IsEqualGUID"));
    ASSERT_NE(isEqual, nullptr);
    EXPECT_TRUE(isEqual(IID_IUnknown, IID_IUnknown));
    EXPECT_FALSE(isEqual(IID_IUnknown, GUID_NULL));
}

TEST(Modules, UnknownProceduresAreNotFound) {
    HMODULE ole32 = GetModuleHandleA("ole32.dll");
    // Procedure names, unlike module names, must match in case. The last entry is an ordinal
    // packed into a pointer and must not be read as text, which is also why the loop prints no
    // name on failure.
    const char* missing[] = {"CoInitialize2", "coinitializeex", "malloc" /* of a module it depends on */, "",
                             MAKEINTRESOURCEA(1)};
    for (const char* name : missing) {
        SetLastError(0);
        EXPECT_EQ(GetProcAddress(ole32, name), nullptr);
        EXPECT_LAST_ERROR(127);
    }
    int local = 0;
    // The address of a local variable is a non-null handle that belongs to no module.
    EXPECT_EQ(GetProcAddress(reinterpret_cast<HMODULE>(&local), "CoInitializeEx"), nullptr);
    EXPECT_EQ(GetProcAddress(nullptr, "CoInitializeEx"), nullptr);
    EXPECT_EQ(GetProcAddress(GetModuleHandleA("libc.so.6"), "CoInitializeEx"), nullptr);
    // The same name was refused for ole32 above, so the answer depends on the module asked.
    EXPECT_NE(GetProcAddress(GetModuleHandleA("libc.so.6"), "malloc"), nullptr);
}

TEST(System, VersionIsTheRunningKernelOnTheNtPlatform) {
    OSVERSIONINFOW info{};
    // The caller states the structure size before the call. The 8 used further down is too small
    // for the structure, so that call must fail.
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExW(&info));
    EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_GT(info.dwMajorVersion, 2u);
    OSVERSIONINFOW small{};
    small.dwOSVersionInfoSize = 8;
    EXPECT_FALSE(GetVersionExW(&small));
    EXPECT_FALSE(GetVersionExW(nullptr));
}

TEST(System, TrimmingTheWorkingSet) {
    // Passing -1 for both sizes is the Win32 way to ask for the working set to be trimmed.
    EXPECT_TRUE(SetProcessWorkingSetSize(GetCurrentProcess(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1)));
    EXPECT_FALSE(
        SetProcessWorkingSetSize(reinterpret_cast<HANDLE>(0x1234), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1)));
    EXPECT_TRUE(CloseHandle(GetCurrentProcess()));  // the pseudo handle needs no closing
}

}  // namespace
