// SPDX-License-Identifier: LGPL-2.1-or-later
// Ends the test process when one step takes past its bound: a hang of the library then fails
// the test with the step's name instead of running into the suite's time-out.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class Watchdog {
public:
    Watchdog();
    ~Watchdog();
    // Starts the bound of a step; the step ends with the next Arm or Disarm.
    void Arm(const std::string& step, std::chrono::milliseconds bound);
    void Disarm();

private:
    void Watch();
    std::mutex lock_;
    std::condition_variable changed_;
    // Guarded by lock_.
    std::string step_;
    std::chrono::steady_clock::time_point deadline_;
    bool armed_ = false;
    bool stopping_ = false;
    std::thread thread_;
};
