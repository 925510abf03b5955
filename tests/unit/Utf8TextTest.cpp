// The library's own UTF-8 conversion: well-formed text both ways, lone surrogates, and malformed
// input replaced by U+FFFD per maximal subpart.
#include "text/Utf8Text.h"

#include <gtest/gtest.h>

namespace {

struct TUtf8Case {
    const char* Name;
    std::u16string Wide;
    std::string Utf8;
};

const TUtf8Case kWellFormed[] = {
    {"empty", u"", ""},
    {"nul", std::u16string(1, u'\0'), std::string(1, '\0')},
    {"ascii", u"Duration: ", "Duration: "},
    {"two bytes", u"\u00A3\u07FF", "\xC2\xA3\xDF\xBF"},
    {"three bytes", u"\u0800\u4E2D\uFFFF", "\xE0\xA0\x80\xE4\xB8\xAD\xEF\xBF\xBF"},
    {"pair", u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
    {"first and last pair", u"\xD800\xDC00\xDBFF\xDFFF", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
    {"label", u"\u603B\u65F6\u95F4: ", "\xE6\x80\xBB\xE6\x97\xB6\xE9\x97\xB4: "},
};

TEST(Utf8Text, WellFormedTextConvertsBothWays) {
    for (const auto& c : kWellFormed) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(WideToUtf8(c.Wide), c.Utf8);
        EXPECT_EQ(Utf8ToWide(c.Utf8), c.Wide);
    }
}

TEST(Utf8Text, LoneSurrogateHalvesBecomeTheReplacementCharacter) {
    const TUtf8Case cases[] = {
        {"high at end", u"a\xD83D", "a\xEF\xBF\xBD"},
        {"low alone", u"\xDE00z", "\xEF\xBF\xBDz"},
        {"reversed pair", u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"high before high and low", u"\xD83D\xD83D\xDE00", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(WideToUtf8(c.Wide), c.Utf8);
    }
}

TEST(Utf8Text, MalformedInputGivesOneReplacementPerMaximalSubpart) {
    const TUtf8Case cases[] = {
        {"stray continuation", u"\uFFFDa", "\x80" "a"},
        {"invalid bytes", u"\uFFFD\uFFFD\uFFFD", "\xC0\xFE\xFF"},
        {"overlong slash", u"\uFFFD\uFFFD", "\xC0\xAF"},
        {"overlong three bytes", u"\uFFFD\uFFFD\uFFFD", "\xE0\x80\xAF"},
        {"encoded surrogate", u"\uFFFD\uFFFD\uFFFD", "\xED\xA0\x80"},
        {"above U+10FFFF", u"\uFFFD\uFFFD\uFFFD\uFFFD", "\xF4\x90\x80\x80"},
        {"truncated three bytes", u"\uFFFDx", "\xE4\xB8x"},
        {"truncated at end", u"a\uFFFD", "a\xF0\x9F\x98"},
        {"lead after lead", u"\uFFFD\u00A3", "\xE4\xC2\xA3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Utf8ToWide(c.Utf8), c.Wide);
    }
}

}  // namespace
