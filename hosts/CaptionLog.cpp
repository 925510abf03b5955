// SPDX-License-Identifier: LGPL-2.1-or-later
#include "CaptionLog.h"

#include <X11/Xproto.h>

#include <chrono>

// Hands a listener the 8-bit WM_NAME values that clients write into one window, taken from the X
// server's record stream. One connection carries the control requests, while the other blocks in
// XRecordEnableContext on the log's thread and feeds Intercept. The start-of-data record sets
// running_ and lets the constructor go on. Disable ends the stream, joins the thread and frees the
// context before the destructor closes the connections.
CaptionLog::CaptionLog(Window window, Listener listener) : window_(window), listener_(std::move(listener)) {
    control_ = XOpenDisplay(nullptr);
    data_ = XOpenDisplay(nullptr);
    int major = 0, minor = 0;
    if (!control_ || !data_ || !XRecordQueryVersion(control_, &major, &minor)) return;
    wmName_ = XInternAtom(control_, "WM_NAME", False);
    XRecordRange* range = XRecordAllocRange();
    range->core_requests.first = X_ChangeProperty;
    range->core_requests.last = X_ChangeProperty;
    XRecordClientSpec clients = XRecordAllClients;
    context_ = XRecordCreateContext(control_, 0, &clients, 1, &range, 1);
    XFree(range);
    // The context must exist on the server before the other connection enables it.
    XSync(control_, False);
    if (!context_) return;
    thread_ = std::thread(
        [this] { XRecordEnableContext(data_, context_, &CaptionLog::Intercept, reinterpret_cast<XPointer>(this)); });
    // Captions written before the server starts recording would be missed.
    std::unique_lock<std::mutex> guard(lock_);
    if (!started_.wait_for(guard, std::chrono::seconds(5), [this] { return running_; })) {
        // Intercept takes this lock too, so joining its thread while holding it could deadlock.
        guard.unlock();
        Disable();
    }
}

CaptionLog::~CaptionLog() {
    Disable();
    if (data_) XCloseDisplay(data_);
    if (control_) XCloseDisplay(control_);
}

void CaptionLog::Disable() {
    if (!context_) return;
    XRecordDisableContext(control_, context_);
    XSync(control_, False);
    thread_.join();
    XRecordFreeContext(control_, context_);
    // Zero makes Recording false and lets a later Disable, from the destructor, return at once.
    context_ = 0;
}

void CaptionLog::Intercept(XPointer self, XRecordInterceptData* data) {
    auto* log = reinterpret_cast<CaptionLog*>(self);
    if (data->category == XRecordStartOfData) {
        std::lock_guard<std::mutex> guard(log->lock_);
        log->running_ = true;
        log->started_.notify_all();
    } else if (data->category == XRecordFromClient && data->data) {
        auto* request = reinterpret_cast<const xChangePropertyReq*>(data->data);
        // Format 8 makes a unit one byte, so nUnits is the length of the text behind the request
        // header.
        if (request->reqType == X_ChangeProperty && request->window == log->window_ &&
            request->property == log->wmName_ && request->format == 8)
            log->listener_(std::string(reinterpret_cast<const char*>(request + 1), request->nUnits));
    }
    XRecordFreeData(data);
}
