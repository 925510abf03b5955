// SPDX-License-Identifier: LGPL-2.1-or-later
// Task memory (the malloc family, so any module may free what another allocated) and GUID
// comparison.
#include <windows.h>

#include <cstdlib>

// Allocates `cb` bytes (a zero-size block is a valid, distinct pointer). Null when memory is
// exhausted. Any thread; the receiver frees with CoTaskMemFree.
TQ_PLATFORM_API LPVOID WINAPI CoTaskMemAlloc(SIZE_T cb) { return std::malloc(cb ? cb : 1); }

// Resizes a task memory block: null `pv` allocates, `cb` 0 frees and gives null. Null (the old
// block untouched) when memory is exhausted. Any thread.
TQ_PLATFORM_API LPVOID WINAPI CoTaskMemRealloc(LPVOID pv, SIZE_T cb) {
    if (!pv) return CoTaskMemAlloc(cb);
    if (cb == 0) {
        std::free(pv);
        return nullptr;
    }
    return std::realloc(pv, cb);
}

// Frees a task memory block; null is allowed. Any thread.
TQ_PLATFORM_API void WINAPI CoTaskMemFree(LPVOID pv) { std::free(pv); }

// TRUE when the two GUIDs are the same. Any thread.
TQ_PLATFORM_API BOOL WINAPI IsEqualGUID(REFGUID a, REFGUID b) { return a == b ? TRUE : FALSE; }
