// SPDX-License-Identifier: LGPL-2.1-or-later
#include "resources/ResourceTable.h"

#include <cstring>
#include <functional>

namespace tq {

namespace {

// Walks a block of memory into a vector of entries, then answers lookups from it. The constructor
// stops at the first entry that does not fit, with ReadId moving the read position past each
// identifier. Names from the data and from callers both pass through Upper, so equality is a plain
// comparison. Find returns pointers into entries_, which Owns recognises by address.
constexpr WORD kOrdinalMark = 0xFFFF;
constexpr size_t kFixedTail = 16;  // DataVersion, MemoryFlags, LanguageId, Version, Characteristics

// Rounds up to a multiple of 4: 37 gives 40, 40 stays 40.
size_t Align4(size_t n) { return (n + 3) & ~static_cast<size_t>(3); }

// Copied bytewise, so the address need not be aligned for T.
template <class T>
T Read(const BYTE* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

// Reads a type or name field at `p` (not beyond `end`); advances p. False when malformed.
bool ReadId(const BYTE* base, size_t& p, size_t end, ResourceId* id) {
    if (p + 2 > end) return false;
    if (Read<WORD>(base + p) == kOrdinalMark) {
        // An ordinal takes 4 bytes, the mark and then its value.
        if (p + 4 > end) return false;
        id->isOrdinal = true;
        id->ordinal = Read<WORD>(base + p + 2);
        p += 4;
        return true;
    }
    id->isOrdinal = false;
    for (;;) {
        if (p + 2 > end) return false;
        const char16_t c = Read<char16_t>(base + p);
        p += 2;
        if (c == 0) return true;
        id->name += Upper(c);
    }
}

}  // namespace

ResourceId ResourceId::FromApi(LPCWSTR id) {
    ResourceId result;
    if (IS_INTRESOURCE(id)) {
        result.ordinal = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(id));
        return result;
    }
    // Digits count up to the first other character: "#12" gives 1 * 10 + 2 = 12, and "#" alone
    // gives 0.
    if (id[0] == u'#') {
        unsigned value = 0;
        for (const WCHAR* c = id + 1; *c >= u'0' && *c <= u'9'; ++c)
            value = value * 10 + static_cast<unsigned>(*c - u'0');
        result.ordinal = static_cast<WORD>(value);
        return result;
    }
    result.isOrdinal = false;
    for (const WCHAR* c = id; *c; ++c) result.name += Upper(*c);
    return result;
}

bool ResourceId::operator==(const ResourceId& other) const {
    if (isOrdinal != other.isOrdinal) return false;
    return isOrdinal ? ordinal == other.ordinal : name == other.name;
}

ResourceTable::ResourceTable(const void* data, size_t size) {
    const auto* base = static_cast<const BYTE*>(data);
    size_t offset = 0;
    while (base && offset + 8 <= size) {
        const DWORD dataSize = Read<DWORD>(base + offset);
        const DWORD headerSize = Read<DWORD>(base + offset + 4);
        const size_t headerEnd = offset + headerSize;
        // The least header is 32 bytes: two sizes, two 4-byte ordinals and the tail. Testing
        // headerEnd first keeps size - headerEnd from wrapping.
        if (headerSize < 8 + 8 + kFixedTail || headerEnd > size || dataSize > size - headerEnd) break;
        ResourceEntry entry;
        size_t p = offset + 8;
        if (!ReadId(base, p, headerEnd, &entry.type) || !ReadId(base, p, headerEnd, &entry.name)) break;
        p = Align4(p);
        if (p + kFixedTail > headerEnd) break;
        // The language follows a 4-byte and a 2-byte field.
        entry.language = Read<WORD>(base + p + 6);
        entry.data = base + headerEnd;
        entry.size = dataSize;
        // The file starts with an empty entry of type 0 that only marks the format.
        if (!(entry.type.isOrdinal && entry.type.ordinal == 0)) entries_.push_back(std::move(entry));
        // A 32-byte header at 0 with 5 bytes of data ends at 37, so the next entry starts at 40.
        offset = Align4(headerEnd + dataSize);
    }
}

const ResourceEntry* ResourceTable::Find(const ResourceId& type, const ResourceId& name, bool* typeKnown) const {
    const ResourceEntry* found = nullptr;
    *typeKnown = false;
    for (const ResourceEntry& entry : entries_) {
        if (!(entry.type == type)) continue;
        *typeKnown = true;
        if (!(entry.name == name)) continue;
        if (entry.language == 0) return &entry;
        // Without a neutral entry, the first match in file order wins.
        if (!found) found = &entry;
    }
    return found;
}

bool ResourceTable::Owns(const ResourceEntry* entry) const {
    if (entries_.empty()) return false;
    const ResourceEntry* first = entries_.data();
    // std::less orders unrelated pointers too, which the built-in < does not promise; entry is
    // never dereferenced.
    std::less<const ResourceEntry*> before;
    return !before(entry, first) && before(entry, first + entries_.size());
}

}  // namespace tq
