// SPDX-License-Identifier: LGPL-2.1-or-later
// Fakes of whole framework interfaces on which every method answers E_NOTIMPL (store locking
// answers S_OK). A suite's scripted fake derives from one and overrides the calls the code under
// test makes, so an unexpected call shows as a failed result instead of a silent success.
#pragma once

#include "Fake.h"

#include <evr.h>
#include <mfapi.h>

// Supplies do-nothing bodies for the pure virtual methods of several Media Foundation interfaces,
// so that a scripted fake need only write the calls it cares about. Reference counting and
// QueryInterface come from Fake, which asks the virtual Find for a pointer; each class here
// answers for one interface and passes other ids down to Fake, which knows IUnknown. The failing
// stubs write nothing to their out parameters, so a caller that ignores the result sees whatever
// it had there before. Base must derive from IMFAttributes, as IMFMediaType does.
template <class Base>
class FakeAttributeStubs : public Fake<Base> {
public:
    HRESULT STDMETHODCALLTYPE GetItem(REFGUID, PROPVARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetItemType(REFGUID, MF_ATTRIBUTE_TYPE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CompareItem(REFGUID, REFPROPVARIANT, BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Compare(IMFAttributes*, MF_ATTRIBUTES_MATCH_TYPE, BOOL*) override { return E_NOTIMPL; }
    // A real store answers MF_E_ATTRIBUTENOTFOUND for a missing key. Code that falls back to a
    // default on that exact result needs an override returning it, since E_NOTIMPL is a different
    // failure.
    HRESULT STDMETHODCALLTYPE GetUINT32(REFGUID, UINT32*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetUINT64(REFGUID, UINT64*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDouble(REFGUID, double*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetGUID(REFGUID, GUID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetStringLength(REFGUID, UINT32*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetString(REFGUID, LPWSTR, UINT32, UINT32*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAllocatedString(REFGUID, LPWSTR*, UINT32*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetBlobSize(REFGUID, UINT32*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetBlob(REFGUID, UINT8*, UINT32, UINT32*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAllocatedBlob(REFGUID, UINT8**, UINT32*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetUnknown(REFGUID, REFIID, LPVOID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetItem(REFGUID, REFPROPVARIANT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeleteItem(REFGUID) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeleteAllItems() override { return E_NOTIMPL; }
    // The setters keep nothing, so a value set here cannot be read back unless a derived fake
    // stores it.
    HRESULT STDMETHODCALLTYPE SetUINT32(REFGUID, UINT32) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetUINT64(REFGUID, UINT64) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetDouble(REFGUID, double) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetGUID(REFGUID, REFGUID) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetString(REFGUID, LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetBlob(REFGUID, const UINT8*, UINT32) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetUnknown(REFGUID, IUnknown*) override { return E_NOTIMPL; }
    // Succeeds without taking any lock; a fake used from several threads needs its own.
    HRESULT STDMETHODCALLTYPE LockStore() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE UnlockStore() override { return S_OK; }
    // Fails instead of reporting zero items, so an unscripted store is not mistaken for an empty
    // one.
    HRESULT STDMETHODCALLTYPE GetCount(UINT32*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetItemByIndex(UINT32, GUID*, PROPVARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CopyAllItems(IMFAttributes*) override { return E_NOTIMPL; }

protected:
    // Answers for IMFAttributes but not for Base itself. With Base as IMFMediaType, a query for
    // IID_IMFMediaType gets E_NOINTERFACE until the derived fake adds it in its own Find. The
    // pointer is returned without a reference; QueryInterface adds that.
    void* Find(REFIID iid) override {
        if (iid == IID_IMFAttributes) return static_cast<IMFAttributes*>(this);
        // The template argument must be written out because the base depends on Base. The
        // qualified call also bypasses virtual dispatch, which would otherwise come straight back
        // to the derived override.
        return Fake<Base>::Find(iid);
    }
};

// Stands in for a stream's type handler. Count, lookup by index and current type fail
// independently, so a suite that offers types must override each call its code makes.
class FakeTypeHandlerStubs : public Fake<IMFMediaTypeHandler> {
public:
    HRESULT STDMETHODCALLTYPE IsMediaTypeSupported(IMFMediaType*, IMFMediaType**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMediaTypeCount(DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMediaTypeByIndex(DWORD, IMFMediaType**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetCurrentMediaType(IMFMediaType*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCurrentMediaType(IMFMediaType**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMajorType(GUID*) override { return E_NOTIMPL; }

protected:
    void* Find(REFIID iid) override {
        if (iid == IID_IMFMediaTypeHandler) return static_cast<IMFMediaTypeHandler*>(this);
        // Here the base is not dependent, so plain Fake already means Fake<IMFMediaTypeHandler>.
        return Fake::Find(iid);
    }
};

// Stands in for a media source. The first four methods belong to IMFMediaEventGenerator, from
// which IMFMediaSource derives.
class FakeSourceStubs : public Fake<IMFMediaSource> {
public:
    HRESULT STDMETHODCALLTYPE GetEvent(DWORD, IMFMediaEvent**) override { return E_NOTIMPL; }
    // Fails at once and never invokes the callback, so no event arrives unless a derived fake
    // delivers it.
    HRESULT STDMETHODCALLTYPE BeginGetEvent(IMFAsyncCallback*, IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EndGetEvent(IMFAsyncResult*, IMFMediaEvent**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueueEvent(MediaEventType, REFGUID, HRESULT, const PROPVARIANT*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetCharacteristics(DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreatePresentationDescriptor(IMFPresentationDescriptor**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Start(IMFPresentationDescriptor*, const GUID*, const PROPVARIANT*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Stop() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Pause() override { return E_NOTIMPL; }
    // Shutdown fails like the rest; a suite that checks a source was shut down must override it
    // and record the call.
    HRESULT STDMETHODCALLTYPE Shutdown() override { return E_NOTIMPL; }

protected:
    // Only the derived interface is added: a query for IID_IMFMediaEventGenerator ends in
    // E_NOINTERFACE unless a derived fake answers it.
    void* Find(REFIID iid) override {
        if (iid == IID_IMFMediaSource) return static_cast<IMFMediaSource*>(this);
        return Fake::Find(iid);
    }
};

// Stands in for the video renderer's display control. Real code usually obtains this interface
// through IMFGetService, which this class does not implement, so a suite must supply that route
// separately.
class FakeDisplayStubs : public Fake<IMFVideoDisplayControl> {
public:
    HRESULT STDMETHODCALLTYPE GetNativeVideoSize(SIZE*, SIZE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIdealVideoSize(SIZE*, SIZE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetVideoPosition(const MFVideoNormalizedRect*, const LPRECT) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetVideoPosition(MFVideoNormalizedRect*, RECT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetAspectRatioMode(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAspectRatioMode(DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetVideoWindow(HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetVideoWindow(HWND*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RepaintVideo() override { return E_NOTIMPL; }
    // No image is allocated and the out pointers stay untouched, so there is nothing for the
    // caller to free after this failure.
    HRESULT STDMETHODCALLTYPE GetCurrentImage(BITMAPINFOHEADER*, BYTE**, DWORD*, LONGLONG*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetBorderColor(COLORREF) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetBorderColor(COLORREF*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetRenderingPrefs(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetRenderingPrefs(DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetFullscreen(BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFullscreen(BOOL*) override { return E_NOTIMPL; }

protected:
    // A derived fake that adds interfaces should end its own Find by calling this one, or queries
    // for the display control and IUnknown would stop working.
    void* Find(REFIID iid) override {
        if (iid == IID_IMFVideoDisplayControl) return static_cast<IMFVideoDisplayControl*>(this);
        return Fake::Find(iid);
    }
};
