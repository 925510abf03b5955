// SPDX-License-Identifier: LGPL-2.1-or-later
#include "kernel/HandleTable.h"

namespace tq {

HandleTable& HandleTable::Instance() {
    // Never destroyed: handles may be closed from static destructors of other modules.
    static HandleTable* table = new HandleTable();
    return *table;
}

HANDLE HandleTable::Add(std::shared_ptr<KernelObject> object) {
    std::lock_guard<std::mutex> lock(mutex_);
    const uintptr_t value = next_;
    objects_.emplace(value, std::move(object));
    next_ += 4;  // aligned like the handles of the platform the system was written for
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> HandleTable::FindAny(HANDLE handle) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = objects_.find(reinterpret_cast<uintptr_t>(handle));
    return it == objects_.end() ? nullptr : it->second;
}

std::shared_ptr<KernelObject> HandleTable::Find(HANDLE handle, KernelObject::Kind kind) const {
    std::shared_ptr<KernelObject> object = FindAny(handle);
    return object && object->kind() == kind ? object : nullptr;
}

bool HandleTable::Remove(HANDLE handle) {
    std::shared_ptr<KernelObject> object;  // released outside the lock
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = objects_.find(reinterpret_cast<uintptr_t>(handle));
    if (it == objects_.end()) return false;
    object = std::move(it->second);
    objects_.erase(it);
    return true;
}

}  // namespace tq
