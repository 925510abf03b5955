// SPDX-License-Identifier: LGPL-2.1-or-later
#include "Ole32Lookup.h"

#include "text/AnsiText.h"

#include <LibraryModule.h>

HMODULE Ole32Module = nullptr;
TCoInitializeExProc pCoInitializeEx = nullptr;
TCoUninitializeProc pCoUninitialize = nullptr;
TOleInitializeProc pOleInitialize = nullptr;
TOleUninitializeProc pOleUninitialize = nullptr;
TIsEqualGUIDProc pIsEqualGUID = nullptr;
TCoTaskMemFreeProc pCoTaskMemFree = nullptr;
TCoTaskMemAllocProc pCoTaskMemAlloc = nullptr;

namespace {

// Overwrites the pointer in every case: GetProcAddress gives null for a name the module does not
// export, so a caller has to test the pointer first, as EnterApartment does with pCoInitializeEx.
// The cast checks nothing, so TProc must match the export's signature and calling convention.
template <typename TProc>
void LookUp(TProc& proc, const char* name) {
    // Through the neutral function type, which converts to and from any other without a warning.
    using TNeutralProc = void (*)();
    proc = reinterpret_cast<TProc>(reinterpret_cast<TNeutralProc>(GetProcAddress(Ole32Module, name)));
}

}  // namespace

// IsWinNT has to be set before this runs, which is why LoadSequence detects the platform ahead of
// LoadOle32Procs. Neither look-up adds a reference to the module, so the handle is not to be
// freed.
HMODULE GetModuleByName(const TqWideString& name) {
    if (IsWinNT) return GetModuleHandleW(name.c_str());
    return GetModuleHandleA(WideToCodePage(CP_ACP, name).c_str());
}

void LoadOle32Procs() {
    Ole32Module = GetModuleByName(TQ_WIDE("ole32.dll"));
    if (Ole32Module == nullptr) return;
    LookUp(pCoInitializeEx, "CoInitializeEx");
    LookUp(pCoUninitialize, "CoUninitialize");
    LookUp(pOleInitialize, "OleInitialize");
    LookUp(pOleUninitialize, "OleUninitialize");
    LookUp(pIsEqualGUID, "IsEqualGUID");
    LookUp(pCoTaskMemFree, "CoTaskMemFree");
    LookUp(pCoTaskMemAlloc, "CoTaskMemAlloc");
}
