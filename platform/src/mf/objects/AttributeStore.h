// SPDX-License-Identifier: LGPL-2.1-or-later
// The one store behind every IMFAttributes of the framework: GUID keys to typed values, kept in
// the order they were first set (GetItemByIndex follows that order).
//
// Thread safety: every method takes the store's mutex; LockStore/UnlockStore hold it across
// several calls from the same thread (the mutex is recursive).
#pragma once

#include <ComPtr.h>
#include <mferror.h>
#include <mfobjects.h>

#include <mutex>
#include <string>
#include <utility>
#include <variant>
#include <vector>

class AttributeStore {
public:
    using Value = std::variant<UINT32, UINT64, double, GUID, std::u16string, std::vector<UINT8>, ComPtr<IUnknown>>;

    AttributeStore() = default;
    AttributeStore(const AttributeStore&) = delete;
    AttributeStore& operator=(const AttributeStore&) = delete;

    // The IMFAttributes methods, with its result codes: MF_E_ATTRIBUTENOTFOUND for a missing
    // key, MF_E_INVALIDTYPE for a key of another type, E_POINTER for a null out-argument.
    HRESULT GetItem(REFGUID key, PROPVARIANT* value);
    HRESULT GetItemType(REFGUID key, MF_ATTRIBUTE_TYPE* type);
    HRESULT CompareItem(REFGUID key, REFPROPVARIANT value, BOOL* result);
    HRESULT Compare(IMFAttributes* theirs, MF_ATTRIBUTES_MATCH_TYPE type, BOOL* result);
    HRESULT GetUINT32(REFGUID key, UINT32* value);
    HRESULT GetUINT64(REFGUID key, UINT64* value);
    HRESULT GetDouble(REFGUID key, double* value);
    HRESULT GetGUID(REFGUID key, GUID* value);
    HRESULT GetStringLength(REFGUID key, UINT32* length);
    HRESULT GetString(REFGUID key, LPWSTR value, UINT32 size, UINT32* length);
    HRESULT GetAllocatedString(REFGUID key, LPWSTR* value, UINT32* length);
    HRESULT GetBlobSize(REFGUID key, UINT32* size);
    HRESULT GetBlob(REFGUID key, UINT8* buf, UINT32 bufSize, UINT32* blobSize);
    HRESULT GetAllocatedBlob(REFGUID key, UINT8** buf, UINT32* size);
    HRESULT GetUnknown(REFGUID key, REFIID riid, LPVOID* ppv);
    HRESULT SetItem(REFGUID key, REFPROPVARIANT value);
    HRESULT DeleteItem(REFGUID key);
    HRESULT DeleteAllItems();
    HRESULT SetUINT32(REFGUID key, UINT32 value) { return Set(key, Value(value)); }
    HRESULT SetUINT64(REFGUID key, UINT64 value) { return Set(key, Value(value)); }
    HRESULT SetDouble(REFGUID key, double value) { return Set(key, Value(value)); }
    HRESULT SetGUID(REFGUID key, REFGUID value) { return Set(key, Value(value)); }
    HRESULT SetString(REFGUID key, LPCWSTR value);
    HRESULT SetBlob(REFGUID key, const UINT8* buf, UINT32 bufSize);
    HRESULT SetUnknown(REFGUID key, IUnknown* unknown);
    HRESULT LockStore();
    HRESULT UnlockStore();
    HRESULT GetCount(UINT32* items);
    HRESULT GetItemByIndex(UINT32 index, GUID* key, PROPVARIANT* value);
    HRESULT CopyAllItems(IMFAttributes* dest);

    // For the framework's own objects: a copy of every item, and replacing everything at once.
    std::vector<std::pair<GUID, Value>> Snapshot() const;
    void Assign(std::vector<std::pair<GUID, Value>> items);

    // UTF-8 convenience for objects that carry GStreamer text.
    HRESULT SetUtf8String(REFGUID key, const std::string& utf8);
    // The value converted to UTF-8; empty when missing or not a string.
    std::string GetUtf8String(REFGUID key);

private:
    HRESULT Set(REFGUID key, Value value);
    // The item with that key, or null. Caller holds mutex_.
    const Value* FindLocked(REFGUID key) const;
    template <class T>
    HRESULT GetTyped(REFGUID key, T* out);

    // Guarded by mutex_.
    mutable std::recursive_mutex mutex_;
    std::vector<std::pair<GUID, Value>> items_;
};

// Converts between the store's values and PROPVARIANTs (task memory for strings, GUIDs and
// blobs; an AddRef'd interface). ValueFromPropVariant fails with MF_E_INVALIDTYPE for variant
// types an attribute cannot hold.
HRESULT AttributeValueToPropVariant(const AttributeStore::Value& value, PROPVARIANT* out);
HRESULT AttributeValueFromPropVariant(const PROPVARIANT& in, AttributeStore::Value* out);
MF_ATTRIBUTE_TYPE AttributeValueType(const AttributeStore::Value& value);
bool AttributeValuesEqual(const AttributeStore::Value& a, const AttributeStore::Value& b);
