// SPDX-License-Identifier: LGPL-2.1-or-later
// What the test process holds, read from /proc/self: open file descriptors, threads, resident
// memory. Used to see that repeated work gives back what it takes.
#pragma once

#include <cstdint>
#include <string>

struct ProcessGauge {
    int fds = 0;
    int threads = 0;
    int64_t rssKb = 0;

    static ProcessGauge Now();
    std::string Text() const;
};
