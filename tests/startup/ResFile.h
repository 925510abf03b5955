// SPDX-License-Identifier: LGPL-2.1-or-later
// Test helper: reads a compiled resource file (.res), the entries as the resource compiler wrote
// them, and finds one by ordinal type and name.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct TResEntry {
    uint16_t Type = 0;  // ordinal types only; named ones are kept with Type 0
    uint16_t Name = 0;
    uint16_t Language = 0;
    uint16_t MemoryFlags = 0;
    std::vector<uint8_t> Data;
};

inline uint16_t ReadU16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b.at(at) | (b.at(at + 1) << 8));
}
inline uint32_t ReadU32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(ReadU16(b, at)) | (static_cast<uint32_t>(ReadU16(b, at + 2)) << 16);
}

// An ordinal (0xFFFF, id) or a NUL-terminated UTF-16 name; gives the ordinal or 0.
inline uint16_t ReadResId(const std::vector<uint8_t>& b, size_t& at) {
    if (ReadU16(b, at) == 0xFFFF) {
        uint16_t id = ReadU16(b, at + 2);
        at += 4;
        return id;
    }
    while (ReadU16(b, at) != 0) at += 2;
    at += 2;
    return 0;
}

inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Throws std::out_of_range on a truncated file.
inline std::vector<TResEntry> ParseResFile(const std::vector<uint8_t>& file) {
    std::vector<TResEntry> entries;
    size_t at = 0;
    while (at + 8 <= file.size()) {
        const uint32_t dataSize = ReadU32(file, at), headerSize = ReadU32(file, at + 4);
        size_t p = at + 8;
        TResEntry e;
        e.Type = ReadResId(file, p);
        e.Name = ReadResId(file, p);
        p = (p + 3) & ~size_t(3);
        e.MemoryFlags = ReadU16(file, p + 4);
        e.Language = ReadU16(file, p + 6);
        const size_t data = at + headerSize;
        if (data + dataSize > file.size()) throw std::out_of_range("resource data past the end");
        e.Data.assign(file.begin() + data, file.begin() + data + dataSize);
        if (dataSize != 0 || e.Type != 0) entries.push_back(std::move(e));  // skips the leading empty entry
        at = (data + dataSize + 3) & ~size_t(3);
    }
    return entries;
}

inline const TResEntry* FindRes(const std::vector<TResEntry>& entries, uint16_t type, uint16_t name) {
    for (const auto& e : entries)
        if (e.Type == type && e.Name == name) return &e;
    return nullptr;
}

// The library's build tree holds the compiled resources beside it.
inline std::string BuiltResourcePath(const char* file) {
    const char* library = std::getenv("TQ_LIBRARY");
    if (library == nullptr) return std::string();
    std::string dir(library);
    dir = dir.substr(0, dir.find_last_of('/'));
    return dir + "/resources/" + file;
}
