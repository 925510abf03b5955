// SPDX-License-Identifier: LGPL-2.1-or-later
#include "MediaTypeHandler.h"

#include <mfapi.h>

// Offers a list of media types and tracks the current one, which starts as the first offered, or
// null for an empty list. Setting a type goes through the support check first. The mutex guards
// only current_; the methods here read types_ without it because none of them changes the list.
MediaTypeHandler::MediaTypeHandler(std::vector<ComPtr<IMFMediaType>> types)
    : types_(std::move(types)), current_(types_.empty() ? ComPtr<IMFMediaType>() : types_.front()) {}

HRESULT MediaTypeHandler::QueryInterface(REFIID riid, void** ppv) {
    return ComQueryInterface(riid, ppv, {{&IID_IMFMediaTypeHandler, static_cast<IMFMediaTypeHandler*>(this)}});
}

// Supported when an offered type matches it in major type, subtype and format data.
HRESULT MediaTypeHandler::IsMediaTypeSupported(IMFMediaType* type, IMFMediaType** closest) {
    if (closest) *closest = nullptr;
    if (!type) return E_POINTER;
    for (const auto& offered : types_) {
        DWORD flags = 0;
        // S_FALSE means a partial match, so SUCCEEDED would accept too much.
        if (offered->IsEqual(type, &flags) == S_OK) return S_OK;
    }
    return MF_E_INVALIDMEDIATYPE;
}

HRESULT MediaTypeHandler::GetMediaTypeCount(DWORD* count) {
    if (!count) return E_POINTER;
    *count = static_cast<DWORD>(types_.size());
    return S_OK;
}

HRESULT MediaTypeHandler::GetMediaTypeByIndex(DWORD index, IMFMediaType** type) {
    if (!type) return E_POINTER;
    *type = nullptr;
    // With two types, indexes 0 and 1 are valid and 2 ends the enumeration.
    if (index >= types_.size()) return MF_E_NO_MORE_TYPES;
    return ComReturn(types_[index], type);
}

HRESULT MediaTypeHandler::SetCurrentMediaType(IMFMediaType* type) {
    if (!type) return E_POINTER;
    // Runs before the lock, so no foreign IsEqual work happens under the mutex; a rejected type
    // leaves current_ as it was.
    HRESULT hr = IsMediaTypeSupported(type, nullptr);
    if (FAILED(hr)) return hr;
    std::lock_guard<std::mutex> lock(mutex_);
    current_ = ComPtr<IMFMediaType>(type);
    return S_OK;
}

HRESULT MediaTypeHandler::GetCurrentMediaType(IMFMediaType** type) {
    if (!type) return E_POINTER;
    *type = nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    // Happens only for an empty list, which also rejects every type set later.
    if (!current_) return MF_E_NOT_INITIALIZED;
    return ComReturn(current_, type);
}

HRESULT MediaTypeHandler::GetMajorType(GUID* majorType) {
    if (!majorType) return E_POINTER;
    ComPtr<IMFMediaType> type;
    // Holds its own reference, so another thread may replace current_ during the query.
    HRESULT hr = GetCurrentMediaType(type.ReleaseAndGetAddressOf());
    if (SUCCEEDED(hr)) hr = type->GetMajorType(majorType);
    return hr;
}
