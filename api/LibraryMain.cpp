#include "LibraryMain.h"

#include "Ole32Procs.h"
#include "mediainfo/DecimalSeparator.h"
#include "mediainfo/MessageTexts.h"

#include <mfapi.h>

#include <dlfcn.h>

bool IsWinNT = false;
UINT_PTR TrimTimerId = 0;
volatile bool TrimBusy = false;

namespace {

HINSTANCE Instance = nullptr;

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

void EnterComAndLoadLabels() {
    if (pCoInitializeEx != nullptr) pCoInitializeEx(nullptr, kCoInitFlags);  // result not looked at
    LoadMessageTexts(kEnglish);
}

void LoadSequence(HINSTANCE instance) {
    Instance = instance;
    StartPlatformFlagAndTimer();
    LoadOle32Procs();
    EnterComAndLoadLabels();
    // The report's decimal separator is the loading thread's, whatever locale the host picks later.
    TakeDecimalSeparator();
}

void UnloadSequence() {
    if (pCoUninitialize != nullptr) pCoUninitialize();
    MFShutdown();  // fails quietly when the framework is not started; not looked at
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

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    // The loader's notifications must not unwind; a failure of a step leaves the rest undone.
    try {
        if (reason == DLL_PROCESS_ATTACH) LoadSequence(instance);
        else if (reason == DLL_PROCESS_DETACH) UnloadSequence();
    } catch (...) {
    }
    return TRUE;
}

HINSTANCE LibraryInstance() { return Instance; }

void KeepLibraryLoaded() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&KeepLibraryLoaded), &info) == 0 || info.dli_fname == nullptr) return;
    // Reopening the loaded object with RTLD_NODELETE marks it; the handle is not needed after that.
    if (void* self = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(self);
}
