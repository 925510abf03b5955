// SPDX-License-Identifier: LGPL-2.1-or-later
#include "MediaType.h"

#include <mfapi.h>

// Answers the IMFMediaType questions from the object's own attribute store, so a media type has no
// state beyond its attributes and a changed attribute shows in the next answer. The same pointer
// value serves both interfaces, since IMFMediaType derives from IMFAttributes.
HRESULT MediaType::QueryInterface(REFIID riid, void** ppv) {
    return ComQueryInterface(riid, ppv,
                             {{&IID_IMFMediaType, static_cast<IMFMediaType*>(this)},
                              {&IID_IMFAttributes, static_cast<IMFAttributes*>(this)}});
}

HRESULT MediaType::GetMajorType(GUID* majorType) {
    if (!majorType) return E_POINTER;
    return Attributes().GetGUID(MF_MT_MAJOR_TYPE, majorType);
}

HRESULT MediaType::IsCompressedFormat(BOOL* compressed) {
    if (!compressed) return E_POINTER;
    UINT32 value = 0;
    if (SUCCEEDED(Attributes().GetUINT32(MF_MT_COMPRESSED, &value))) {
        *compressed = value ? TRUE : FALSE;
        return S_OK;
    }
    // The result is ignored on purpose: a missing key leaves 0, which reads as compressed. With
    // only MF_MT_ALL_SAMPLES_INDEPENDENT set to 1, the answer is FALSE.
    UINT32 independent = 0;
    Attributes().GetUINT32(MF_MT_ALL_SAMPLES_INDEPENDENT, &independent);
    *compressed = independent ? FALSE : TRUE;
    return S_OK;
}

// S_OK when every part matches, S_FALSE otherwise; flags say which parts match. The format
// data are the items other than the major type and subtype.
HRESULT MediaType::IsEqual(IMFMediaType* other, DWORD* flags) {
    if (!other || !flags) return E_POINTER;
    *flags = 0;
    GUID ours{}, theirs{};
    // Both sides need a major type; without one the comparison fails and flags stays 0.
    if (FAILED(GetMajorType(&ours)) || FAILED(other->GetMajorType(&theirs))) return E_INVALIDARG;
    if (ours == theirs) *flags |= MF_MEDIATYPE_EQUAL_MAJOR_TYPES;
    GUID ourSub{}, theirSub{};
    HRESULT a = Attributes().GetGUID(MF_MT_SUBTYPE, &ourSub);
    HRESULT b = other->GetGUID(MF_MT_SUBTYPE, &theirSub);
    // Two types that both lack a subtype match here, while a subtype on one side only does not.
    if (SUCCEEDED(a) == SUCCEEDED(b) && ourSub == theirSub) *flags |= MF_MEDIATYPE_EQUAL_FORMAT_TYPES;
    BOOL same = FALSE;
    if (SUCCEEDED(Attributes().Compare(other, MF_ATTRIBUTES_MATCH_ALL_ITEMS, &same)) && same)
        *flags |= MF_MEDIATYPE_EQUAL_FORMAT_DATA;
    *flags |= MF_MEDIATYPE_EQUAL_FORMAT_USER_DATA;  // no user data is kept apart
    const DWORD all = MF_MEDIATYPE_EQUAL_MAJOR_TYPES | MF_MEDIATYPE_EQUAL_FORMAT_TYPES |
                      MF_MEDIATYPE_EQUAL_FORMAT_DATA | MF_MEDIATYPE_EQUAL_FORMAT_USER_DATA;
    // A pair that differs only in, say, frame size yields 0x1 | 0x2 | 0x8 = 0xB and S_FALSE.
    // S_FALSE passes SUCCEEDED, so callers must test for S_OK.
    return *flags == all ? S_OK : S_FALSE;
}

HRESULT MediaType::GetRepresentation(GUID representation, LPVOID* ppv) {
    if (ppv) *ppv = nullptr;
    return MF_E_UNSUPPORTED_REPRESENTATION;
}

HRESULT MediaType::FreeRepresentation(GUID representation, LPVOID pv) { return MF_E_UNSUPPORTED_REPRESENTATION; }

// Makes an empty media type. Any thread; the caller owns the returned reference.
HRESULT WINAPI MFCreateMediaType(IMFMediaType** type) {
    if (!type) return E_POINTER;
    *type = nullptr;
    // Allocation can throw, and no exception may cross the COM boundary.
    try {
        *type = MakeComObject<MediaType>().Detach();
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}
