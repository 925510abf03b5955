// SPDX-License-Identifier: LGPL-2.1-or-later
#include "resources/ResourceRegistry.h"

namespace tq {

// Maps module handles to shared tables under one mutex. Lookups give out a shared_ptr copy, so a
// table in use outlives its replacement or removal on another thread.
ResourceRegistry& ResourceRegistry::Instance() {
    // Never destroyed: modules unregister from their own unload, possibly after static teardown.
    static ResourceRegistry* registry = new ResourceRegistry();
    return *registry;
}

void ResourceRegistry::Register(HMODULE module, std::shared_ptr<const ResourceTable> table) {
    std::shared_ptr<const ResourceTable> old;  // released outside the lock
    std::lock_guard<std::mutex> lock(mutex_);
    // For a new module, operator[] inserts an empty slot and old stays null.
    old = std::move(tables_[module]);
    tables_[module] = std::move(table);
}

void ResourceRegistry::Unregister(HMODULE module) {
    // Declared before the lock, hence destroyed after it is released.
    std::shared_ptr<const ResourceTable> old;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = tables_.find(module);
    if (it == tables_.end()) return;
    old = std::move(it->second);
    tables_.erase(it);
}

std::shared_ptr<const ResourceTable> ResourceRegistry::TableOf(HMODULE module) const {
    // Only lookups translate null; Register and Unregister use the handle as given.
    if (!module) module = GetModuleHandleA(nullptr);
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = tables_.find(module);
    return it == tables_.end() ? nullptr : it->second;
}

}  // namespace tq
