// SPDX-License-Identifier: LGPL-2.1-or-later
// Reference counting and interface lookup for the framework's objects.
//
//   class Thing final : public ComObject<IMFThing, ITqThingInternal> {
//       HRESULT QueryInterface(REFIID riid, void** ppv) override {
//           return ComQueryInterface(riid, ppv, {{&IID_IMFThing, static_cast<IMFThing*>(this)},
//                                                {&IID_ITqThingInternal, static_cast<ITqThingInternal*>(this)}});
//       }
//   };
//   ComPtr<Thing> thing = MakeComObject<Thing>(args...);
//
// Objects are made with one reference, owned by whoever made them; the last Release deletes.
#pragma once

#include <windows.h>
#include <ComPtr.h>

#include <initializer_list>
#include <new>
#include <utility>

// One AddRef/Release pair overrides those of every interface listed; the count is interlocked,
// so any thread may take or drop references.
template <class... Interfaces>
class ComObject : public Interfaces... {
public:
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        LONG left = InterlockedDecrement(&refs_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

protected:
    ComObject() = default;
    virtual ~ComObject() = default;
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

private:
    LONG volatile refs_ = 1;
};

struct ComInterfaceEntry {
    const GUID* iid;
    IUnknown* itf;
};

// Looks riid up in entries; IID_IUnknown answers with the first entry. The interface found is
// AddRef'd for the caller. E_POINTER for a null ppv, E_NOINTERFACE (and *ppv null) otherwise.
inline HRESULT ComQueryInterface(REFIID riid, void** ppv, std::initializer_list<ComInterfaceEntry> entries) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    for (const ComInterfaceEntry& e : entries) {
        if (*e.iid == riid || (riid == IID_IUnknown && &e == entries.begin())) {
            e.itf->AddRef();
            *ppv = e.itf;
            return S_OK;
        }
    }
    return E_NOINTERFACE;
}

// A new object holding its first reference (adopted by the returned pointer).
template <class T, class... Args>
ComPtr<T> MakeComObject(Args&&... args) {
    return ComPtr<T>::Attach(new T(std::forward<Args>(args)...));
}

// Hands a new reference to an out-argument of the caller.
template <class I, class T>
HRESULT ComReturn(const ComPtr<T>& object, I** out) {
    if (!out) return E_POINTER;
    *out = object.Get();
    if (*out) (*out)->AddRef();
    return S_OK;
}
