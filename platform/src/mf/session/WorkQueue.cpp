// SPDX-License-Identifier: LGPL-2.1-or-later
#include "WorkQueue.h"

#include "mf/objects/AsyncResult.h"

#include <mfapi.h>

#include <utility>

WorkQueue& WorkQueue::Instance() {
    // Leaked on purpose: callbacks may still be queued while the process exits.
    static WorkQueue* queue = new WorkQueue();
    return *queue;
}

WorkQueue::WorkQueue() {
    std::thread([this] { Run(); }).detach();
}

void WorkQueue::Post(ComPtr<IMFAsyncCallback> callback, ComPtr<IMFAsyncResult> result) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        items_.push_back(Item{std::move(callback), std::move(result)});
    }
    wake_.notify_one();
}

void WorkQueue::Run() {
    for (;;) {
        Item item;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return !items_.empty(); });
            item = std::move(items_.front());
            items_.pop_front();
        }
        // A callback's failure stays here: nothing unwinds out of the queue's thread.
        try {
            item.callback->Invoke(item.result.Get());
        } catch (...) {
        }
    }
}

// Runs the callback of a result made by MFCreateAsyncResult on the work-queue thread, later and
// in the order of the calls. Any thread. E_INVALIDARG for a result without a callback.
HRESULT WINAPI MFInvokeCallback(IMFAsyncResult* result) {
    if (!result) return E_POINTER;
    AsyncResult* ours = AsyncResult::From(result);
    if (!ours || !ours->Callback()) return E_INVALIDARG;
    try {
        WorkQueue::Instance().Post(ours->Callback(), ComPtr<IMFAsyncResult>(result));
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}
