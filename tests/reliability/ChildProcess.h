// SPDX-License-Identifier: LGPL-2.1-or-later
// A server the test starts for itself alone (a private X server or audio server), so that
// killing it disturbs no other test. Its output goes to a log file beside it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts argv[0] (looked up in PATH) with extra environment entries "NAME=value"; whether
    // it was started.
    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& log);
    // SIGKILL and reap; nothing when it is not running.
    void Kill();
    bool Running() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

// Waits until a unix socket at path accepts a connection, at most timeoutMs.
bool WaitForSocket(const std::string& path, int timeoutMs);
