// SPDX-License-Identifier: LGPL-2.1-or-later
// Test helper: runs a block under a chosen process code page, then returns to the locale's.
#pragma once

#include <windows.h>
#include <tq_testing.h>

class TCodePageScope {
public:
    explicit TCodePageScope(UINT codePage) { TqTestSetCodePage(codePage); }
    ~TCodePageScope() { TqTestSetCodePage(0); }
    TCodePageScope(const TCodePageScope&) = delete;
    TCodePageScope& operator=(const TCodePageScope&) = delete;
};
