// SPDX-License-Identifier: LGPL-2.1-or-later
// The platform's process-wide X server connection: opened once, on first use, from $DISPLAY.
#pragma once

#include <X11/Xlib.h>

#include <atomic>
#include <mutex>

namespace tq::x11 {

class DisplayConnection {
public:
    // The one connection of the process (constructed on first call). Any thread.
    static DisplayConnection& Instance();

    // The open connection, or nullptr without a display or once it was lost. Any thread.
    Display* Get();
    bool Lost() const { return lost_.load(); }
    // Called by the IO error handlers for our connection: from then on Get() answers nullptr.
    void MarkLost() { lost_.store(true); }
    bool Is(const Display* display) const { return display && display == display_.load(); }

    std::recursive_mutex& Mutex() { return mutex_; }

private:
    DisplayConnection() = default;
    void Open();

    std::once_flag opened_;
    std::recursive_mutex mutex_;              // serialises Xlib use of the connection
    std::atomic<Display*> display_{nullptr};  // set once by Open(), never closed
    std::atomic<bool> lost_{false};
};

}  // namespace tq::x11
