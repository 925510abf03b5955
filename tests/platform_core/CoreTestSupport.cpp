// SPDX-License-Identifier: LGPL-2.1-or-later
#include "CoreTestSupport.h"

#include <cstdlib>
#include <filesystem>

namespace coretest {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tq_core_XXXXXX").string();
    // mkdtemp fills in the X's in place, so it needs a writable string. A failure leaves the path
    // empty, and the destructor then removes nothing.
    path_ = mkdtemp(&pattern[0]) ? pattern : std::string();
    EXPECT_FALSE(path_.empty());
}

TempDir::~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

}  // namespace coretest
