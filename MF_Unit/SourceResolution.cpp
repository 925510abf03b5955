// SPDX-License-Identifier: LGPL-2.1-or-later
#include "SourceResolution.h"

#include <SentMessageWait.h>
#include <mferror.h>

#include <atomic>
#include <mutex>

namespace {

// Guards a few stores with no kernel object behind it: a mutex of the C++ runtime makes one.
class TSpinLock {
public:
    void lock() {
        while (FHeld.test_and_set(std::memory_order_acquire)) {
        }
    }
    void unlock() { FHeld.clear(std::memory_order_release); }

private:
    std::atomic_flag FHeld = ATOMIC_FLAG_INIT;
};

// The callback of one resolution: it hands what the resolver made to the waiter, or, once the
// waiter has left without it, shuts it down. It owns no kernel object: Wine 8's resolver keeps
// its callback for good, so whatever the callback owned would stay with it.
class TResolutionWait final : public IMFAsyncCallback {
public:
    TResolutionWait(IMFSourceResolver* resolver, TAnsweringSignal* done) : FResolver(resolver), FWaiter(done) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IMFAsyncCallback) {
            *ppv = static_cast<IMFAsyncCallback*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&FRefCount)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG count = InterlockedDecrement(&FRefCount);
        if (count == 0) delete this;
        return static_cast<ULONG>(count);
    }
    HRESULT STDMETHODCALLTYPE GetParameters(DWORD*, DWORD*) override { return E_NOTIMPL; }

    HRESULT STDMETHODCALLTYPE Invoke(IMFAsyncResult* result) override {
        MF_OBJECT_TYPE type = MF_OBJECT_INVALID;
        ComPtr<IUnknown> object;
        ComPtr<IMFSourceResolver> resolver;
        {
            std::lock_guard<TSpinLock> guard(FLock);
            resolver.Swap(FResolver);
        }
        if (!resolver) return E_UNEXPECTED;  // answered once already
        const HRESULT hr = resolver->EndCreateObjectFromURL(result, &type, object.ReleaseAndGetAddressOf());
        {
            std::lock_guard<TSpinLock> guard(FLock);
            if (FWaiter) {
                FResult = hr;
                FObject = std::move(object);
                FWaiter->Raise();
                return S_OK;
            }
        }
        ShutDownSource(object);
        return S_OK;
    }

    // The waiter leaves, with the resolution's outcome when it has come; from then on the callback
    // shuts down what it is handed. False when nothing has come.
    bool Leave(HRESULT& result, ComPtr<IUnknown>& object) {
        std::lock_guard<TSpinLock> guard(FLock);
        FWaiter = nullptr;
        if (FResult == E_PENDING) return false;
        result = FResult;
        object = std::move(FObject);
        return true;
    }

private:
    ~TResolutionWait() = default;

    static void ShutDownSource(const ComPtr<IUnknown>& object) {
        ComPtr<IMFMediaSource> source;
        if (object && SUCCEEDED(object.As(IID_IMFMediaSource, &source))) source->Shutdown();
    }

    LONG FRefCount = 1;
    // Guarded by FLock.
    TSpinLock FLock;
    ComPtr<IMFSourceResolver> FResolver;  // until the answer is taken from it
    TAnsweringSignal* FWaiter;            // the waiter's, while it waits
    HRESULT FResult = E_PENDING;
    ComPtr<IUnknown> FObject;
};

}  // namespace

HRESULT ResolveMediaSource(IMFSourceResolver* resolver, LPCWSTR url, ComPtr<IUnknown>& object) {
    object.Reset();
    // The framework reads the URL on another thread, where a null one is not checked for.
    if (!url) return E_POINTER;
    TAnsweringSignal done;
    const ComPtr<TResolutionWait> wait = ComPtr<TResolutionWait>::Attach(new TResolutionWait(resolver, &done));
    ComPtr<IUnknown> cancelCookie;
    HRESULT hr = resolver->BeginCreateObjectFromURL(url, MF_RESOLUTION_MEDIASOURCE, nullptr,
                                                    cancelCookie.ReleaseAndGetAddressOf(), wait.Get(), nullptr);
    if (FAILED(hr)) {
        wait->Leave(hr, object);
        return hr;
    }
    done.Wait(kResolutionBoundMs);
    if (wait->Leave(hr, object)) return hr;
    if (cancelCookie) resolver->CancelObjectCreation(cancelCookie.Get());
    return MF_E_OPERATION_CANCELLED;
}
