// SPDX-License-Identifier: LGPL-2.1-or-later
// What every suite's host needs alike: the folder of the generated fixtures, and a poll for a
// condition that no event announces.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace tqtest {

// Path of a generated fixture: in TQ_FIXTURES (set for every test), or /tmp/tqfx when run by hand.
std::string FixtureFile(const std::string& name);

// Polls condition every 10 ms until it holds (true) or timeout has passed (false).
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

}  // namespace tqtest
