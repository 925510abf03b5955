// SPDX-License-Identifier: LGPL-2.1-or-later
// The library's own UTF-8 conversion: well-formed text both ways, lone surrogates, and malformed
// input replaced by U+FFFD per maximal subpart.
#include "text/Utf8Text.h"

#include <gtest/gtest.h>

namespace {

struct TUtf8Case {
    const char* Name;
    TqWideString Wide;
    std::string Utf8;
};

// The rows sit on the edges of the encoded lengths: U+07FF is the last code point of two bytes,
// U+0800 the first of three, and the pairs D800 DC00 and DBFF DFFF are U+10000 and U+10FFFF. D83D
// DE00 gives 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, four bytes. The zero character is built by
// count because a literal would end at it.
const TUtf8Case kWellFormed[] = {
    {"empty", TQ_WIDE(""), ""},
    {"nul", TqWideString(1, TQ_WIDE('\0')), std::string(1, '\0')},
    {"ascii", TQ_WIDE("Duration: "), "Duration: "},
    {"two bytes", TQ_WIDE("\u00A3\u07FF"), "\xC2\xA3\xDF\xBF"},
    {"three bytes", TQ_WIDE("\u0800\u4E2D\uFFFF"), "\xE0\xA0\x80\xE4\xB8\xAD\xEF\xBF\xBF"},
    {"pair", TQ_WIDE("\xD83D\xDE00"), "\xF0\x9F\x98\x80"},
    {"first and last pair", TQ_WIDE("\xD800\xDC00\xDBFF\xDFFF"), "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
    {"label", TQ_WIDE("\u603B\u65F6\u95F4: "), "\xE6\x80\xBB\xE6\x97\xB6\xE9\x97\xB4: "},
};

TEST(Utf8Text, WellFormedTextConvertsBothWays) {
    for (const auto& c : kWellFormed) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(WideToUtf8(c.Wide), c.Utf8);
        EXPECT_EQ(Utf8ToWide(c.Utf8), c.Wide);
    }
}

// Only the encoding direction is tested, since U+FFFD does not tell which half it replaced.
TEST(Utf8Text, LoneSurrogateHalvesBecomeTheReplacementCharacter) {
    const TUtf8Case cases[] = {
        {"high at end", TQ_WIDE("a\xD83D"), "a\xEF\xBF\xBD"},
        {"low alone", TQ_WIDE("\xDE00z"), "\xEF\xBF\xBDz"},
        {"reversed pair", TQ_WIDE("\xDE00\xD83D"), "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"high before high and low", TQ_WIDE("\xD83D\xD83D\xDE00"), "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(WideToUtf8(c.Wide), c.Utf8);
    }
}

TEST(Utf8Text, MalformedInputGivesOneReplacementPerMaximalSubpart) {
    // A subpart ends at the first byte that cannot continue the sequence. E4 B8 before 'x' is a
    // good start of three bytes and gives one U+FFFD, while E0 does not allow 80 next, so E0, 80
    // and AF give one each. The first input is split into two literals because \x would take the
    // 'a' as another hex digit.
    const TUtf8Case cases[] = {
        {"stray continuation", TQ_WIDE("\uFFFDa"),
         "\x80"
         "a"},
        {"invalid bytes", TQ_WIDE("\uFFFD\uFFFD\uFFFD"), "\xC0\xFE\xFF"},
        {"overlong slash", TQ_WIDE("\uFFFD\uFFFD"), "\xC0\xAF"},
        {"overlong three bytes", TQ_WIDE("\uFFFD\uFFFD\uFFFD"), "\xE0\x80\xAF"},
        {"encoded surrogate", TQ_WIDE("\uFFFD\uFFFD\uFFFD"), "\xED\xA0\x80"},
        {"above U+10FFFF", TQ_WIDE("\uFFFD\uFFFD\uFFFD\uFFFD"), "\xF4\x90\x80\x80"},
        {"truncated three bytes", TQ_WIDE("\uFFFDx"), "\xE4\xB8x"},
        {"truncated at end", TQ_WIDE("a\uFFFD"), "a\xF0\x9F\x98"},
        {"lead after lead", TQ_WIDE("\uFFFD\u00A3"), "\xE4\xC2\xA3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Utf8ToWide(c.Utf8), c.Wide);
    }
}

}  // namespace
