// SPDX-License-Identifier: LGPL-2.1-or-later
#include "AsyncResult.h"

#include <mfapi.h>

// Carries the outcome of an asynchronous call between the code that completes it and the code that
// reads it. The constructor takes references to the object, callback and state, which the getters
// hand back later, while the status starts as S_OK and can be changed at any time.
AsyncResult::AsyncResult(IUnknown* object, IMFAsyncCallback* callback, IUnknown* state)
    : object_(object), callback_(callback), state_(state) {}

HRESULT AsyncResult::QueryInterface(REFIID riid, void** ppv) {
    return ComQueryInterface(riid, ppv, {{&IID_IMFAsyncResult, static_cast<IMFAsyncResult*>(this)}});
}

HRESULT AsyncResult::GetState(IUnknown** state) {
    if (!state) return E_POINTER;
    *state = nullptr;
    // A result made without a state reports E_POINTER, the same code as a null out pointer, but
    // with *state set to null.
    if (!state_) return E_POINTER;
    return ComReturn(state_, state);
}

HRESULT AsyncResult::GetStatus() { return status_.load(); }

HRESULT AsyncResult::SetStatus(HRESULT status) {
    status_.store(status);
    return S_OK;
}

HRESULT AsyncResult::GetObject(IUnknown** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!object_) return E_POINTER;
    return ComReturn(object_, object);
}

// The pointer is borrowed: it stays valid only while this result lives, and the caller must not
// release it.
IUnknown* AsyncResult::GetStateNoAddRef() { return state_.Get(); }

// The cast relies on run-time type information, and a null argument gives null.
AsyncResult* AsyncResult::From(IMFAsyncResult* result) { return dynamic_cast<AsyncResult*>(result); }

// Makes a result holding new references to object, callback and state (each may be null).
// Any thread; the caller owns the returned reference.
HRESULT WINAPI MFCreateAsyncResult(IUnknown* object, IMFAsyncCallback* callback, IUnknown* state,
                                   IMFAsyncResult** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    try {
        *result = new AsyncResult(object, callback, state);
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}
