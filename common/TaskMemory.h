// SPDX-License-Identifier: LGPL-2.1-or-later
// Ownership of what the platform hands over in task memory: freed through the ole32 procedure
// that the library looked up at load, on every path out of the scope that received it.
#pragma once

#include <windows.h>
#include <Ole32Procs.h>

#include <memory>

struct TTaskMemFree {
    void operator()(void* p) const {
        if (p) pCoTaskMemFree(p);
    }
};

template <class T>
using TTaskMemPtr = std::unique_ptr<T, TTaskMemFree>;
