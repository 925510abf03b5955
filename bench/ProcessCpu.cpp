// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ProcessCpu.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

double ProcessCpu(pid_t pid) {
    // A process that has ended has no such file, and the read below then gives 0.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return 0;
    // The fields after the command name, which may hold spaces, start after its last ')'.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // Counting starts at 3, the state, since pid and name are cut off. Fields 14 and 15 are in
    // clock ticks: 250 ticks at 100 a second make 2.5 s.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::vector<pid_t> ParsePids(const std::string& list) {
    std::vector<pid_t> pids;
    std::istringstream in(list);
    for (std::string pid; std::getline(in, pid, ',');)
        if (!pid.empty()) pids.push_back(static_cast<pid_t>(std::stol(pid)));
    return pids;
}

// A server that ends between two calls drops out of the sum, so a difference of two sums can be
// negative.
double ServersCpu(const std::vector<pid_t>& servers) {
    double sum = 0;
    for (pid_t server : servers) sum += ProcessCpu(server);
    return sum;
}
