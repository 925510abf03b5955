// SPDX-License-Identifier: LGPL-2.1-or-later
// Module and procedure look-up over the dynamic loader. A module handle is the base address of
// a loaded object (what dladdr reports as dli_fbase); the names of the system's own modules
// ("ole32.dll", "kernel32.dll", ...) name the platform library, which provides what they would.
#include "kernel/Guarded.h"
#include "kernel/Utf8Codec.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/auxv.h>

#include <cctype>
#include <string>

namespace {

constexpr DWORD kErrorModNotFound = 126;
constexpr DWORD kErrorProcNotFound = 127;

HMODULE BaseOf(const void* address) {
    Dl_info info{};
    if (!address || dladdr(address, &info) == 0) return nullptr;
    return static_cast<HMODULE>(info.dli_fbase);
}

HMODULE PlatformModule() {
    static const HMODULE self = BaseOf(reinterpret_cast<const void*>(&GetModuleHandleA));
    return self;
}

// The program headers lie inside the main program's own mapping.
HMODULE MainProgram() {
    static const HMODULE main = BaseOf(reinterpret_cast<const void*>(getauxval(AT_PHDR)));
    return main;
}

bool IsPlatformModuleName(std::string name) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dll") == 0) name.resize(name.size() - 4);
    for (const char* own : {"ole32", "kernel32", "user32", "mfplat", "mf", "oleaut32", "evr"})
        if (name == own) return true;
    return false;
}

// A module already loaded under `name` (as dlopen resolves names); no reference is kept.
HMODULE LoadedModule(const std::string& name) {
    void* handle = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!handle) return nullptr;
    HMODULE base = nullptr;
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map) base = BaseOf(map->l_ld);
    dlclose(handle);
    return base;
}

HMODULE ModuleByName(const char* name) {
    if (!name) return MainProgram();
    if (IsPlatformModuleName(name)) return PlatformModule();
    HMODULE module = LoadedModule(name);
    if (!module) SetLastError(kErrorModNotFound);
    return module;
}

// A loader handle of the object whose base is `module`; the caller closes it.
void* LoaderHandleOf(HMODULE module) {
    Dl_info info{};
    if (!module || dladdr(module, &info) == 0 || info.dli_fbase != module) return nullptr;
    if (module == MainProgram()) return dlopen(nullptr, RTLD_LAZY);
    return dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
}

}  // namespace

// The handle of a module already loaded in the process: null → the main program; the system's
// module names ("ole32.dll", "kernel32.dll", "user32.dll", "mfplat.dll", "mf.dll",
// "oleaut32.dll", "evr.dll", any case, ".dll" optional) → the platform library; any other name
// as the dynamic loader resolves it ("libfoo.so.1"). Null with ERROR_MOD_NOT_FOUND (126) when
// not loaded. Nothing is loaded and no reference is taken. Any thread.
TQ_PLATFORM_API HMODULE WINAPI GetModuleHandleA(LPCSTR name) {
    return tq::CallGuarded<HMODULE>(nullptr, [&] { return ModuleByName(name); });
}

// GetModuleHandleA for a UTF-16 name. Any thread.
TQ_PLATFORM_API HMODULE WINAPI GetModuleHandleW(LPCWSTR name) {
    return tq::CallGuarded<HMODULE>(nullptr, [&] {
        if (!name) return ModuleByName(nullptr);
        size_t length = 0;
        while (name[length]) ++length;
        return ModuleByName(tq::Utf8Codec::Encode(name, length).c_str());
    });
}

// The address of the procedure `procName` that `module` itself exports (not one of the objects
// it depends on). Null with ERROR_PROC_NOT_FOUND (127) for an unknown name or an ordinal, with
// ERROR_MOD_NOT_FOUND for a handle that is no module. Any thread.
TQ_PLATFORM_API FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName) {
    void* handle = LoaderHandleOf(module);
    if (!handle) {
        SetLastError(kErrorModNotFound);
        return nullptr;
    }
    void* address = IS_INTRESOURCE(procName) ? nullptr : dlsym(handle, procName);
    dlclose(handle);
    if (!address || BaseOf(address) != module) {
        SetLastError(kErrorProcNotFound);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(address);
}
