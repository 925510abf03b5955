// SPDX-License-Identifier: LGPL-2.1-or-later
#include "KeptObject.h"

#include <utility>

// Hands a single reference back and forth through one slot, swapped or filled under the lock.
gpointer KeptObject::Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(kept_, nullptr);
}

void KeptObject::Keep(gpointer object) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!kept_) {
            kept_ = object;
            return;
        }
    }
    // Outside the lock, as a last unref runs the object's teardown.
    g_object_unref(object);
}
