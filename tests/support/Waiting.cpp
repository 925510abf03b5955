// SPDX-License-Identifier: LGPL-2.1-or-later
#include "Waiting.h"

#include <cstdlib>
#include <thread>

namespace tqtest {

// Builds fixture paths, treating an empty TQ_FIXTURES like an unset one, and polls conditions
// against a steady clock.
std::string FixtureFile(const std::string& name) {
    const char* dir = std::getenv("TQ_FIXTURES");
    return std::string(dir && *dir ? dir : "/tmp/tqfx") + "/" + name;
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the clock, so it runs at least once even with a zero timeout.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace tqtest
