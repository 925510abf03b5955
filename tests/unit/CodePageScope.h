// Test helper: runs a block under a chosen process code page and restores the previous one.
#pragma once

#include <tq_testing.h>
#include <windows.h>

class TCodePageScope {
public:
    explicit TCodePageScope(UINT codePage) : FPrevious(GetACP()) { TqTestSetCodePage(codePage); }
    ~TCodePageScope() { TqTestSetCodePage(FPrevious); }
    TCodePageScope(const TCodePageScope&) = delete;
    TCodePageScope& operator=(const TCodePageScope&) = delete;

private:
    UINT FPrevious;
};
