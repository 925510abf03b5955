// Helpers of the platform core tests.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include "HrAssert.h"

#include <string>
#include <vector>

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

// Runs this test binary again with `filter` and the environment changes `env` ("NAME=value",
// or "NAME=" to unset), and returns its standard output. Fails the test on a bad exit.
std::string RunSelf(const std::string& filter, const std::vector<std::string>& env);

inline std::u16string U16(const char16_t* s) { return s; }

}  // namespace coretest
