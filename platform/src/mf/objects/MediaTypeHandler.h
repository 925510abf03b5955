// SPDX-License-Identifier: LGPL-2.1-or-later
// The media types a stream offers and the one chosen. The framework's streams offer one type
// each (what discovery found); the current type starts as the first.
//
// Thread safety: the offered types are fixed at construction; the current type is guarded by
// mutex_.
#pragma once

#include "ComObject.h"

#include <mfidl.h>

#include <mutex>
#include <vector>

class MediaTypeHandler final : public ComObject<IMFMediaTypeHandler> {
public:
    explicit MediaTypeHandler(std::vector<ComPtr<IMFMediaType>> types);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    HRESULT STDMETHODCALLTYPE IsMediaTypeSupported(IMFMediaType* type, IMFMediaType** closest) override;
    HRESULT STDMETHODCALLTYPE GetMediaTypeCount(DWORD* count) override;
    HRESULT STDMETHODCALLTYPE GetMediaTypeByIndex(DWORD index, IMFMediaType** type) override;
    HRESULT STDMETHODCALLTYPE SetCurrentMediaType(IMFMediaType* type) override;
    HRESULT STDMETHODCALLTYPE GetCurrentMediaType(IMFMediaType** type) override;
    HRESULT STDMETHODCALLTYPE GetMajorType(GUID* majorType) override;

private:
    // Immutable after construction.
    const std::vector<ComPtr<IMFMediaType>> types_;
    // Guarded by mutex_.
    std::mutex mutex_;
    ComPtr<IMFMediaType> current_;
};
