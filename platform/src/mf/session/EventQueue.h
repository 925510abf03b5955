// SPDX-License-Identifier: LGPL-2.1-or-later
// The event queue behind an IMFMediaEventGenerator: events wait here in order until a request
// takes them, one event per request.
//
// Thread safety: every method may be called from any thread. The callback of a request is
// never invoked with the queue's lock held, nor on the caller's thread: it goes through the
// platform's work queue.
#pragma once

#include <ComPtr.h>
#include <mfobjects.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

class EventQueue {
public:
    // The generator methods, with their result codes: MF_E_SHUTDOWN after Shutdown,
    // MF_E_MULTIPLE_BEGIN for a second outstanding BeginGetEvent, MF_E_MULTIPLE_SUBSCRIBERS for
    // GetEvent while a request is outstanding, MF_E_NO_EVENTS_AVAILABLE for GetEvent with
    // MF_EVENT_FLAG_NO_WAIT on an empty queue. GetEvent without that flag blocks until an event
    // or shutdown. EndGetEvent takes only a result this queue gave out, once: a result of
    // another generator is E_INVALIDARG.
    HRESULT GetEvent(DWORD flags, IMFMediaEvent** event);
    HRESULT BeginGetEvent(IMFAsyncCallback* callback, IUnknown* state);
    HRESULT EndGetEvent(IMFAsyncResult* result, IMFMediaEvent** event);
    HRESULT QueueEvent(MediaEventType type, REFGUID extendedType, HRESULT status, const PROPVARIANT* value);
    HRESULT QueueEventObject(IMFMediaEvent* event);

    // Drops the waiting events and refuses everything afterwards. An outstanding request is
    // still answered once (its EndGetEvent gives MF_E_SHUTDOWN), so its callback's reference
    // is given back. Safe to call more than once and from inside a callback.
    void Shutdown();

private:
    struct Request {
        ComPtr<IMFAsyncCallback> callback;
        ComPtr<IUnknown> state;
    };
    // Makes the result of a request for event (null: a shutdown answer), notes it as given out
    // and queues it.
    void Dispatch(const Request& request, IMFMediaEvent* event);

    // Guarded by mutex_.
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<ComPtr<IMFMediaEvent>> events_;
    Request pending_;
    // Results given out and not yet ended: normally none or one.
    std::vector<ComPtr<IMFAsyncResult>> issued_;
    bool shutdown_ = false;
};
