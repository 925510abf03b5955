// SPDX-License-Identifier: LGPL-2.1-or-later
// Builds the bytes of classic dialog templates and of .res files holding them, for the tests of
// this folder: the fields go in one by one, so a test can also cut or bend a template.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tqtest {

class Bytes {
public:
    Bytes& Word(uint16_t v) {
        data.push_back(static_cast<uint8_t>(v));
        data.push_back(static_cast<uint8_t>(v >> 8));
        return *this;
    }
    Bytes& Dword(uint32_t v) { return Word(static_cast<uint16_t>(v)).Word(static_cast<uint16_t>(v >> 16)); }
    Bytes& Text(const std::u16string& s) {
        for (char16_t c : s) Word(c);
        return Word(0);
    }
    Bytes& Ordinal(uint16_t v) { return Word(0xFFFF).Word(v); }
    Bytes& Align(size_t n) {
        while (data.size() % n) data.push_back(0);
        return *this;
    }
    Bytes& Append(const std::vector<uint8_t>& more) {
        data.insert(data.end(), more.begin(), more.end());
        return *this;
    }
    std::vector<uint8_t> data;
};

struct ControlFields {
    uint32_t style;
    int16_t x, y, cx, cy;
    uint16_t id;
    uint16_t classAtom;    // 0x0080 button, 0x0082 static
    std::u16string title;  // used when titleOrdinal is 0
    uint16_t titleOrdinal = 0;
};

struct DialogFields {
    uint32_t style = 0x80C808C0;  // popup, caption, system menu, centred, modal frame, font
    int16_t x = 0, y = 0, cx = 206, cy = 55;
    std::u16string title = u"About Tarquen";
    uint16_t pointSize = 9;
    std::u16string face = u"MS Shell Dlg";
    std::vector<ControlFields> controls;
};

// The About box of the library: an icon control, two lines of text and the default OK button.
inline DialogFields AboutLikeDialog(const std::u16string& title = u"About Tarquen") {
    DialogFields d;
    d.title = title;
    d.controls = {
        {0x50000003, 11, 17, 21, 20, 0xFFFF, 0x0082, u"", 20081},
        {0x50020080, 40, 10, 106, 8, 0xFFFF, 0x0082, u"Tarquen - Version 0.1"},
        {0x50020000, 40, 34, 134, 8, 0xFFFF, 0x0082, u"© 2026 The Tarquen developers"},
        {0x50038001, 159, 7, 40, 14, 1, 0x0080, u"OK"},
    };
    return d;
}

inline std::vector<uint8_t> TemplateBytes(const DialogFields& d) {
    Bytes b;
    b.Dword(d.style).Dword(0).Word(static_cast<uint16_t>(d.controls.size()));
    b.Word(static_cast<uint16_t>(d.x)).Word(static_cast<uint16_t>(d.y));
    b.Word(static_cast<uint16_t>(d.cx)).Word(static_cast<uint16_t>(d.cy));
    b.Word(0).Word(0).Text(d.title);
    if (d.style & 0x40) b.Word(d.pointSize).Text(d.face);
    for (const ControlFields& c : d.controls) {
        b.Align(4).Dword(c.style).Dword(0);
        b.Word(static_cast<uint16_t>(c.x)).Word(static_cast<uint16_t>(c.y));
        b.Word(static_cast<uint16_t>(c.cx)).Word(static_cast<uint16_t>(c.cy)).Word(c.id);
        b.Ordinal(c.classAtom);
        if (c.titleOrdinal)
            b.Ordinal(c.titleOrdinal);
        else
            b.Text(c.title);
        b.Word(0);
    }
    return b.data;
}

// A .res file: the empty leading entry, then one entry per (type, id, data), each header and
// data padded to 4 bytes, language neutral.
struct ResourceEntry {
    uint16_t type;
    uint16_t id;
    std::vector<uint8_t> data;
};
inline std::vector<uint8_t> ResBytes(const std::vector<ResourceEntry>& resources) {
    Bytes b;
    b.Dword(0).Dword(32).Ordinal(0).Ordinal(0).Dword(0).Word(0).Word(0).Dword(0).Dword(0);
    for (const ResourceEntry& r : resources) {
        b.Dword(static_cast<uint32_t>(r.data.size())).Dword(32).Ordinal(r.type).Ordinal(r.id);
        b.Dword(0).Word(0x1030).Word(0).Dword(0).Dword(0);
        b.Append(r.data).Align(4);
    }
    return b.data;
}

// The data of resource (type, id) in the bytes of a .res file; empty when it is not there.
inline std::vector<uint8_t> FindInRes(const std::vector<uint8_t>& res, uint16_t type, uint16_t id) {
    auto word = [&](size_t at) { return static_cast<uint16_t>(res[at] | (res[at + 1] << 8)); };
    auto dword = [&](size_t at) { return static_cast<uint32_t>(word(at) | (word(at + 2) << 16)); };
    for (size_t at = 0; at + 32 <= res.size();) {
        uint32_t dataSize = dword(at), headerSize = dword(at + 4);
        if (headerSize < 32 || at + headerSize + dataSize > res.size()) break;
        if (word(at + 8) == 0xFFFF && word(at + 10) == type && word(at + 12) == 0xFFFF && word(at + 14) == id)
            return std::vector<uint8_t>(res.begin() + at + headerSize, res.begin() + at + headerSize + dataSize);
        at += (headerSize + dataSize + 3) & ~static_cast<size_t>(3);
    }
    return {};
}

// The library's compiled resources beside the library of the build ($TQ_LIBRARY); empty when
// they are not there.
std::vector<uint8_t> LibraryResources();

}  // namespace tqtest
