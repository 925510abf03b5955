// SPDX-License-Identifier: LGPL-2.1-or-later
// Registration of a module's resources and access to them.
#include "kernel/Guarded.h"
#include "resources/ResourceRegistry.h"

#include <tq_loader.h>

#include <memory>

namespace {

constexpr DWORD kErrorResourceDataNotFound = 1812;

// The entry `res` when it belongs to the module's current table.
const tq::ResourceEntry* EntryOf(HMODULE module, HRSRC res) {
    auto table = tq::ResourceRegistry::Instance().TableOf(module);
    const auto* entry = reinterpret_cast<const tq::ResourceEntry*>(res);
    return table && entry && table->Owns(entry) ? entry : nullptr;
}

}  // namespace

// Registers the module's compiled resource file (replacing an earlier one). The data must stay
// valid until TqUnregisterModuleResources; entries after a malformed one are ignored. Any thread.
TQ_PLATFORM_API void WINAPI TqRegisterModuleResources(HMODULE module, const void* data, SIZE_T size) {
    tq::CallGuarded<int>(0, [&] {
        tq::ResourceRegistry::Instance().Register(module, std::make_shared<const tq::ResourceTable>(data, size));
        return 0;
    });
}

// Forgets the module's resources; their handles stop working. Any thread.
TQ_PLATFORM_API void WINAPI TqUnregisterModuleResources(HMODULE module) {
    tq::ResourceRegistry::Instance().Unregister(module);
}

// Finds the resource (type, name) of a module (null: the main program). Both are
// MAKEINTRESOURCEW ordinals, "#n" or names (ASCII case ignored); the neutral language wins.
// Null with ERROR_RESOURCE_DATA_NOT_FOUND (the module has no resources),
// ERROR_RESOURCE_TYPE_NOT_FOUND or ERROR_RESOURCE_NAME_NOT_FOUND. Any thread; the handle is
// valid while the module's resources are registered.
TQ_PLATFORM_API HRSRC WINAPI FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
    if (!name || !type) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return tq::CallGuarded<HRSRC>(nullptr, [&]() -> HRSRC {
        auto table = tq::ResourceRegistry::Instance().TableOf(module);
        if (!table) {
            SetLastError(kErrorResourceDataNotFound);
            return nullptr;
        }
        bool typeKnown = false;
        const tq::ResourceEntry* entry =
            table->Find(tq::ResourceId::FromApi(type), tq::ResourceId::FromApi(name), &typeKnown);
        if (!entry) SetLastError(typeKnown ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
        return reinterpret_cast<HRSRC>(const_cast<tq::ResourceEntry*>(entry));
    });
}

// The data handle of a found resource; null with ERROR_INVALID_HANDLE for a handle that is not
// one of the module's. Nothing is loaded or copied. Any thread.
TQ_PLATFORM_API HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC res) {
    const tq::ResourceEntry* entry = EntryOf(module, res);
    if (!entry) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return const_cast<BYTE*>(entry->data);
}

// The first byte of a loaded resource: read-only memory of the module. Any thread.
TQ_PLATFORM_API LPVOID WINAPI LockResource(HGLOBAL data) { return data; }

// The byte size of a found resource; 0 with ERROR_INVALID_HANDLE for a handle that is not one
// of the module's. Any thread.
TQ_PLATFORM_API DWORD WINAPI SizeofResource(HMODULE module, HRSRC res) {
    const tq::ResourceEntry* entry = EntryOf(module, res);
    if (!entry) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return entry->size;
}
