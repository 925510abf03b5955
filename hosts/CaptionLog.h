// SPDX-License-Identifier: LGPL-2.1-or-later
// Reports every caption written into a window, as it is written: the library's status line passes
// through several texts within one call, faster than property-change events can be read back.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/record.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class CaptionLog {
public:
    // Called on the log's own thread with each caption, in the order the X server got them.
    using Listener = std::function<void(const std::string& caption)>;

    // Records through the RECORD extension, when present; captions written before the
    // constructor returns are not seen.
    CaptionLog(Window window, Listener listener);
    ~CaptionLog();
    CaptionLog(const CaptionLog&) = delete;
    CaptionLog& operator=(const CaptionLog&) = delete;

    bool Recording() const { return context_ != 0; }

private:
    static void Intercept(XPointer self, XRecordInterceptData* data);
    void Disable();

    Window window_;
    Listener listener_;
    Display* control_ = nullptr;
    Display* data_ = nullptr;
    XRecordContext context_ = 0;
    Atom wmName_ = 0;
    std::thread thread_;
    std::mutex lock_;
    std::condition_variable started_;
    bool running_ = false;
};
