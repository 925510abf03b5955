// SPDX-License-Identifier: LGPL-2.1-or-later
// The resources of one module, read from its compiled resource file (.res): a sequence of
// entries, each a header (data size, header size, type, name, language, ...) and its data, both
// DWORD-aligned. The data stays where the module keeps it; the table only points into it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace tq {

// A resource type or name: an ordinal, or a name (compared without regard to ASCII case).
struct ResourceId {
    bool isOrdinal = true;
    WORD ordinal = 0;
    std::u16string name;  // upper-case

    // From the API's form: MAKEINTRESOURCE(n), "#n" or a name. Throws std::bad_alloc.
    static ResourceId FromApi(LPCWSTR id);
    bool operator==(const ResourceId& other) const;
};

struct ResourceEntry {
    ResourceId type;
    ResourceId name;
    WORD language = 0;
    const BYTE* data = nullptr;
    DWORD size = 0;
};

class ResourceTable {
public:
    // Reads the entries of `data`; a malformed entry ends the reading, keeping the entries
    // before it. Throws std::bad_alloc.
    ResourceTable(const void* data, size_t size);

    // The entry of (type, name), preferring the neutral language; null when there is none.
    // *typeKnown tells whether any entry has the type.
    const ResourceEntry* Find(const ResourceId& type, const ResourceId& name, bool* typeKnown) const;
    // True when `entry` is one of this table's entries.
    bool Owns(const ResourceEntry* entry) const;

private:
    std::vector<ResourceEntry> entries_;  // immutable after construction
};

}  // namespace tq
