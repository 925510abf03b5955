// SPDX-License-Identifier: LGPL-2.1-or-later
// Strings of a module's string table. The table is stored in blocks of 16 strings: string id
// lives in block id / 16 + 1 (an RT_STRING resource) at position id % 16; each string is a
// WORD count of UTF-16 units followed by the units, without NUL.
#include "kernel/Guarded.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The units of string `id` (pointing into the module's data) and their count; false when the
// table has no such string (an empty string counts as missing).
bool FindString(HINSTANCE instance, UINT id, const BYTE** units, size_t* count) {
    HRSRC block = FindResourceW(instance, MAKEINTRESOURCEW(id / 16 + 1), RT_STRING);
    const BYTE* data = block ? static_cast<const BYTE*>(LockResource(LoadResource(instance, block))) : nullptr;
    if (!data) return false;
    const size_t size = SizeofResource(instance, block);
    size_t offset = 0;
    for (UINT index = 0;; ++index) {
        if (offset + 2 > size) return false;
        WORD length;
        std::memcpy(&length, data + offset, sizeof length);
        offset += 2;
        if (offset + length * 2u > size) return false;
        if (index == id % 16) {
            *units = data + offset;
            *count = length;
            return length > 0;
        }
        offset += length * 2u;
    }
}

std::u16string StringAt(const BYTE* units, size_t count) {
    std::u16string text(count, u'\0');
    std::memcpy(&text[0], units, count * sizeof(char16_t));
    return text;
}

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }

}  // namespace

// Copies string `id` of the module's string table into `buffer` as UTF-16, cut to bufferMax - 1
// units and NUL-terminated; returns the units copied. With bufferMax 0, *(LPCWSTR*)buffer
// receives a read-only pointer to the string in the module's data (not NUL-terminated) and the
// result is its length. 0 for a missing string (buffer then holds an empty string). Any thread.
TQ_PLATFORM_API int WINAPI LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax) {
    if (!buffer || bufferMax < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const BYTE* units = nullptr;
    size_t count = 0;
    const bool found = FindString(instance, id, &units, &count);
    if (bufferMax == 0) {
        *reinterpret_cast<LPCWSTR*>(buffer) = found ? reinterpret_cast<LPCWSTR>(units) : nullptr;
        return found ? static_cast<int>(count) : 0;
    }
    const size_t copied = found ? std::min(count, static_cast<size_t>(bufferMax - 1)) : 0;
    if (copied) std::memcpy(buffer, units, copied * sizeof(WCHAR));
    buffer[copied] = 0;
    if (!found) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return static_cast<int>(copied);
}

// Copies string `id` of the module's string table into `buffer` in the process code page
// (WideCharToMultiByte with CP_ACP: characters the code page lacks become '?'), cut to whole
// characters within bufferMax - 1 bytes and NUL-terminated; returns the bytes copied. 0 for a
// missing string or bufferMax 0. Any thread.
TQ_PLATFORM_API int WINAPI LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax) {
    if (!buffer || bufferMax <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    buffer[0] = 0;
    const BYTE* units = nullptr;
    size_t count = 0;
    if (!FindString(instance, id, &units, &count)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    return tq::CallGuarded<int>(0, [&] {
        const std::u16string text = StringAt(units, count);
        const size_t room = static_cast<size_t>(bufferMax - 1);
        size_t used = 0;
        // One character at a time, so that a cut never splits a multi-byte character.
        for (size_t i = 0; i < text.size();) {
            const int step = IsHighSurrogate(text[i]) && i + 1 < text.size() ? 2 : 1;
            char bytes[8];
            const int n = WideCharToMultiByte(CP_ACP, 0, &text[i], step, bytes, sizeof bytes, nullptr, nullptr);
            if (n <= 0 || used + static_cast<size_t>(n) > room) break;
            std::memcpy(buffer + used, bytes, static_cast<size_t>(n));
            used += static_cast<size_t>(n);
            i += static_cast<size_t>(step);
        }
        buffer[used] = 0;
        return static_cast<int>(used);
    });
}
