// SPDX-License-Identifier: LGPL-2.1-or-later
// Every IMFAttributes method for an interface that derives from IMFAttributes, over one
// AttributeStore. Combine with ComObject for the reference count:
//
//   class MediaEvent final : public ComObject<AttributesImpl<IMFMediaEvent>> { ... };
//
// The store is reachable as Attributes() for the object's own typed reads and writes.
#pragma once

#include "AttributeStore.h"

// Implements the attribute half of a COM object by passing each IMFAttributes call straight to one
// AttributeStore, whose result code comes back unchanged. Base must be IMFAttributes or an
// interface derived from it, or the overrides have nothing to override. AddRef, Release and
// QueryInterface stay pure here: ComObject supplies the first two and the final class the third.
// This layer adds no locking, because the store takes its own mutex in every call.
template <class Base>
class AttributesImpl : public Base {
public:
    HRESULT STDMETHODCALLTYPE GetItem(REFGUID key, PROPVARIANT* value) override { return store_.GetItem(key, value); }
    HRESULT STDMETHODCALLTYPE GetItemType(REFGUID key, MF_ATTRIBUTE_TYPE* type) override {
        return store_.GetItemType(key, type);
    }
    HRESULT STDMETHODCALLTYPE CompareItem(REFGUID key, REFPROPVARIANT value, BOOL* result) override {
        return store_.CompareItem(key, value, result);
    }
    // This object's items are "ours" and the argument's are "theirs", so the two sides cannot be
    // swapped for the one-sided match types.
    HRESULT STDMETHODCALLTYPE Compare(IMFAttributes* theirs, MF_ATTRIBUTES_MATCH_TYPE type, BOOL* result) override {
        return store_.Compare(theirs, type, result);
    }
    HRESULT STDMETHODCALLTYPE GetUINT32(REFGUID key, UINT32* value) override { return store_.GetUINT32(key, value); }
    HRESULT STDMETHODCALLTYPE GetUINT64(REFGUID key, UINT64* value) override { return store_.GetUINT64(key, value); }
    HRESULT STDMETHODCALLTYPE GetDouble(REFGUID key, double* value) override { return store_.GetDouble(key, value); }
    HRESULT STDMETHODCALLTYPE GetGUID(REFGUID key, GUID* value) override { return store_.GetGUID(key, value); }
    HRESULT STDMETHODCALLTYPE GetStringLength(REFGUID key, UINT32* length) override {
        return store_.GetStringLength(key, length);
    }
    HRESULT STDMETHODCALLTYPE GetString(REFGUID key, LPWSTR value, UINT32 size, UINT32* length) override {
        return store_.GetString(key, value, size, length);
    }
    HRESULT STDMETHODCALLTYPE GetAllocatedString(REFGUID key, LPWSTR* value, UINT32* length) override {
        return store_.GetAllocatedString(key, value, length);
    }
    HRESULT STDMETHODCALLTYPE GetBlobSize(REFGUID key, UINT32* size) override { return store_.GetBlobSize(key, size); }
    HRESULT STDMETHODCALLTYPE GetBlob(REFGUID key, UINT8* buf, UINT32 bufSize, UINT32* blobSize) override {
        return store_.GetBlob(key, buf, bufSize, blobSize);
    }
    HRESULT STDMETHODCALLTYPE GetAllocatedBlob(REFGUID key, UINT8** buf, UINT32* size) override {
        return store_.GetAllocatedBlob(key, buf, size);
    }
    HRESULT STDMETHODCALLTYPE GetUnknown(REFGUID key, REFIID riid, LPVOID* ppv) override {
        return store_.GetUnknown(key, riid, ppv);
    }
    HRESULT STDMETHODCALLTYPE SetItem(REFGUID key, REFPROPVARIANT value) override { return store_.SetItem(key, value); }
    HRESULT STDMETHODCALLTYPE DeleteItem(REFGUID key) override { return store_.DeleteItem(key); }
    HRESULT STDMETHODCALLTYPE DeleteAllItems() override { return store_.DeleteAllItems(); }
    // The setter picks the stored type and the getters do not convert: after SetUINT32(key, 5),
    // GetUINT64 on that key gives MF_E_INVALIDTYPE.
    HRESULT STDMETHODCALLTYPE SetUINT32(REFGUID key, UINT32 value) override { return store_.SetUINT32(key, value); }
    HRESULT STDMETHODCALLTYPE SetUINT64(REFGUID key, UINT64 value) override { return store_.SetUINT64(key, value); }
    HRESULT STDMETHODCALLTYPE SetDouble(REFGUID key, double value) override { return store_.SetDouble(key, value); }
    HRESULT STDMETHODCALLTYPE SetGUID(REFGUID key, REFGUID value) override { return store_.SetGUID(key, value); }
    HRESULT STDMETHODCALLTYPE SetString(REFGUID key, LPCWSTR value) override { return store_.SetString(key, value); }
    HRESULT STDMETHODCALLTYPE SetBlob(REFGUID key, const UINT8* buf, UINT32 bufSize) override {
        return store_.SetBlob(key, buf, bufSize);
    }
    HRESULT STDMETHODCALLTYPE SetUnknown(REFGUID key, IUnknown* unknown) override {
        return store_.SetUnknown(key, unknown);
    }
    // The mutex belongs to the calling thread, so each LockStore needs its own UnlockStore on that
    // same thread; until then other threads block on every method above.
    HRESULT STDMETHODCALLTYPE LockStore() override { return store_.LockStore(); }
    HRESULT STDMETHODCALLTYPE UnlockStore() override { return store_.UnlockStore(); }
    HRESULT STDMETHODCALLTYPE GetCount(UINT32* items) override { return store_.GetCount(items); }
    // Deleting an item shifts the ones after it, so hold LockStore from GetCount to the end of an
    // index loop when other threads may write.
    HRESULT STDMETHODCALLTYPE GetItemByIndex(UINT32 index, GUID* key, PROPVARIANT* value) override {
        return store_.GetItemByIndex(index, key, value);
    }
    HRESULT STDMETHODCALLTYPE CopyAllItems(IMFAttributes* dest) override { return store_.CopyAllItems(dest); }

    // Hands out the live store, not a copy. The reference is good only while this object lives,
    // and two calls through it are not atomic unless LockStore surrounds them.
    AttributeStore& Attributes() { return store_; }

protected:
    // Protected, so this class exists only as a base. Deletion goes through ComObject's virtual
    // destructor, which runs this one in turn.
    AttributesImpl() = default;
    ~AttributesImpl() = default;

private:
    AttributeStore store_;
};
