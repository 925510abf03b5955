// SPDX-License-Identifier: LGPL-2.1-or-later
// The compiled resources, byte for byte as the resource compiler wrote them: the About dialog
// template, the version block and the picture.
#include "ResFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Reads the built .res file and compares its dialog, version and bitmap entries with expectations
// spelled out here. The fixture parses the file anew for each test, and each test looks up its
// entry by type and id. TBytes assembles expected bytes for the dialog, the fixed version fields,
// the strings and the bitmap header, while ParseVersionNode turns the nested version block into a
// tree. Size and null checks are ASSERTs because the lines after them index or dereference.
constexpr uint16_t kRtBitmap = 2, kRtDialog = 5, kRtVersion = 16;

// Appends fields low byte first, one at a time, so struct padding in the compiler cannot leak into
// the expected data.
class TBytes {
public:
    void U16(uint16_t v) { FBytes.push_back(v & 0xFF), FBytes.push_back(v >> 8); }
    void U32(uint32_t v) { U16(v & 0xFFFF), U16(v >> 16); }
    void Text(const std::u16string& s) {
        for (char16_t c : s) U16(c);
        U16(0);
    }
    void Align4() {
        while (FBytes.size() % 4) FBytes.push_back(0);
    }
    // Writes the fixed part of a dialog item; the caller must append the title and the
    // creation-data word. Items start on a 4-byte boundary counted from the template's start: the
    // header below ends at byte 78, so the first item starts at 80.
    void Control(uint32_t style, int16_t x, int16_t y, int16_t w, int16_t h, uint16_t id, uint16_t classAtom) {
        Align4();
        U32(style), U32(0);
        U16(x), U16(y), U16(w), U16(h), U16(id);
        U16(0xFFFF), U16(classAtom);
    }
    const std::vector<uint8_t>& Bytes() const { return FBytes; }

private:
    std::vector<uint8_t> FBytes;
};

// The About box as the classic template must read.
std::vector<uint8_t> ExpectedAboutTemplate() {
    constexpr uint16_t kStatic = 0x0082, kButton = 0x0080;
    TBytes t;
    // Header order is style, extended style, item count, then position and size. The count of 4
    // must match the Control calls below.
    t.U32(0x80C808C0), t.U32(0), t.U16(4);
    t.U16(0), t.U16(0), t.U16(206), t.U16(55);
    t.U16(0), t.U16(0), t.Text(u"About Tarquen");
    t.U16(9), t.Text(u"MS Shell Dlg");
    // A title beginning with 0xFFFF is a resource number, not text, so no NUL follows it.
    t.Control(0x50000003, 11, 17, 21, 20, 0xFFFF, kStatic), t.U16(0xFFFF), t.U16(20081), t.U16(0);
    t.Control(0x50020080, 40, 10, 106, 8, 0xFFFF, kStatic), t.Text(u"Tarquen - Version 0.1"), t.U16(0);
    t.Control(0x50020000, 40, 34, 134, 8, 0xFFFF, kStatic), t.Text(u"© 2026 The Tarquen developers"), t.U16(0);
    t.Control(0x50038001, 159, 7, 40, 14, 1, kButton), t.Text(u"OK"), t.U16(0);
    return t.Bytes();
}

class CompiledResources : public testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so the tests can rely on a non-empty
    // FEntries.
    void SetUp() override {
        const std::string path = BuiltResourcePath("tarquen.res");
        ASSERT_FALSE(path.empty()) << "TQ_LIBRARY is not set";
        FEntries = ParseResFile(ReadFileBytes(path));
        ASSERT_FALSE(FEntries.empty()) << path;
    }
    std::vector<TResEntry> FEntries;
};

TEST_F(CompiledResources, AboutDialogIsTheClassicTemplateByteForByte) {
    const TResEntry* dialog = FindRes(FEntries, kRtDialog, 20082);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Language, 0);
    EXPECT_EQ(dialog->Data, ExpectedAboutTemplate());
}

// One node of the version block: length, value length, type, key, value, children.
struct TVersionNode {
    std::u16string Key;
    uint16_t Type = 0;
    std::vector<uint8_t> Value;  // words of binary data, or UTF-16 text with its NUL
    std::vector<TVersionNode> Children;
};

// Parses the node at offset at and, recursively, its children. Padding is counted from the start
// of b, not of the node. For the root, the 15-character key ends at 36, its NUL at 38, the value
// starts at 40 and, being 52 bytes long, puts the first child at 92.
TVersionNode ParseVersionNode(const std::vector<uint8_t>& b, size_t at) {
    TVersionNode node;
    const size_t end = at + ReadU16(b, at);
    const uint16_t valueLength = ReadU16(b, at + 2);
    node.Type = ReadU16(b, at + 4);
    size_t p = at + 6;
    for (; ReadU16(b, p) != 0; p += 2) node.Key += static_cast<char16_t>(ReadU16(b, p));
    p = (p + 2 + 3) & ~size_t(3);
    const size_t valueBytes = node.Type == 1 ? valueLength * 2u : valueLength;  // text counts in characters
    node.Value.assign(b.begin() + p, b.begin() + p + valueBytes);
    p = (p + valueBytes + 3) & ~size_t(3);
    while (p < end) {
        node.Children.push_back(ParseVersionNode(b, p));
        // A child's length leaves out the padding after it, so the step to its sibling is rounded
        // up to 4.
        p = (p + ReadU16(b, p) + 3) & ~size_t(3);
    }
    EXPECT_EQ(p, (end + 3) & ~size_t(3)) << "children overrun their parent";
    return node;
}

std::vector<uint8_t> Utf16Value(const std::u16string& s) {
    TBytes t;
    t.Text(s);
    return t.Bytes();
}

TEST_F(CompiledResources, VersionBlockCarriesTheVersionAndFourStrings) {
    const TResEntry* version = FindRes(FEntries, kRtVersion, 1);
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->Language, 0);
    EXPECT_EQ(ReadU16(version->Data, 0), version->Data.size());
    const TVersionNode root = ParseVersionNode(version->Data, 0);
    EXPECT_EQ(root.Key, u"VS_VERSION_INFO");

    TBytes fixed;
    // The file version is the third and fourth words, each holding two 16-bit halves: 1 and 1 read
    // as 0.1 and 0.1, matching the string "0, 1, 0, 1" below.
    for (uint32_t v : {0xFEEF04BDu, 0x00010000u, 1u, 1u, 1u, 1u, 0x3Fu, 0u, 4u, 2u, 0u, 0u, 0u}) fixed.U32(v);
    EXPECT_EQ(root.Value, fixed.Bytes());

    ASSERT_EQ(root.Children.size(), 2u);
    const TVersionNode& strings = root.Children[0];
    EXPECT_EQ(strings.Key, u"StringFileInfo");
    ASSERT_EQ(strings.Children.size(), 1u);
    const TVersionNode& table = strings.Children[0];
    EXPECT_EQ(table.Key, u"040904B0");
    const std::pair<std::u16string, std::u16string> expected[] = {
        {u"FileDescription", u"Tarquen Library"},
        {u"FileVersion", u"0, 1, 0, 1"},
        {u"CompanyName", u"The Tarquen developers"},
        {u"LegalCopyright", u"Copyright (C) 2026 The Tarquen developers. LGPL-2.1-or-later"},
    };
    ASSERT_EQ(table.Children.size(), std::size(expected));
    // Compared by index, so the order of the strings is fixed as well as their content.
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(table.Children[i].Key, expected[i].first);
        EXPECT_EQ(table.Children[i].Type, 1);
        EXPECT_EQ(table.Children[i].Value, Utf16Value(expected[i].second)) << "value of " << i;
    }

    const TVersionNode& vars = root.Children[1];
    EXPECT_EQ(vars.Key, u"VarFileInfo");
    ASSERT_EQ(vars.Children.size(), 1u);
    EXPECT_EQ(vars.Children[0].Key, u"Translation");
    // The same language and code page as the table key 040904B0, as two little-endian words:
    // 0x0409, then 0x04B0.
    EXPECT_EQ(vars.Children[0].Value, (std::vector<uint8_t>{0x09, 0x04, 0xB0, 0x04}));
}

TEST_F(CompiledResources, PictureIsThe142By90DibWithoutFileHeader) {
    const TResEntry* bitmap = FindRes(FEntries, kRtBitmap, 20081);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Language, 0);
    const std::vector<uint8_t>& dib = bitmap->Data;
    // A row of 142 pixels takes 426 bytes, padded to 428; 90 rows make 38520, and the 40-byte
    // header brings it to 38560.
    ASSERT_EQ(dib.size(), 38560u);
    TBytes header;
    header.U32(40), header.U32(142), header.U32(90), header.U16(1), header.U16(24);
    header.U32(0), header.U32(38520), header.U32(0), header.U32(0), header.U32(0), header.U32(0);
    EXPECT_EQ(std::vector<uint8_t>(dib.begin(), dib.begin() + 40), header.Bytes());
    for (size_t row = 0; row < 90; ++row) {  // the two bytes padding each 428-byte row are zero
        // For row 0 this is 40 + 426 = 466, so bytes 466 and 467 are padding and row 1 starts at
        // 468.
        const size_t pad = 40 + row * 428 + 142 * 3;
        ASSERT_EQ(dib[pad], 0) << "row " << row;
        ASSERT_EQ(dib[pad + 1], 0) << "row " << row;
    }
    const std::vector<uint8_t> file = ReadFileBytes(BuiltResourcePath("about.bmp"));
    // The .bmp file has a 14-byte file header that the resource omits; everything after it must be
    // identical.
    ASSERT_EQ(file.size(), 14u + dib.size());
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 14, file.end()), dib);
}

}  // namespace
