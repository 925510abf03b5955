// SPDX-License-Identifier: LGPL-2.1-or-later
// The framework's asynchronous result: the object, the callback to run, the caller's state and
// a status. Made by MFCreateAsyncResult; the work queue reads the callback back with Callback().
//
// Thread safety: object, callback and state are fixed at construction; the status is atomic,
// so the work-queue thread may set it while another thread reads it.
#pragma once

#include "ComObject.h"

#include <mfobjects.h>

#include <atomic>

class AsyncResult final : public ComObject<IMFAsyncResult> {
public:
    AsyncResult(IUnknown* object, IMFAsyncCallback* callback, IUnknown* state);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    HRESULT STDMETHODCALLTYPE GetState(IUnknown** state) override;
    HRESULT STDMETHODCALLTYPE GetStatus() override;
    HRESULT STDMETHODCALLTYPE SetStatus(HRESULT status) override;
    HRESULT STDMETHODCALLTYPE GetObject(IUnknown** object) override;
    IUnknown* STDMETHODCALLTYPE GetStateNoAddRef() override;

    // The callback to invoke; may be null.
    const ComPtr<IMFAsyncCallback>& Callback() const { return callback_; }

    // The result behind an IMFAsyncResult made by MFCreateAsyncResult, or null for any other
    // implementation (a caller's own result has no callback we could reach).
    static AsyncResult* From(IMFAsyncResult* result);

private:
    // Immutable after construction.
    const ComPtr<IUnknown> object_;
    const ComPtr<IMFAsyncCallback> callback_;
    const ComPtr<IUnknown> state_;
    // Any thread.
    std::atomic<HRESULT> status_{S_OK};
};
