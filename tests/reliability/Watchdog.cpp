// SPDX-License-Identifier: LGPL-2.1-or-later
#include "Watchdog.h"

#include <cstdio>
#include <cstdlib>

Watchdog::Watchdog() : thread_([this] { Watch(); }) {}

// The lock is released before the join, since Watch needs it to wake and see stopping_.
Watchdog::~Watchdog() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void Watchdog::Arm(const std::string& step, std::chrono::milliseconds bound) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        step_ = step;
        deadline_ = std::chrono::steady_clock::now() + bound;
        armed_ = true;
    }
    changed_.notify_all();
}

// Needs no notify: the thread wakes at the old deadline, finds armed_ false and goes back to
// waiting.
void Watchdog::Disarm() {
    std::lock_guard<std::mutex> guard(lock_);
    armed_ = false;
}

void Watchdog::Watch() {
    std::unique_lock<std::mutex> guard(lock_);
    while (!stopping_) {
        if (!armed_) {
            changed_.wait(guard);
            continue;
        }
        // Kept to notice a new Arm: with 60 s set at 0 and 30 s set at 50, a wake at 60 finds
        // deadline_ at 80 and does not abort.
        auto deadline = deadline_;
        if (changed_.wait_until(guard, deadline) == std::cv_status::timeout && armed_ && deadline_ == deadline) {
            std::fprintf(stderr, "HANG: %s did not finish within its bound\n", step_.c_str());
            std::fflush(stderr);
            std::abort();
        }
    }
}
