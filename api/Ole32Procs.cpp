/*
 * Finds ole32.dll among the modules the process has already loaded and fills a set of global
 * procedure pointers from its exports. LoadOle32Procs gets the handle through GetModuleByName,
 * which picks the wide or the ANSI look-up by IsWinNT, so that flag must be set first. The
 * look-ups then share that handle, and a missing export leaves a null pointer that callers have to
 * test.
 */
#include "Ole32Procs.h"

#include "LibraryMain.h"
#include "text/AnsiText.h"

HMODULE Ole32Module = nullptr;
TCoInitializeExProc pCoInitializeEx = nullptr;
TCoUninitializeProc pCoUninitialize = nullptr;
TOleInitializeProc pOleInitialize = nullptr;
TOleUninitializeProc pOleUninitialize = nullptr;
TIsEqualGUIDProc pIsEqualGUID = nullptr;
TCoTaskMemFreeProc pCoTaskMemFree = nullptr;
TCoTaskMemAllocProc pCoTaskMemAlloc = nullptr;

namespace {

template <typename TProc>
void LookUp(TProc& proc, const char* name) {
    proc = reinterpret_cast<TProc>(GetProcAddress(Ole32Module, name));
}

}  // namespace

HMODULE GetModuleByName(const std::u16string& name) {
    if (IsWinNT) return GetModuleHandleW(name.c_str());
    return GetModuleHandleA(WideToCodePage(CP_ACP, name).c_str());
}

void LoadOle32Procs() {
    Ole32Module = GetModuleByName(u"ole32.dll");
    if (Ole32Module == nullptr) return;
    LookUp(pCoInitializeEx, "CoInitializeEx");
    LookUp(pCoUninitialize, "CoUninitialize");
    LookUp(pOleInitialize, "OleInitialize");
    LookUp(pOleUninitialize, "OleUninitialize");
    LookUp(pIsEqualGUID, "IsEqualGUID");
    LookUp(pCoTaskMemFree, "CoTaskMemFree");
    LookUp(pCoTaskMemAlloc, "CoTaskMemAlloc");
}
