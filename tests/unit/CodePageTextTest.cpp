// SPDX-License-Identifier: LGPL-2.1-or-later
// WideToAnsi and AnsiToWide under the process code page, asked at each call: UTF-7 and UTF-8 by
// the library, 936 and 1252 by the platform's converter.
#include "CodePageScope.h"
#include "text/TextConvert.h"

#include <gtest/gtest.h>

namespace {

struct TCodePageCase {
    UINT CodePage;
    const char* Name;
    std::u16string Wide;
    std::string Ansi;
};

const TCodePageCase kBothWays[] = {
    {1252, "empty", u"", ""},
    {1252, "nul", std::u16string(1, u'\0'), std::string(1, '\0')},
    {1252, "nul inside", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
    {1252, "latin", u"caf\u00E9 \u00A3", "caf\xE9 \xA3"},
    {1252, "windows range", u"\u20AC\u0153\u2122", "\x80\x9C\x99"},
    {936, "empty", u"", ""},
    {936, "nul", std::u16string(1, u'\0'), std::string(1, '\0')},
    {936, "chinese", u"\u4E2D\u6587", "\xD6\xD0\xCE\xC4"},
    {936, "label", u"\u603B\u65F6\u95F4: ", "\xD7\xDC\xCA\xB1\xBC\xE4: "},
    {936, "mixed", u"a\u4E2Db",
     "a\xD6\xD0"
     "b"},
    {65001, "empty", u"", ""},
    {65001, "chinese", u"\u4E2D\u6587", "\xE4\xB8\xAD\xE6\x96\x87"},
    {65001, "pair", u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
    {65000, "empty", u"", ""},
    {65000, "pound", u"\u00A31", "+AKM-1"},
    {65000, "plus", u"A+B", "A+-B"},
};

TEST(CodePageText, ConvertsBothWaysUnderTheProcessCodePage) {
    for (const auto& c : kBothWays) {
        SCOPED_TRACE(std::to_string(c.CodePage) + " " + c.Name);
        TCodePageScope scope(c.CodePage);
        ASSERT_EQ(GetACP(), c.CodePage);
        EXPECT_EQ(WideToAnsi(c.Wide), c.Ansi);
        EXPECT_EQ(AnsiToWide(c.Ansi), c.Wide);
    }
}

// Characters the code page lacks come out as the converter's default character, with no failure.
TEST(CodePageText, CharactersTheCodePageLacksAreReplaced) {
    const TCodePageCase cases[] = {
        {1252, "chinese", u"a\u4E2Db", "a?b"},
        {936, "thai", u"x\u0E01y", "x?y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.CodePage) + " " + c.Name);
        TCodePageScope scope(c.CodePage);
        EXPECT_EQ(WideToAnsi(c.Wide), c.Ansi);
    }
}

// The same text converts differently when the code page changes between two calls.
TEST(CodePageText, AsksForTheCodePageOnEveryCall) {
    const std::u16string pound = u"\u00A3";
    {
        TCodePageScope scope(1252);
        EXPECT_EQ(WideToAnsi(pound), "\xA3");
    }
    {
        TCodePageScope scope(65001);
        EXPECT_EQ(WideToAnsi(pound), "\xC2\xA3");
    }
    {
        TCodePageScope scope(65000);
        EXPECT_EQ(WideToAnsi(pound), "+AKM");
        EXPECT_EQ(AnsiToWide("+AKN"), pound);  // malformed UTF-7 decodes as far as it goes
    }
}

}  // namespace
