// SPDX-License-Identifier: LGPL-2.1-or-later
// CPU accounting of the benchmarks' processes and of the servers they draw on.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// utime + stime of process pid in seconds, from /proc; 0 once it is gone.
double ProcessCpu(pid_t pid);

// The X and audio servers' pids from a list "PID,PID" (empty entries skipped).
std::vector<pid_t> ParsePids(const std::string& list);

// The servers' CPU seconds together.
double ServersCpu(const std::vector<pid_t>& servers);
