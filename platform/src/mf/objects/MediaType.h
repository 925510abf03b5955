// SPDX-License-Identifier: LGPL-2.1-or-later
// A media type: attributes plus the IMFMediaType questions answered from them.
//
// IsCompressedFormat answers MF_MT_COMPRESSED when it is set; otherwise a type is compressed
// unless MF_MT_ALL_SAMPLES_INDEPENDENT says every sample stands alone.
#pragma once

#include "AttributesImpl.h"
#include "ComObject.h"

class MediaType final : public ComObject<AttributesImpl<IMFMediaType>> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    HRESULT STDMETHODCALLTYPE GetMajorType(GUID* majorType) override;
    HRESULT STDMETHODCALLTYPE IsCompressedFormat(BOOL* compressed) override;
    HRESULT STDMETHODCALLTYPE IsEqual(IMFMediaType* other, DWORD* flags) override;
    HRESULT STDMETHODCALLTYPE GetRepresentation(GUID representation, LPVOID* ppv) override;
    HRESULT STDMETHODCALLTYPE FreeRepresentation(GUID representation, LPVOID pv) override;
};

// The flags IsEqual sets for the parts that match.
#define MF_MEDIATYPE_EQUAL_MAJOR_TYPES 0x1u
#define MF_MEDIATYPE_EQUAL_FORMAT_TYPES 0x2u
#define MF_MEDIATYPE_EQUAL_FORMAT_DATA 0x4u
#define MF_MEDIATYPE_EQUAL_FORMAT_USER_DATA 0x8u
