// Prints every caption written into a window, as it is written: the library's status line passes
// through several texts within one call, faster than property-change events can be read back.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/record.h>

#include <condition_variable>
#include <mutex>
#include <thread>

class CaptionLog {
public:
    explicit CaptionLog(Window window);  // records through the RECORD extension, when present
    ~CaptionLog();
    CaptionLog(const CaptionLog&) = delete;
    CaptionLog& operator=(const CaptionLog&) = delete;

private:
    static void Intercept(XPointer self, XRecordInterceptData* data);

    Window window_;
    Display* control_ = nullptr;
    Display* data_ = nullptr;
    XRecordContext context_ = 0;
    Atom wmName_ = 0;
    std::thread thread_;
    std::mutex lock_;
    std::condition_variable started_;
    bool running_ = false;
};
