// SPDX-License-Identifier: LGPL-2.1-or-later
// COM strings. Layout of a BSTR of n units: a 32-bit byte count (2n), then the n UTF-16 units,
// then a NUL unit; the BSTR points at the first unit. Blocks are malloc'ed, so the string is
// freed only with SysFreeString.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr UINT kMaxUnits = (UINT32_MAX - sizeof(uint32_t) - sizeof(OLECHAR)) / sizeof(OLECHAR);

uint32_t* PrefixOf(BSTR bstr) { return reinterpret_cast<uint32_t*>(bstr) - 1; }

UINT UnitsOf(const OLECHAR* text) {
    UINT n = 0;
    while (text[n]) ++n;
    return n;
}

// A new BSTR of `cch` units copied from `text` (zeroed when text is null); null when memory is
// exhausted or cch is beyond any string.
BSTR Allocate(const OLECHAR* text, UINT cch) {
    if (cch > kMaxUnits) return nullptr;
    const size_t bytes = static_cast<size_t>(cch) * sizeof(OLECHAR);
    auto* block = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) + bytes + sizeof(OLECHAR)));
    if (!block) return nullptr;
    block[0] = static_cast<uint32_t>(bytes);
    BSTR bstr = reinterpret_cast<BSTR>(block + 1);
    if (text)
        std::memcpy(bstr, text, bytes);
    else
        std::memset(bstr, 0, bytes);
    bstr[cch] = 0;
    return bstr;
}

}  // namespace

// A new BSTR holding the NUL-terminated `psz`; null for a null psz or exhausted memory. Any
// thread; the caller frees with SysFreeString.
TQ_PLATFORM_API BSTR WINAPI SysAllocString(const OLECHAR* psz) { return psz ? Allocate(psz, UnitsOf(psz)) : nullptr; }

// A new BSTR of `cch` units from `str` (which may hold NULs); a null str gives cch zero units.
// Any thread; the caller frees with SysFreeString.
TQ_PLATFORM_API BSTR WINAPI SysAllocStringLen(const OLECHAR* str, UINT cch) { return Allocate(str, cch); }

// Replaces *pbstr by a new BSTR of `cch` units from `psz` (zeroed for a null psz); psz may point
// into the old string. FALSE (the old string kept) for a null pbstr or exhausted memory. Any
// thread.
TQ_PLATFORM_API INT WINAPI SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT cch) {
    if (!pbstr) return FALSE;
    BSTR replacement = Allocate(psz, cch);
    if (!replacement) return FALSE;
    SysFreeString(*pbstr);
    *pbstr = replacement;
    return TRUE;
}

// Replaces *pbstr by a copy of the NUL-terminated `psz` (a null psz gives an empty string).
// Any thread.
TQ_PLATFORM_API INT WINAPI SysReAllocString(BSTR* pbstr, const OLECHAR* psz) {
    return SysReAllocStringLen(pbstr, psz ? psz : u"", psz ? UnitsOf(psz) : 0);
}

// Frees a BSTR; null is allowed. Any thread.
TQ_PLATFORM_API void WINAPI SysFreeString(BSTR bstr) {
    if (bstr) std::free(PrefixOf(bstr));
}

// The number of units of a BSTR (from its prefix, so NULs inside count); 0 for null. Any thread.
TQ_PLATFORM_API UINT WINAPI SysStringLen(BSTR bstr) { return bstr ? *PrefixOf(bstr) / sizeof(OLECHAR) : 0; }

// The number of bytes of a BSTR, without the closing NUL; 0 for null. Any thread.
TQ_PLATFORM_API UINT WINAPI SysStringByteLen(BSTR bstr) { return bstr ? *PrefixOf(bstr) : 0; }
