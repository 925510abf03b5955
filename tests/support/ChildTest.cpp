// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ChildTest.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts this same executable again with a filter for one test, collects its output through a pipe
// until end of file or the deadline, then reaps it and reports the exit code. The environment is
// prepared first, because the spawn call takes only pointers into it.
extern char** environ;

namespace {

// This process's environment with the changes applied; built before the child exists, since a
// child of a threaded process may not allocate.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& changes) {
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
        const std::string var = *e;
        bool changed = false;
        for (const std::string& change : changes) {
            // The compared prefix includes the equals sign, so a change to LANG= leaves
            // LANGUAGE=en alone.
            const size_t nameEnd = change.find('=') + 1;
            if (var.compare(0, nameEnd, change, 0, nameEnd) == 0) changed = true;
        }
        if (!changed) vars.push_back(var);
    }
    for (const std::string& change : changes) {
        // An entry ending in the equals sign only removes: the loop above has already dropped the
        // inherited value.
        if (change.back() != '=') vars.push_back(change);
    }
    return vars;
}

}  // namespace

TChildResult RunTestInChild(const std::string& testName, std::chrono::seconds timeout,
                            const std::vector<std::string>& env) {
    TChildResult result;
    std::vector<std::string> vars = ChildEnvironment(env);
    std::vector<char*> envp;
    // envp points into the strings of vars, so vars must stay unchanged until the spawn returns.
    for (std::string& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe", name = "child", filter = "--gtest_filter=" + testName,
                disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {name.data(), filter.data(), disabled.data(), nullptr};

    int out[2];
    if (pipe(out) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write end, or read would never report end of file after the
    // child exits.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        result.Output = "the child could not be started";
        return result;
    }

    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char buffer[4096];
    for (;;) {
        // Recomputed each round, so a child that keeps printing cannot extend its time. Less than
        // a whole millisecond rounds to 0 and counts as timed out.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.TimedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        // A poll that expires or is interrupted returns to the deadline check above.
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        const ssize_t n = read(out[0], buffer, sizeof(buffer));
        if (n <= 0) break;  // the child closed its output: it has ended
        result.Output.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    int status = 0;
    // A killed child is reaped too; it did not exit normally, so ExitCode stays -1.
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) result.ExitCode = WEXITSTATUS(status);
    return result;
}
