// SPDX-License-Identifier: LGPL-2.1-or-later
#include "EventQueue.h"

#include "MediaEvent.h"

#include <mfapi.h>

#include <algorithm>
#include <utility>

// Hands events to consumers in arrival order, either to a blocked GetEvent or through an
// asynchronous request. A request is parked only while the deque is empty, and a new event goes
// straight to a parked request, so waiting events and a parked request never exist together.
// Dispatch wraps the event in an async result and records it in issued_, where EndGetEvent must
// find it before giving the event up. The mutex is released before a callback is queued.
HRESULT EventQueue::GetEvent(DWORD flags, IMFMediaEvent** event) {
    if (!event) return E_POINTER;
    *event = nullptr;
    std::unique_lock<std::mutex> lock(mutex_);
    if (shutdown_) return MF_E_SHUTDOWN;
    if (pending_.callback) return MF_E_MULTIPLE_SUBSCRIBERS;
    if (events_.empty() && (flags & MF_EVENT_FLAG_NO_WAIT)) return MF_E_NO_EVENTS_AVAILABLE;
    // The wait gives up the mutex while asleep. Shutdown also ends it, with the deque emptied, so
    // the flag is tested again before front() is touched.
    arrived_.wait(lock, [this] { return shutdown_ || !events_.empty(); });
    if (shutdown_) return MF_E_SHUTDOWN;
    *event = events_.front().Detach();
    events_.pop_front();
    return S_OK;
}

HRESULT EventQueue::BeginGetEvent(IMFAsyncCallback* callback, IUnknown* state) {
    if (!callback) return E_POINTER;
    Request request{ComPtr<IMFAsyncCallback>(callback), ComPtr<IUnknown>(state)};
    ComPtr<IMFMediaEvent> event;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (shutdown_) return MF_E_SHUTDOWN;
        if (pending_.callback) return MF_E_MULTIPLE_BEGIN;
        if (events_.empty()) {
            pending_ = std::move(request);
            return S_OK;
        }
        event = std::move(events_.front());
        events_.pop_front();
    }
    Dispatch(request, event.Get());
    return S_OK;
}

HRESULT EventQueue::EndGetEvent(IMFAsyncResult* result, IMFMediaEvent** event) {
    if (!event) return E_POINTER;
    *event = nullptr;
    if (!result) return E_POINTER;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (shutdown_) return MF_E_SHUTDOWN;
        auto given = std::find_if(issued_.begin(), issued_.end(),
                                  [result](const ComPtr<IMFAsyncResult>& r) { return r.Get() == result; });
        if (given == issued_.end()) return E_INVALIDARG;
        // Erased before the status is read, so a second EndGetEvent with the same result finds
        // nothing and gets E_INVALIDARG.
        issued_.erase(given);
    }
    HRESULT hr = result->GetStatus();
    if (FAILED(hr)) return hr;
    ComPtr<IUnknown> object;
    hr = result->GetObject(object.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return E_INVALIDARG;
    ComPtr<IMFMediaEvent> found;
    if (FAILED(object.As(IID_IMFMediaEvent, &found))) return E_INVALIDARG;
    *event = found.Detach();
    return S_OK;
}

HRESULT EventQueue::QueueEvent(MediaEventType type, REFGUID extendedType, HRESULT status, const PROPVARIANT* value) {
    try {
        ComPtr<MediaEvent> event = MakeComObject<MediaEvent>(type, extendedType, status, value);
        return QueueEventObject(event.Get());
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT EventQueue::QueueEventObject(IMFMediaEvent* event) {
    if (!event) return E_POINTER;
    Request request;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (shutdown_) return MF_E_SHUTDOWN;
        if (!pending_.callback) {
            events_.push_back(ComPtr<IMFMediaEvent>(event));
            arrived_.notify_one();
            return S_OK;
        }
        request = std::move(pending_);
        // Reset explicitly: a null callback is what marks that no request is parked.
        pending_ = Request{};
    }
    Dispatch(request, event);
    return S_OK;
}

void EventQueue::Shutdown() {
    Request request;
    // Declared outside the locked block, so the dropped events are released after the mutex is
    // given up.
    std::deque<ComPtr<IMFMediaEvent>> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (shutdown_) return;
        shutdown_ = true;
        dropped.swap(events_);
        issued_.clear();
        request = std::move(pending_);
        pending_ = Request{};
    }
    arrived_.notify_all();
    if (request.callback) Dispatch(request, nullptr);
}

void EventQueue::Dispatch(const Request& request, IMFMediaEvent* event) {
    ComPtr<IMFAsyncResult> result;
    if (FAILED(MFCreateAsyncResult(event, request.callback.Get(), request.state.Get(), result.GetAddressOf()))) return;
    // A shutdown answer is not recorded in issued_: EndGetEvent tests shutdown_ before it searches
    // there.
    if (!event) {
        result->SetStatus(MF_E_SHUTDOWN);
    } else {
        std::lock_guard<std::mutex> lock(mutex_);
        issued_.push_back(result);
    }
    MFInvokeCallback(result.Get());
}
