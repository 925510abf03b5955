// SPDX-License-Identifier: LGPL-2.1-or-later
// The dialog template reader on hand-built templates, and the static texts of templates laid out
// by the dialog painter in the font the dialog box draws with. Neither is exported, so their
// sources are compiled into this test.
#include "TemplateBytes.h"
#include "XTestHelpers.h"

#include <gtest/gtest.h>

#include "platform/src/user/x11/DialogPainter.cpp"  // after GoogleTest: Xlib's macros clash with it
#include "platform/src/user/x11/DialogTemplate.cpp"

using tq::x11::DialogControl;
using tq::x11::DialogPainter;
using tq::x11::DialogTemplate;
using tq::x11::ParseDialogTemplate;
using tq::x11::StaticTextLayout;
using namespace tqtest;

namespace {

// A refused template is reported, but the test goes on with whatever was read: the fatal ASSERT
// macros cannot be used in a function that returns a value.
DialogTemplate Parsed(const std::vector<uint8_t>& bytes) {
    DialogTemplate out;
    EXPECT_TRUE(ParseDialogTemplate(bytes.data(), bytes.size(), out));
    return out;
}

TEST(DialogTemplate, ReadsTheHeaderOfTheAboutBox) {
    DialogTemplate d = Parsed(TemplateBytes(AboutLikeDialog()));
    EXPECT_EQ(d.style, 0x80C808C0u);
    EXPECT_EQ(d.exStyle, 0u);
    EXPECT_EQ(d.x, 0);
    EXPECT_EQ(d.y, 0);
    EXPECT_EQ(d.cx, 206);
    EXPECT_EQ(d.cy, 55);
    EXPECT_TRUE(d.menu.Empty());
    EXPECT_TRUE(d.windowClass.Empty());
    EXPECT_EQ(d.title, u"About Tarquen");
    // The font fields exist only when the style has DS_SETFONT, 0x40. 0x80C808C0 has that bit; the
    // 0x80C00000 of the test without a font does not.
    EXPECT_EQ(d.pointSize, 9);
    EXPECT_EQ(d.typeface, u"MS Shell Dlg");
    ASSERT_EQ(d.controls.size(), 4u);
}

TEST(DialogTemplate, ReadsEveryControlFieldAfterAlignment) {
    // Titles of odd and even lengths move the following control off and on 4-byte boundaries.
    DialogFields fields = AboutLikeDialog();
    DialogTemplate d = Parsed(TemplateBytes(fields));
    ASSERT_EQ(d.controls.size(), fields.controls.size());
    for (size_t i = 0; i < fields.controls.size(); ++i) {
        SCOPED_TRACE(i);
        const ControlFields& want = fields.controls[i];
        const DialogControl& got = d.controls[i];
        EXPECT_EQ(got.style, want.style);
        EXPECT_EQ(got.exStyle, 0u);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.cx, want.cx);
        EXPECT_EQ(got.cy, want.cy);
        EXPECT_EQ(got.id, want.id);
        // A class or title is either a number or a text. The hand-made fields mark a text title by
        // a titleOrdinal of 0, which decides the branch below.
        EXPECT_TRUE(got.IsClass(want.classAtom));
        EXPECT_EQ(got.title.isOrdinal, want.titleOrdinal != 0);
        if (want.titleOrdinal)
            EXPECT_EQ(got.title.ordinal, want.titleOrdinal);
        else
            EXPECT_EQ(got.title.text, want.title);
        EXPECT_TRUE(got.creationData.empty());
    }
}

TEST(DialogTemplate, ReadsNamedMenuClassAndTextClassWithoutFont) {
    Bytes b;
    // Style, extended style, one control, then x, y, width and height: 18 bytes in all.
    b.Dword(0x80C00000).Dword(0x20).Word(1).Word(5).Word(6).Word(70).Word(30);
    b.Ordinal(7).Text(u"MyClass").Text(u"T");  // no DS_SETFONT: no font fields
    // Menu ordinal, class and title bring the header to 18 + 4 + 16 + 4 = 42 bytes, so the control
    // starts at 44. A reader that skipped the alignment would take its style from the padding.
    b.Align(4).Dword(0x50000000).Dword(4).Word(1).Word(2).Word(3).Word(4).Word(77);
    // The count 2 covers only the data after it, not the count word itself. The word 0xBEEF is
    // stored low byte first, hence EF, BE.
    b.Text(u"BUTTON").Text(u"&Go").Word(2).Word(0xBEEF);
    DialogTemplate d = Parsed(b.data);
    EXPECT_EQ(d.exStyle, 0x20u);
    EXPECT_TRUE(d.menu.isOrdinal);
    EXPECT_EQ(d.menu.ordinal, 7);
    EXPECT_EQ(d.windowClass.text, u"MyClass");
    EXPECT_EQ(d.pointSize, 0);
    EXPECT_TRUE(d.typeface.empty());
    ASSERT_EQ(d.controls.size(), 1u);
    EXPECT_EQ(d.controls[0].exStyle, 4u);
    EXPECT_EQ(d.controls[0].id, 77);
    EXPECT_FALSE(d.controls[0].windowClass.isOrdinal);
    EXPECT_EQ(d.controls[0].windowClass.text, u"BUTTON");
    EXPECT_EQ(d.controls[0].title.text, u"&Go");
    EXPECT_EQ(d.controls[0].creationData, (std::vector<BYTE>{0xEF, 0xBE}));
}

TEST(DialogTemplate, NegativeCoordinatesStaySigned) {
    DialogFields fields = AboutLikeDialog();
    // Stored in 16 bits as 0xFFF6; read as unsigned it would come out as 65526.
    fields.x = -10;
    fields.controls[1].y = -3;
    DialogTemplate d = Parsed(TemplateBytes(fields));
    EXPECT_EQ(d.x, -10);
    EXPECT_EQ(d.controls[1].y, -3);
}

TEST(DialogTemplate, EveryCutShortTemplateIsRefused) {
    std::vector<uint8_t> bytes = TemplateBytes(AboutLikeDialog());
    // Tries every length from 0 to one byte less than the whole, so each field is cut at some
    // point. Even the last byte is required.
    for (size_t n = 0; n < bytes.size(); ++n) {
        DialogTemplate out;
        EXPECT_FALSE(ParseDialogTemplate(bytes.data(), n, out)) << "cut to " << n << " of " << bytes.size();
    }
}

TEST(DialogTemplate, RefusesExtendedTemplatesAndNull) {
    Bytes b;
    // The words 1 and 0xFFFF mark the extended format. Read as a plain header they would form the
    // style 0xFFFF0001, so the reader must look for them first.
    b.Word(1).Word(0xFFFF).Dword(0).Dword(0).Dword(0x80C808C0).Word(0).Word(0).Word(0).Word(10).Word(10);
    b.Word(0).Word(0).Word(0);
    DialogTemplate out;
    EXPECT_FALSE(ParseDialogTemplate(b.data.data(), b.data.size(), out));
    // The size is not zero, so only a check of the pointer itself can refuse this.
    EXPECT_FALSE(ParseDialogTemplate(nullptr, 100, out));
}

TEST(DialogTemplate, ReadsTheLibrarysAboutBoxAsCompiled) {
    std::vector<uint8_t> res = LibraryResources();
    if (res.empty()) GTEST_SKIP() << "no compiled resources beside $TQ_LIBRARY";
    std::vector<uint8_t> bytes = FindInRes(res, 5, 20082);
    ASSERT_FALSE(bytes.empty());
    DialogTemplate d = Parsed(bytes);
    EXPECT_EQ(d.style, 0x80C808C0u);
    EXPECT_EQ(d.cx, 206);
    EXPECT_EQ(d.cy, 55);
    EXPECT_EQ(d.title, u"About Tarquen");
    EXPECT_EQ(d.pointSize, 9);
    EXPECT_EQ(d.typeface, u"MS Shell Dlg");
    // The hand-made dialog is compared with the compiled one field by field, which shows that
    // tests built on AboutLikeDialog hold for the real box.
    DialogFields want = AboutLikeDialog();
    ASSERT_EQ(d.controls.size(), want.controls.size());
    for (size_t i = 0; i < want.controls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(d.controls[i].style, want.controls[i].style);
        EXPECT_EQ(d.controls[i].x, want.controls[i].x);
        EXPECT_EQ(d.controls[i].y, want.controls[i].y);
        EXPECT_EQ(d.controls[i].cx, want.controls[i].cx);
        EXPECT_EQ(d.controls[i].cy, want.controls[i].cy);
        EXPECT_EQ(d.controls[i].id, want.controls[i].id);
        EXPECT_TRUE(d.controls[i].IsClass(want.controls[i].classAtom));
        EXPECT_EQ(d.controls[i].title.isOrdinal, want.controls[i].titleOrdinal != 0);
    }
    EXPECT_EQ(d.controls[0].title.ordinal, 20081);
    EXPECT_EQ(d.controls[1].title.text, u"Tarquen - Version 0.1");
    EXPECT_EQ(d.controls[2].title.text, u"© 2026 The Tarquen developers");
    EXPECT_EQ(d.controls[3].title.text, u"OK");
}

// The words of a text laid out, joined again: what of the title the box shows.
std::u16string Shown(const StaticTextLayout& layout) {
    std::u16string out;
    // The layout drops the space where it breaks a line, so one is put back between lines. A
    // layout that lost words then differs from the title.
    for (const std::u16string& line : layout.lines) out += (out.empty() ? u"" : u" ") + line;
    return out;
}

TEST(DialogTemplate, EachStaticTextOfTheLibrarysAboutBoxFitsItsControl) {
    TestDisplay x;
    if (!x.get()) GTEST_SKIP() << "no X display";
    std::vector<uint8_t> res = LibraryResources();
    if (res.empty()) GTEST_SKIP() << "no compiled resources beside $TQ_LIBRARY";
    DialogTemplate d = Parsed(FindInRes(res, 5, 20082));
    DialogPainter painter(x.get(), d);
    int texts = 0;
    for (const DialogControl& control : d.controls) {
        // The icon is a static control too, but its title is an ordinal and there is no text to
        // lay out.
        if (!control.IsClass(DialogControl::kStatic) || control.title.isOrdinal) continue;
        // Narrowed unit by unit, which is enough for a trace label.
        SCOPED_TRACE(std::string(control.title.text.begin(), control.title.text.end()));
        const StaticTextLayout layout = painter.LayOutStatic(control);
        EXPECT_TRUE(layout.whole);
        EXPECT_EQ(Shown(layout), control.title.text);
        ++texts;
    }
    // Makes sure both texts were really looked at: with every control skipped the loop would pass
    // without a check.
    EXPECT_EQ(texts, 2);
}

TEST(DialogTemplate, ATextThatOverrunsItsControlIsToldApart) {
    TestDisplay x;
    if (!x.get()) GTEST_SKIP() << "no X display";
    const std::u16string longNotice = u"Copyright (C) 2026 The Tarquen developers";
    // whole and shown are separate because a text can fail in different ways. A line with no room
    // below is left out of shown, while a word that is too wide or a line that is too tall is
    // still listed in full and only whole turns false.
    const struct {
        std::u16string title;
        int16_t cx, cy;
        bool whole;
        std::u16string shown;
    } cases[] = {
        {u"© 2026 The Tarquen developers", 134, 8, true, u"© 2026 The Tarquen developers"},
        {longNotice, 134, 8, false, u"Copyright (C) 2026 The Tarquen"},  // its second line is cut
        {longNotice, 134, 16, true, longNotice},                         // two lines have room
        {u"A_word_wider_than_its_control", 40, 8, false, u"A_word_wider_than_its_control"},
        {u"OK", 40, 4, false, u"OK"},  // a line taller than its control
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.title.begin(), c.title.end()) + " in " + std::to_string(c.cx) + " x " +
                     std::to_string(c.cy));
        DialogFields fields = AboutLikeDialog();
        // Control 2 is the notice line. The sizes go in as dialog units, so the painter turns them
        // into pixels with the font it really uses.
        fields.controls[2].title = c.title;
        fields.controls[2].cx = c.cx;
        fields.controls[2].cy = c.cy;
        DialogTemplate d = Parsed(TemplateBytes(fields));
        DialogPainter painter(x.get(), d);
        const StaticTextLayout layout = painter.LayOutStatic(d.controls[2]);
        EXPECT_EQ(layout.whole, c.whole);
        EXPECT_EQ(Shown(layout), c.shown);
    }
}

}  // namespace
