// SPDX-License-Identifier: LGPL-2.1-or-later
// Entry points of the platform run their bodies through CallGuarded so that no C++ exception
// (std::bad_alloc from a container, a failure of ours) ever reaches the caller of the C API.
#pragma once

#include <windows.h>

#include <new>
#include <utility>

namespace tq {

// Runs `body`; when it throws, sets the thread's last error and returns `failure` instead.
template <class Result, class Body>
Result CallGuarded(Result failure, Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    } catch (...) {
        SetLastError(ERROR_INVALID_PARAMETER);
    }
    return failure;
}

}  // namespace tq
