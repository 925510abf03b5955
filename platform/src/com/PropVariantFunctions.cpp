// SPDX-License-Identifier: LGPL-2.1-or-later
// Variants: what they own (strings, interface references, task memory blocks) and how that is
// copied and given up.
#include <windows.h>

#include <cstring>

namespace {

constexpr HRESULT kDispEBadVarType = TQ_HR(0x80020008);

bool IsKnownType(VARTYPE vt) {
    switch (vt) {
        case VT_EMPTY:
        case VT_I4:
        case VT_R4:
        case VT_R8:
        case VT_BSTR:
        case VT_UNKNOWN:
        case VT_UI1:
        case VT_UI4:
        case VT_I8:
        case VT_UI8:
        case VT_LPWSTR:
        case VT_BLOB:
        case VT_CLSID:
        case VT_VECTOR | VT_UI1: return true;
        default: return false;
    }
}

// A task memory copy of `bytes` bytes; null for no bytes. Sets *ok false when memory runs out.
void* CopyBlock(const void* from, size_t bytes, bool* ok) {
    if (!from || bytes == 0) return nullptr;
    void* to = CoTaskMemAlloc(bytes);
    if (!to) {
        *ok = false;
        return nullptr;
    }
    std::memcpy(to, from, bytes);
    return to;
}

size_t WideBytes(LPCWSTR text) {
    size_t n = 0;
    while (text[n]) ++n;
    return (n + 1) * sizeof(WCHAR);
}

// Fills the owned part of `dst` (already a bitwise copy of src) with copies of its own.
bool CopyOwned(PROPVARIANT* dst, const PROPVARIANT& src) {
    bool ok = true;
    switch (src.vt) {
        case VT_BSTR:
            if (src.bstrVal) {
                dst->bstrVal = SysAllocStringLen(src.bstrVal, SysStringLen(src.bstrVal));
                ok = dst->bstrVal != nullptr;
            }
            break;
        case VT_LPWSTR:
            dst->pwszVal =
                src.pwszVal ? static_cast<LPWSTR>(CopyBlock(src.pwszVal, WideBytes(src.pwszVal), &ok)) : nullptr;
            break;
        case VT_CLSID: dst->puuid = static_cast<GUID*>(CopyBlock(src.puuid, sizeof(GUID), &ok)); break;
        case VT_BLOB:
        case VT_VECTOR | VT_UI1:
            dst->caub.pElems = static_cast<BYTE*>(CopyBlock(src.caub.pElems, src.caub.cElems, &ok));
            break;
        case VT_UNKNOWN:
            if (src.punkVal) src.punkVal->AddRef();  // the copy holds a reference of its own
            break;
        default: break;
    }
    return ok;
}

}  // namespace

// Makes `pv` empty (VT_EMPTY). Any thread.
TQ_PLATFORM_API void WINAPI PropVariantInit(PROPVARIANT* pv) {
    if (pv) std::memset(pv, 0, sizeof *pv);
}

// Gives up what `pv` owns (BSTR: SysFreeString; LPWSTR, CLSID, BLOB and byte vectors:
// CoTaskMemFree; IUnknown: Release) and makes it empty. DISP_E_BADVARTYPE (pv untouched) for a
// type the platform does not know, E_INVALIDARG for null. Any thread.
TQ_PLATFORM_API HRESULT WINAPI PropVariantClear(PROPVARIANT* pv) {
    if (!pv) return E_INVALIDARG;
    if (!IsKnownType(pv->vt)) return kDispEBadVarType;
    switch (pv->vt) {
        case VT_BSTR: SysFreeString(pv->bstrVal); break;
        case VT_LPWSTR: CoTaskMemFree(pv->pwszVal); break;
        case VT_CLSID: CoTaskMemFree(pv->puuid); break;
        case VT_BLOB:
        case VT_VECTOR | VT_UI1: CoTaskMemFree(pv->caub.pElems); break;
        case VT_UNKNOWN:
            if (pv->punkVal) pv->punkVal->Release();
            break;
        default: break;
    }
    PropVariantInit(pv);
    return S_OK;
}

// Makes `dst` a deep copy of `src`: strings and blocks are copied, an interface gets a reference
// of its own. dst's previous content is not given up (clear it first). On failure dst is
// empty: E_OUTOFMEMORY, DISP_E_BADVARTYPE, E_INVALIDARG for null arguments. Any thread.
TQ_PLATFORM_API HRESULT WINAPI PropVariantCopy(PROPVARIANT* dst, const PROPVARIANT* src) {
    if (!dst || !src) return E_INVALIDARG;
    const PROPVARIANT source = *src;  // dst may be src
    PropVariantInit(dst);
    if (!IsKnownType(source.vt)) return kDispEBadVarType;
    PROPVARIANT copy = source;
    // A failed copy leaves its one owned field null, so nothing of the source is given up.
    if (!CopyOwned(&copy, source)) return E_OUTOFMEMORY;
    *dst = copy;
    return S_OK;
}
