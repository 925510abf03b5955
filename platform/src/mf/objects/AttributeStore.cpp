// SPDX-License-Identifier: LGPL-2.1-or-later
#include "AttributeStore.h"

#include <glib.h>

#include <algorithm>
#include <cstring>

namespace {

// Keeps a list of GUID-keyed variant values behind the IMFAttributes methods. Typed getters go
// through GetTyped and setters through Set, while PROPVARIANT calls convert to or from the
// internal variant first. One recursive mutex guards the list, and whole-store operations such as
// Compare and CopyAllItems work on a snapshot so that they call the other store without holding
// it. Several switches select by variant index, so the order of the alternatives in Value must
// match them.
#define TQ_E_NOT_SUFFICIENT_BUFFER HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER)

// Copies count elements into task memory that the receiver frees with CoTaskMemFree. An empty
// input still allocates one byte, so a null result means only that memory ran out.
template <class T>
T* TaskCopy(const T* data, size_t count) {
    T* p = static_cast<T*>(CoTaskMemAlloc(count ? count * sizeof(T) : 1));
    if (p && count) std::memcpy(p, data, count * sizeof(T));
    return p;
}

// Makes a null-terminated task-memory copy. A string of 3 units allocates room for 4.
LPWSTR TaskString(const std::u16string& s) {
    LPWSTR p = static_cast<LPWSTR>(CoTaskMemAlloc((s.size() + 1) * sizeof(WCHAR)));
    if (!p) return nullptr;
    std::memcpy(p, s.data(), s.size() * sizeof(WCHAR));
    p[s.size()] = 0;
    return p;
}

// Sets one value on any attribute store through its public interface.
HRESULT SetOn(IMFAttributes* dest, REFGUID key, const AttributeStore::Value& v) {
    // The case numbers are positions in AttributeStore::Value; reordering its alternatives would
    // make std::get throw here.
    switch (v.index()) {
        case 0: return dest->SetUINT32(key, std::get<UINT32>(v));
        case 1: return dest->SetUINT64(key, std::get<UINT64>(v));
        case 2: return dest->SetDouble(key, std::get<double>(v));
        case 3: return dest->SetGUID(key, std::get<GUID>(v));
        case 4: return dest->SetString(key, std::get<std::u16string>(v).c_str());
        case 5: {
            const auto& blob = std::get<std::vector<UINT8>>(v);
            return dest->SetBlob(key, blob.data(), static_cast<UINT32>(blob.size()));
        }
        default: return dest->SetUnknown(key, std::get<ComPtr<IUnknown>>(v).Get());
    }
}

// Every item of `from` is in `to` with an equal value (to read through its interface).
bool AllIn(const std::vector<std::pair<GUID, AttributeStore::Value>>& from, IMFAttributes* to) {
    for (const auto& item : from) {
        BOOL same = FALSE;
        PROPVARIANT pv{};
        if (FAILED(AttributeValueToPropVariant(item.second, &pv))) return false;
        HRESULT hr = to->CompareItem(item.first, pv, &same);
        // Frees the copy made for this item before the result is judged, so the early return leaks
        // nothing.
        PropVariantClear(&pv);
        if (FAILED(hr) || !same) return false;
    }
    return true;
}

}  // namespace

// Indexed by the variant's position, so this table must keep the order of the alternatives in
// Value.
MF_ATTRIBUTE_TYPE AttributeValueType(const AttributeStore::Value& value) {
    static const MF_ATTRIBUTE_TYPE types[] = {MF_ATTRIBUTE_UINT32,  MF_ATTRIBUTE_UINT64, MF_ATTRIBUTE_DOUBLE,
                                              MF_ATTRIBUTE_GUID,    MF_ATTRIBUTE_STRING, MF_ATTRIBUTE_BLOB,
                                              MF_ATTRIBUTE_IUNKNOWN};
    return types[value.index()];
}

// Values of different types are unequal even when the numbers agree: a UINT32 of 5 does not equal
// a UINT64 of 5. Doubles follow ==, so NaN differs from itself.
bool AttributeValuesEqual(const AttributeStore::Value& a, const AttributeStore::Value& b) {
    if (a.index() != b.index()) return false;
    switch (a.index()) {
        case 0: return std::get<0>(a) == std::get<0>(b);
        case 1: return std::get<1>(a) == std::get<1>(b);
        case 2: return std::get<2>(a) == std::get<2>(b);
        case 3: return std::get<3>(a) == std::get<3>(b);
        case 4: return std::get<4>(a) == std::get<4>(b);
        case 5: return std::get<5>(a) == std::get<5>(b);
        // Interfaces are equal when the stored pointers are the same; the objects are not asked to
        // compare themselves.
        default: return std::get<6>(a).Get() == std::get<6>(b).Get();
    }
}

// Gives the caller an independent value to free with PropVariantClear: strings, GUIDs and blobs
// are copied into task memory and interfaces get an extra reference.
HRESULT AttributeValueToPropVariant(const AttributeStore::Value& value, PROPVARIANT* out) {
    if (!out) return E_POINTER;
    // Zeroing makes the type VT_EMPTY. The allocating cases set vt only after their allocation
    // succeeds, so clearing the value after a failure is harmless.
    std::memset(out, 0, sizeof(*out));
    switch (value.index()) {
        case 0:
            out->vt = VT_UI4;
            out->ulVal = std::get<UINT32>(value);
            return S_OK;
        case 1:
            out->vt = VT_UI8;
            out->uhVal = std::get<UINT64>(value);
            return S_OK;
        case 2:
            out->vt = VT_R8;
            out->dblVal = std::get<double>(value);
            return S_OK;
        case 3:
            out->puuid = TaskCopy(&std::get<GUID>(value), 1);
            if (!out->puuid) return E_OUTOFMEMORY;
            out->vt = VT_CLSID;
            return S_OK;
        case 4:
            out->pwszVal = TaskString(std::get<std::u16string>(value));
            if (!out->pwszVal) return E_OUTOFMEMORY;
            out->vt = VT_LPWSTR;
            return S_OK;
        case 5: {
            const auto& blob = std::get<std::vector<UINT8>>(value);
            out->caub.pElems = TaskCopy(blob.data(), blob.size());
            if (!out->caub.pElems) return E_OUTOFMEMORY;
            out->caub.cElems = static_cast<ULONG>(blob.size());
            out->vt = VT_VECTOR | VT_UI1;
            return S_OK;
        }
        default:
            out->punkVal = std::get<ComPtr<IUnknown>>(value).Get();
            // PropVariantClear will release this pointer, so it needs a reference of its own. A
            // null interface is passed on as VT_UNKNOWN with a null pointer.
            if (out->punkVal) out->punkVal->AddRef();
            out->vt = VT_UNKNOWN;
            return S_OK;
    }
}

// Copies what the PROPVARIANT holds, so the caller still owns and clears the input. On failure
// *out is left unchanged.
HRESULT AttributeValueFromPropVariant(const PROPVARIANT& in, AttributeStore::Value* out) {
    switch (in.vt) {
        case VT_UI4: *out = static_cast<UINT32>(in.ulVal); return S_OK;
        case VT_UI8: *out = static_cast<UINT64>(in.uhVal); return S_OK;
        case VT_R8: *out = in.dblVal; return S_OK;
        case VT_CLSID:
            if (!in.puuid) return E_INVALIDARG;
            *out = *in.puuid;
            return S_OK;
        case VT_LPWSTR:
            if (!in.pwszVal) return E_INVALIDARG;
            *out = std::u16string(in.pwszVal);
            return S_OK;
        case VT_VECTOR | VT_UI1:
            // A null pointer is accepted with a zero count and becomes an empty blob.
            if (!in.caub.pElems && in.caub.cElems) return E_INVALIDARG;
            *out = std::vector<UINT8>(in.caub.pElems, in.caub.pElems + in.caub.cElems);
            return S_OK;
        // A null interface is a valid value here, unlike a null string or GUID pointer.
        case VT_UNKNOWN: *out = ComPtr<IUnknown>(in.punkVal); return S_OK;
        // Only the seven types above can be stored; others, VT_EMPTY and VT_I4 among them, are
        // rejected rather than converted.
        default: return MF_E_INVALIDTYPE;
    }
}

// The caller must hold mutex_, and may use the returned pointer only until the lock is dropped or
// the list changes.
const AttributeStore::Value* AttributeStore::FindLocked(REFGUID key) const {
    for (const auto& item : items_)
        if (item.first == key) return &item.second;
    return nullptr;
}

// A known key keeps its position and gets the new value, even one of another type. A new key goes
// to the end, so indexes follow the order of first insertion and keys stay unique.
HRESULT AttributeStore::Set(REFGUID key, Value value) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (auto& item : items_) {
        if (item.first == key) {
            item.second = std::move(value);
            return S_OK;
        }
    }
    items_.emplace_back(key, std::move(value));
    return S_OK;
}

// Copies the value out under the lock, so callers can work on it afterwards without holding the
// mutex. A missing key and a value of another type give different errors, and numbers are not
// converted: reading a UINT32 as UINT64 gives MF_E_INVALIDTYPE.
template <class T>
HRESULT AttributeStore::GetTyped(REFGUID key, T* out) {
    if (!out) return E_POINTER;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const Value* v = FindLocked(key);
    if (!v) return MF_E_ATTRIBUTENOTFOUND;
    const T* typed = std::get_if<T>(v);
    if (!typed) return MF_E_INVALIDTYPE;
    *out = *typed;
    return S_OK;
}

HRESULT AttributeStore::GetItem(REFGUID key, PROPVARIANT* value) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const Value* v = FindLocked(key);
    if (!v) return MF_E_ATTRIBUTENOTFOUND;
    // With a null value the call only tests whether the key exists.
    return value ? AttributeValueToPropVariant(*v, value) : S_OK;
}

HRESULT AttributeStore::GetItemType(REFGUID key, MF_ATTRIBUTE_TYPE* type) {
    if (!type) return E_POINTER;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const Value* v = FindLocked(key);
    if (!v) return MF_E_ATTRIBUTENOTFOUND;
    *type = AttributeValueType(*v);
    return S_OK;
}

HRESULT AttributeStore::CompareItem(REFGUID key, REFPROPVARIANT value, BOOL* result) {
    if (!result) return E_POINTER;
    *result = FALSE;
    Value theirs;
    // A value of a type the store cannot hold cannot match, so the answer is FALSE with S_OK
    // rather than an error.
    if (FAILED(AttributeValueFromPropVariant(value, &theirs))) return S_OK;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const Value* ours = FindLocked(key);
    *result = ours && AttributeValuesEqual(*ours, theirs);
    return S_OK;
}

// Reads both stores in full, then compares by the requested match type. The other store may be any
// implementation, so it is reached only through its interface.
HRESULT AttributeStore::Compare(IMFAttributes* theirs, MF_ATTRIBUTES_MATCH_TYPE type, BOOL* result) {
    if (!result) return E_POINTER;
    if (!theirs) return E_POINTER;
    *result = FALSE;
    // Taken before the calls into theirs, so the mutex is not held meanwhile and two stores being
    // compared with each other do not wait on one another's locks here.
    auto ours = Snapshot();
    UINT32 theirCount = 0;
    HRESULT hr = theirs->GetCount(&theirCount);
    if (FAILED(hr)) return hr;
    std::vector<std::pair<GUID, Value>> their;
    for (UINT32 i = 0; i < theirCount; ++i) {
        GUID key{};
        PROPVARIANT pv{};
        hr = theirs->GetItemByIndex(i, &key, &pv);
        if (FAILED(hr)) return hr;
        Value v;
        hr = AttributeValueFromPropVariant(pv, &v);
        // Cleared before the result is checked, so a failed conversion does not leak the item.
        PropVariantClear(&pv);
        if (FAILED(hr)) return hr;
        their.emplace_back(key, std::move(v));
    }
    // Checks their items directly against the live list. The lock can span the whole loop because
    // nothing in it calls into the other store.
    auto allInOurs = [this](const std::vector<std::pair<GUID, Value>>& items) {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        return std::all_of(items.begin(), items.end(), [this](const std::pair<GUID, Value>& item) {
            const Value* v = FindLocked(item.first);
            return v && AttributeValuesEqual(*v, item.second);
        });
    };
    // With ours {A=1, B=2} and theirs {A=1}: OUR_ITEMS is false because B is missing there,
    // THEIR_ITEMS is true, ALL_ITEMS is false because the counts differ, INTERSECTION is true
    // because the shared A agrees, and SMALLER is true because theirs is the smaller set and is
    // contained in ours.
    switch (type) {
        case MF_ATTRIBUTES_MATCH_OUR_ITEMS: *result = AllIn(ours, theirs); break;
        case MF_ATTRIBUTES_MATCH_THEIR_ITEMS: *result = allInOurs(their); break;
        // Equal counts plus containment one way is enough, because keys added through Set are
        // unique.
        case MF_ATTRIBUTES_MATCH_ALL_ITEMS: *result = ours.size() == their.size() && AllIn(ours, theirs); break;
        case MF_ATTRIBUTES_MATCH_INTERSECTION: {
            std::lock_guard<std::recursive_mutex> lock(mutex_);
            *result = std::all_of(their.begin(), their.end(), [this](const std::pair<GUID, Value>& item) {
                const Value* v = FindLocked(item.first);
                // A key we lack is outside the intersection and does not count against the match,
                // so stores with no common key match.
                return !v || AttributeValuesEqual(*v, item.second);
            });
            break;
        }
        case MF_ATTRIBUTES_MATCH_SMALLER:
            *result = ours.size() <= their.size() ? AllIn(ours, theirs) : allInOurs(their);
            break;
        default: return E_INVALIDARG;
    }
    return S_OK;
}

HRESULT AttributeStore::GetUINT32(REFGUID key, UINT32* value) { return GetTyped(key, value); }
HRESULT AttributeStore::GetUINT64(REFGUID key, UINT64* value) { return GetTyped(key, value); }
HRESULT AttributeStore::GetDouble(REFGUID key, double* value) { return GetTyped(key, value); }
HRESULT AttributeStore::GetGUID(REFGUID key, GUID* value) { return GetTyped(key, value); }

// The length is in UTF-16 units and leaves out the terminator.
HRESULT AttributeStore::GetStringLength(REFGUID key, UINT32* length) {
    if (!length) return E_POINTER;
    std::u16string s;
    HRESULT hr = GetTyped(key, &s);
    if (SUCCEEDED(hr)) *length = static_cast<UINT32>(s.size());
    return hr;
}

HRESULT AttributeStore::GetString(REFGUID key, LPWSTR value, UINT32 size, UINT32* length) {
    if (!value) return E_POINTER;
    std::u16string s;
    HRESULT hr = GetTyped(key, &s);
    if (FAILED(hr)) return hr;
    // Reported before the size check, so a caller whose buffer is too small learns the length it
    // needs.
    if (length) *length = static_cast<UINT32>(s.size());
    // The terminator needs a place too: "abc" reports length 3 but takes a buffer of 4 units.
    if (size < s.size() + 1) return TQ_E_NOT_SUFFICIENT_BUFFER;
    std::memcpy(value, s.c_str(), (s.size() + 1) * sizeof(WCHAR));
    return S_OK;
}

// On success the caller frees *value with CoTaskMemFree. On failures after the pointer check,
// *value is null and the length, if asked for, is 0.
HRESULT AttributeStore::GetAllocatedString(REFGUID key, LPWSTR* value, UINT32* length) {
    if (!value) return E_POINTER;  // the length is optional
    *value = nullptr;
    if (length) *length = 0;
    std::u16string s;
    HRESULT hr = GetTyped(key, &s);
    if (FAILED(hr)) return hr;
    *value = TaskString(s);
    if (!*value) return E_OUTOFMEMORY;
    if (length) *length = static_cast<UINT32>(s.size());
    return S_OK;
}

HRESULT AttributeStore::GetBlobSize(REFGUID key, UINT32* size) {
    if (!size) return E_POINTER;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const Value* v = FindLocked(key);
    if (!v) return MF_E_ATTRIBUTENOTFOUND;
    // Looks at the stored blob in place instead of using GetTyped, which would copy the bytes just
    // to count them.
    const auto* blob = std::get_if<std::vector<UINT8>>(v);
    if (!blob) return MF_E_INVALIDTYPE;
    *size = static_cast<UINT32>(blob->size());
    return S_OK;
}

HRESULT AttributeStore::GetBlob(REFGUID key, UINT8* buf, UINT32 bufSize, UINT32* blobSize) {
    if (!buf) return E_POINTER;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const Value* v = FindLocked(key);
    if (!v) return MF_E_ATTRIBUTENOTFOUND;
    const auto* blob = std::get_if<std::vector<UINT8>>(v);
    if (!blob) return MF_E_INVALIDTYPE;
    // Set even when the buffer turns out too small, so the caller can retry with the right size.
    if (blobSize) *blobSize = static_cast<UINT32>(blob->size());
    if (bufSize < blob->size()) return TQ_E_NOT_SUFFICIENT_BUFFER;
    if (!blob->empty()) std::memcpy(buf, blob->data(), blob->size());
    return S_OK;
}

HRESULT AttributeStore::GetAllocatedBlob(REFGUID key, UINT8** buf, UINT32* size) {
    if (!buf || !size) return E_POINTER;
    *buf = nullptr;
    *size = 0;
    std::vector<UINT8> blob;
    HRESULT hr = GetTyped(key, &blob);
    if (FAILED(hr)) return hr;
    *buf = TaskCopy(blob.data(), blob.size());
    if (!*buf) return E_OUTOFMEMORY;
    *size = static_cast<UINT32>(blob.size());
    return S_OK;
}

HRESULT AttributeStore::GetUnknown(REFGUID key, REFIID riid, LPVOID* ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    ComPtr<IUnknown> unknown;
    HRESULT hr = GetTyped(key, &unknown);
    if (FAILED(hr)) return hr;
    // A stored null interface is a found attribute with nothing to query, which is reported
    // differently from a missing key.
    if (!unknown) return E_NOINTERFACE;
    // Runs outside the lock; the local reference keeps the object alive if the attribute is
    // deleted meanwhile.
    return unknown->QueryInterface(riid, ppv);
}

HRESULT AttributeStore::SetItem(REFGUID key, REFPROPVARIANT value) {
    Value v;
    HRESULT hr = AttributeValueFromPropVariant(value, &v);
    // An unsupported value is refused before Set, so an existing attribute under the key keeps its
    // old value.
    if (FAILED(hr)) return hr;
    return Set(key, std::move(v));
}

// Deleting a key that is not present also succeeds.
HRESULT AttributeStore::DeleteItem(REFGUID key) {
    std::vector<std::pair<GUID, Value>> removed;  // released after the lock is dropped
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it = std::find_if(items_.begin(), items_.end(), [&](const auto& item) { return item.first == key; });
    if (it != items_.end()) {
        removed.push_back(std::move(*it));
        items_.erase(it);
    }
    return S_OK;
}

HRESULT AttributeStore::DeleteAllItems() {
    // Must stay declared above the lock: locals are destroyed in reverse order, so interfaces held
    // by the items are released after the mutex is free.
    std::vector<std::pair<GUID, Value>> removed;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    removed.swap(items_);
    return S_OK;
}

HRESULT AttributeStore::SetString(REFGUID key, LPCWSTR value) {
    if (!value) return E_POINTER;
    return Set(key, Value(std::u16string(value)));
}

HRESULT AttributeStore::SetBlob(REFGUID key, const UINT8* buf, UINT32 bufSize) {
    // A null buffer is allowed only with size 0, which stores an empty blob.
    if (!buf && bufSize) return E_POINTER;
    return Set(key, Value(std::vector<UINT8>(buf, buf + bufSize)));
}

// A null interface is stored as a value, so the key then exists although GetUnknown returns
// E_NOINTERFACE for it.
HRESULT AttributeStore::SetUnknown(REFGUID key, IUnknown* unknown) {
    return Set(key, Value(ComPtr<IUnknown>(unknown)));
}

// Holds the mutex until UnlockStore, which must be called on the same thread, once per LockStore.
// The mutex is recursive so that this thread can still use the other methods in between.
HRESULT AttributeStore::LockStore() {
    mutex_.lock();
    return S_OK;
}

HRESULT AttributeStore::UnlockStore() {
    mutex_.unlock();
    return S_OK;
}

HRESULT AttributeStore::GetCount(UINT32* items) {
    if (!items) return E_POINTER;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    *items = static_cast<UINT32>(items_.size());
    return S_OK;
}

// An index stays meaningful only while the list is unchanged, since a deletion shifts later items
// down. Hold LockStore around a loop from GetCount if other threads may write.
HRESULT AttributeStore::GetItemByIndex(UINT32 index, GUID* key, PROPVARIANT* value) {
    if (!key) return E_POINTER;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (index >= items_.size()) return E_INVALIDARG;
    *key = items_[index].first;
    // A null value asks for the key alone.
    return value ? AttributeValueToPropVariant(items_[index].second, value) : S_OK;
}

HRESULT AttributeStore::CopyAllItems(IMFAttributes* dest) {
    if (!dest) return E_POINTER;
    // Copied before the destination is cleared, so copying a store onto itself keeps its items.
    auto items = Snapshot();
    HRESULT hr = dest->DeleteAllItems();
    // Stops at the first failure, leaving the destination with the items copied so far.
    for (size_t i = 0; SUCCEEDED(hr) && i < items.size(); ++i) hr = SetOn(dest, items[i].first, items[i].second);
    return hr;
}

// Copies the list under the lock; interface values in the copy hold references of their own.
std::vector<std::pair<GUID, AttributeStore::Value>> AttributeStore::Snapshot() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return items_;
}

// Replaces the whole list without checking for repeated keys. The old items move into the
// parameter, which outlives the lock, so they are released after the unlock.
void AttributeStore::Assign(std::vector<std::pair<GUID, Value>> items) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    items_.swap(items);
}

HRESULT AttributeStore::SetUtf8String(REFGUID key, const std::string& utf8) {
    glong written = 0;
    gunichar2* wide = g_utf8_to_utf16(utf8.c_str(), static_cast<glong>(utf8.size()), nullptr, &written, nullptr);
    // Null means the input was not valid UTF-8; the attribute then keeps any earlier value.
    if (!wide) return E_INVALIDARG;
    // The count is in UTF-16 units, not bytes or characters: a character beyond U+FFFF takes four
    // UTF-8 bytes and two units.
    std::u16string s(reinterpret_cast<const char16_t*>(wide), static_cast<size_t>(written));
    g_free(wide);
    return Set(key, Value(std::move(s)));
}

// Returns an empty string for a missing key, a value of another type or text that is not valid
// UTF-16, so callers cannot tell these from a stored empty string.
std::string AttributeStore::GetUtf8String(REFGUID key) {
    std::u16string s;
    if (FAILED(GetTyped(key, &s))) return {};
    gchar* utf8 = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(s.c_str()), static_cast<glong>(s.size()), nullptr,
                                  nullptr, nullptr);
    std::string r = utf8 ? utf8 : "";
    g_free(utf8);
    return r;
}
