#include "Ole32Procs.h"

#include "LibraryMain.h"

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

// The name in the process ANSI code page by the platform's converter, NUL-terminated.
std::string NameInCodePage(const std::u16string& name) {
    const int length = static_cast<int>(name.size());
    int n = WideCharToMultiByte(CP_ACP, 0, name.data(), length, nullptr, 0, nullptr, nullptr);
    std::string ansi(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) WideCharToMultiByte(CP_ACP, 0, name.data(), length, ansi.data(), n, nullptr, nullptr);
    return ansi;
}

}  // namespace

HMODULE GetModuleByName(const std::u16string& name) {
    if (IsWinNT) return GetModuleHandleW(name.c_str());
    return GetModuleHandleA(NameInCodePage(name).c_str());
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
