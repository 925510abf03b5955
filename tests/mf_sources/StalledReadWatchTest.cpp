// SPDX-License-Identifier: LGPL-2.1-or-later
// The watch that refuses a local file read to its end and then quiet: quiet on an idle machine
// is the file's, quiet while the process waits for a processor is the machine's.
#include "MfTestSupport.h"

#include <tq_testing.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace {

class StalledReadWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/tq-stalled-read-XXXXXX";
        const int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        path_ = name;
        std::ofstream(path_, std::ios::binary) << std::string(64 * 1024, 'x');
    }
    void TearDown() override { unlink(path_.c_str()); }

    std::string path_;
};

TEST_F(StalledReadWatchTest, RefusesAFileReadAndThenQuiet) {
    EXPECT_TRUE(TqTestStalledReadRefused(path_.c_str(), FALSE, 5000));
}

// A discovery that waits for a processor makes no progress either; its file is not the cause.
TEST_F(StalledReadWatchTest, AStarvedMachineDelaysNoRefusalIntoOne) {
    EXPECT_FALSE(TqTestStalledReadRefused(path_.c_str(), TRUE, 1500));
}

}  // namespace
