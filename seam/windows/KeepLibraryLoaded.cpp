// SPDX-License-Identifier: LGPL-2.1-or-later
// Windows: the DLL is pinned, which keeps it mapped until the process ends whatever FreeLibrary
// calls follow.
#include <LoaderEntry.h>

void KeepLibraryLoaded() {
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(&KeepLibraryLoaded), &self);
}
