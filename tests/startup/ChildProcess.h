// Test helper: runs one test of this executable in a fresh child process, so that what a test
// does to the process (loading the library, its timer, its COM apartment) starts from nothing.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

struct TChildResult {
    bool TimedOut = false;
    int ExitCode = -1;  // -1 when the child did not exit normally
    std::string Output;
};

// The test name is the full name of a DISABLED_ test, which the parent run never runs itself.
inline TChildResult RunTestInChild(const std::string& testName, std::chrono::seconds timeout) {
    TChildResult result;
    int out[2];
    if (pipe(out) != 0) return result;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(out[1], STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        const std::string filter = "--gtest_filter=" + testName;
        execl("/proc/self/exe", "child", filter.c_str(), "--gtest_also_run_disabled_tests", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.TimedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        const ssize_t n = read(out[0], buffer, sizeof(buffer));
        if (n <= 0) break;  // the child closed its output: it has ended
        result.Output.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) result.ExitCode = WEXITSTATUS(status);
    return result;
}

// The child ran the named test and it passed.
#define EXPECT_CHILD_PASSES(testName, timeout)                                                     \
    do {                                                                                            \
        const TChildResult child_ = RunTestInChild(testName, timeout);                              \
        EXPECT_FALSE(child_.TimedOut) << child_.Output;                                             \
        EXPECT_EQ(child_.ExitCode, 0) << child_.Output;                                             \
        EXPECT_NE(child_.Output.find("[  PASSED  ] 1 test"), std::string::npos) << child_.Output;   \
    } while (0)
