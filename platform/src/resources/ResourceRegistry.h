// SPDX-License-Identifier: LGPL-2.1-or-later
// The resource tables of the modules that registered theirs, by module handle.
#pragma once

#include "resources/ResourceTable.h"

#include <windows.h>

#include <map>
#include <memory>
#include <mutex>

namespace tq {

class ResourceRegistry {
public:
    static ResourceRegistry& Instance();

    // Replaces the module's table. Throws std::bad_alloc.
    void Register(HMODULE module, std::shared_ptr<const ResourceTable> table);
    void Unregister(HMODULE module);
    // The module's table (null module: the main program's); null when it registered none.
    std::shared_ptr<const ResourceTable> TableOf(HMODULE module) const;

private:
    ResourceRegistry() = default;

    // Guarded by mutex_.
    mutable std::mutex mutex_;
    std::map<HMODULE, std::shared_ptr<const ResourceTable>> tables_;
};

}  // namespace tq
