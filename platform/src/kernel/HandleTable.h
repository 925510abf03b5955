// SPDX-License-Identifier: LGPL-2.1-or-later
// The process's table of kernel handles. Handle values are never reused, so a closed handle
// stays invalid for good and a call with it fails with ERROR_INVALID_HANDLE instead of reaching
// another object.
#pragma once

#include "kernel/KernelObject.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace tq {

class HandleTable {
public:
    static HandleTable& Instance();

    // A new handle for `object`. Throws std::bad_alloc.
    HANDLE Add(std::shared_ptr<KernelObject> object);
    // The object of `handle` when it is open and of `kind`; null otherwise.
    std::shared_ptr<KernelObject> Find(HANDLE handle, KernelObject::Kind kind) const;
    // The object of any kind; null when the handle is not open.
    std::shared_ptr<KernelObject> FindAny(HANDLE handle) const;
    // Takes the handle out of the table; the object goes when its last user lets go.
    // False when the handle was not open.
    bool Remove(HANDLE handle);

private:
    HandleTable() = default;

    // Guarded by mutex_.
    mutable std::mutex mutex_;
    std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects_;
    uintptr_t next_ = 0x1000;
};

// The object of `handle` as T when it is open and of T's kind; null otherwise.
template <class T>
std::shared_ptr<T> FindHandle(HANDLE handle) {
    return std::static_pointer_cast<T>(HandleTable::Instance().Find(handle, T::kKind));
}

}  // namespace tq
