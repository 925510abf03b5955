// SPDX-License-Identifier: LGPL-2.1-or-later
#include "LibraryMain.h"

#include "ExportFrame.h"
#include "Ole32Lookup.h"
#include "mediainfo/DecimalSeparator.h"
#include "mediainfo/MessageTexts.h"

#include <LibraryModule.h>
#include <LoaderEntry.h>

bool IsWinNT = false;
UINT_PTR TrimTimerId = 0;
volatile bool TrimBusy = false;

namespace {

HINSTANCE Instance = nullptr;
DWORD LoadingThreadId = 0;
bool ApartmentEntered = false;  // the loading thread called CoInitializeEx

constexpr UINT kTrimIntervalMs = 3000;
constexpr DWORD kCoInitFlags = COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE;
constexpr INT32 kEnglish = 1;

// Clears TrimBusy on every way out of a trim, an unwinding failure included.
struct TrimGuard {
    TrimGuard() { TrimBusy = true; }
    ~TrimGuard() { TrimBusy = false; }
};

void StartPlatformFlagAndTimer() {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    IsWinNT = GetVersionExW(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT;
    TrimTimerId = SetTimer(nullptr, 0, kTrimIntervalMs, TrimTimerProc);
}

void EnterApartment() {
    if (pCoInitializeEx == nullptr) return;
    pCoInitializeEx(nullptr, kCoInitFlags);  // result not looked at
    ApartmentEntered = true;
}

void EnterComAndLoadLabels() {
    if (!kEntryUnderLoaderLock) EnterApartment();
    LoadMessageTexts(kEnglish);
}

void LoadSequence(HINSTANCE instance) {
    Instance = instance;
    LoadingThreadId = GetCurrentThreadId();
    StartPlatformFlagAndTimer();
    LoadOle32Procs();
    EnterComAndLoadLabels();
    // The report's decimal separator is the loading thread's, whatever locale the host picks later.
    TakeDecimalSeparator();
}

void UnloadSequence(bool processEnds) {
    if (!processEnds) {
        if (ApartmentEntered && pCoUninitialize != nullptr) pCoUninitialize();
        ApartmentEntered = false;
        // Only a player left behind holds a start of the framework; a freed one gave its start
        // back, and another shutdown would take the host's own start.
        if (MfPlayer) MfPlayer->ReleaseFrameworkStart();
    }
    ReleaseMessageTexts();
    KillTimer(nullptr, TrimTimerId);
}

}  // namespace

void CALLBACK TrimTimerProc(HWND, UINT, UINT_PTR, DWORD) {
    if (TrimBusy) return;
    try {
        TrimGuard busy;
        if (IsWinNT) SetProcessWorkingSetSize(GetCurrentProcess(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));
    } catch (...) {
        // A timer procedure is called by the dispatcher: nothing may unwind into it.
    }
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    // The loader's notifications must not unwind; a failure of a step leaves the rest undone.
    try {
        if (reason == DLL_PROCESS_ATTACH)
            LoadSequence(instance);
        else if (reason == DLL_PROCESS_DETACH)
            UnloadSequence(kEntryUnderLoaderLock && reserved != nullptr);
    } catch (...) {
    }
    return TRUE;
}

void CompleteLoadOnLoadingThread() {
    if (kEntryUnderLoaderLock && !ApartmentEntered && GetCurrentThreadId() == LoadingThreadId) EnterApartment();
}

HINSTANCE LibraryInstance() { return Instance; }
