// SPDX-License-Identifier: LGPL-2.1-or-later
// The platform's work queue: one long-lived thread that runs asynchronous callbacks in the order
// they were queued. Session events reach their callbacks here, never on the caller's thread or
// on a GStreamer streaming thread.
#pragma once

#include <ComPtr.h>
#include <mfobjects.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

class WorkQueue {
public:
    // The process's queue, started on first use and never stopped (it outlives every session).
    static WorkQueue& Instance();

    // Queues result's callback to be invoked with result. Any thread.
    void Post(ComPtr<IMFAsyncCallback> callback, ComPtr<IMFAsyncResult> result);

private:
    WorkQueue();
    void Run();

    struct Item {
        ComPtr<IMFAsyncCallback> callback;
        ComPtr<IMFAsyncResult> result;
    };

    // Guarded by mutex_.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Item> items_;
};
