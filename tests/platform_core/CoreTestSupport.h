// SPDX-License-Identifier: LGPL-2.1-or-later
// Helpers of the platform core tests.
#pragma once

#include "HrAssert.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <string>

// Checks the calling thread's last error, reporting the caller's line.
#define EXPECT_LAST_ERROR(code) EXPECT_EQ(GetLastError(), static_cast<DWORD>(code))

namespace coretest {

// A fresh directory under the test temp dir, removed by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline std::u16string U16(const char16_t* s) { return s; }

}  // namespace coretest
