// SPDX-License-Identifier: LGPL-2.1-or-later
// The root of the scripted stand-ins for framework objects: reference counting, QueryInterface
// through a virtual Find, and a count of the fakes alive so a test can check that the code under
// test gave back every reference it took.
#pragma once

#include <windows.h>
#include <ComPtr.h>

#include <atomic>
#include <utility>

// Number of fakes alive in the process.
inline std::atomic<int>& FakesAlive() {
    static std::atomic<int> alive{0};
    return alive;
}

template <class Base>
class Fake : public Base {
public:
    Fake() { ++FakesAlive(); }
    virtual ~Fake() { --FakesAlive(); }
    Fake(const Fake&) = delete;
    Fake& operator=(const Fake&) = delete;

    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs_); }
    ULONG STDMETHODCALLTYPE Release() override {
        LONG r = --refs_;
        if (r == 0) delete this;
        return static_cast<ULONG>(r);
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = Find(iid);
        if (!*ppv) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    LONG Refs() const { return refs_; }

protected:
    // The interface pointer for iid, or null. Each level adds the interfaces it implements.
    virtual void* Find(REFIID iid) { return iid == IID_IUnknown ? static_cast<Base*>(this) : nullptr; }

private:
    std::atomic<LONG> refs_{1};
};

// A new fake of type T held by one reference.
template <class T, class... A>
ComPtr<T> Make(A&&... args) {
    return ComPtr<T>::Attach(new T(std::forward<A>(args)...));
}
