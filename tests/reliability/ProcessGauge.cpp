// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ProcessGauge.h"

#include <dirent.h>

#include <fstream>

namespace {

// Entries of a directory, less those the scan itself holds open (one descriptor for /proc/self/fd).
int CountEntries(const char* path, int heldByScan) {
    DIR* dir = opendir(path);
    // An unreadable directory counts as -1, which a reader can tell from a count of 0.
    if (!dir) return -1;
    int n = 0;
    while (dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.') ++n;
    closedir(dir);
    return n - heldByScan;
}

}  // namespace

ProcessGauge ProcessGauge::Now() {
    ProcessGauge g;
    // Counted before the status file is opened below, so that file's descriptor is not in the
    // number.
    g.fds = CountEntries("/proc/self/fd", 1);
    g.threads = CountEntries("/proc/self/task", 0);
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> g.rssKb;
            break;
        }
        // Drops the rest of a line whose key did not match, so the next read starts at a key
        // again.
        status.ignore(1 << 20, '\n');
    }
    return g;
}

std::string ProcessGauge::Text() const {
    // Whole megabytes, rounded down: 2047 kB prints as 1 MB.
    return std::to_string(fds) + " fds, " + std::to_string(threads) + " threads, " + std::to_string(rssKb / 1024) +
           " MB resident";
}
