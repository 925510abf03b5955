// SPDX-License-Identifier: LGPL-2.1-or-later
// Events, waits and handle closing.
#include "kernel/Event.h"
#include "kernel/Guarded.h"
#include "kernel/HandleTable.h"

#include <memory>

namespace {

// The open event behind handle; null with ERROR_INVALID_HANDLE set when it is none.
std::shared_ptr<tq::Event> EventOf(HANDLE handle) {
    auto event = tq::FindHandle<tq::Event>(handle);
    if (!event) SetLastError(ERROR_INVALID_HANDLE);
    return event;
}

}  // namespace

// Creates an unnamed event. A non-empty name is refused with ERROR_INVALID_PARAMETER: events
// are not shared between processes here. Security attributes are ignored. Any thread; the caller
// closes the handle with CloseHandle.
TQ_PLATFORM_API HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR name) {
    if (name && name[0] != '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return tq::CallGuarded<HANDLE>(nullptr, [&] {
        auto event = std::make_shared<tq::Event>(manualReset != FALSE, initialState != FALSE);
        return tq::HandleTable::Instance().Add(std::move(event));
    });
}

// Signals the event. Any thread. FALSE with ERROR_INVALID_HANDLE for a handle that is not an
// open event.
TQ_PLATFORM_API BOOL WINAPI SetEvent(HANDLE handle) {
    auto event = EventOf(handle);
    if (!event) return FALSE;
    event->Set();
    return TRUE;
}

// Makes the event non-signalled. Any thread.
TQ_PLATFORM_API BOOL WINAPI ResetEvent(HANDLE handle) {
    auto event = EventOf(handle);
    if (!event) return FALSE;
    event->Reset();
    return TRUE;
}

// Waits for an event: WAIT_OBJECT_0 when signalled, WAIT_TIMEOUT after `milliseconds`
// (INFINITE: no time-out), WAIT_FAILED with ERROR_INVALID_HANDLE for a handle that is not an
// open event. Any thread. Closing the handle during the wait does not end the wait early.
TQ_PLATFORM_API DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    auto event = EventOf(handle);
    if (!event) return WAIT_FAILED;
    return event->Wait(milliseconds) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

// Closes an event, file or find handle. The process pseudo handle closes as a no-op. Any
// thread. FALSE with ERROR_INVALID_HANDLE for a handle that is not open (also a second close).
TQ_PLATFORM_API BOOL WINAPI CloseHandle(HANDLE handle) {
    if (handle == GetCurrentProcess()) return TRUE;
    if (!tq::HandleTable::Instance().Remove(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
