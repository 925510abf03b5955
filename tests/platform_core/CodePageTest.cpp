// SPDX-License-Identifier: LGPL-2.1-or-later
// Conversions between UTF-16 and code pages.
#include "CoreTestSupport.h"

#include <tq_testing.h>

#include <thread>

namespace {

// Follows the two-call protocol: the first call has no buffer and returns the byte count, the
// second must fill a buffer of that size and return the same count. The length is passed
// explicitly, so embedded NULs are converted and no terminator is added. A result of 0 fails the
// test and yields an empty string, so this can't be used with empty input, which the API refuses.
std::string ToMulti(UINT cp, const std::u16string& wide, BOOL* usedDefault = nullptr) {
    const int n =
        WideCharToMultiByte(cp, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, usedDefault);
    EXPECT_GT(n, 0) << "code page " << cp << " error " << GetLastError();
    if (n <= 0) return {};
    std::string out(static_cast<size_t>(n), '\0');
    EXPECT_EQ(WideCharToMultiByte(cp, 0, wide.data(), static_cast<int>(wide.size()), &out[0], n, nullptr, usedDefault),
              n);
    return out;
}

// The mirror of ToMulti, with the same two calls and the same limit on empty input. The count is
// in UTF-16 units, not characters: the four UTF-8 bytes of U+1F600 give 2.
std::u16string ToWide(UINT cp, const std::string& multi) {
    const int n = MultiByteToWideChar(cp, 0, multi.data(), static_cast<int>(multi.size()), nullptr, 0);
    EXPECT_GT(n, 0) << "code page " << cp << " error " << GetLastError();
    if (n <= 0) return {};
    std::u16string out(static_cast<size_t>(n), u'\0');
    EXPECT_EQ(MultiByteToWideChar(cp, 0, multi.data(), static_cast<int>(multi.size()), &out[0], n), n);
    return out;
}

// Each row is checked in both directions, so it may hold only characters that the code page maps
// exactly. Lossy conversions belong in the tests below.
struct RoundTrip {
    UINT codePage;
    std::u16string wide;
    // A string built from a plain literal stops at its first NUL, which is why the row for the NUL
    // character uses the count-and-fill constructors.
    std::string multi;
};

// Bytes as the code pages define them.
const RoundTrip kRoundTrips[] = {
    {936, u"总时间: ", "\xD7\xDC\xCA\xB1\xBC\xE4: "},
    {936, u"帧速率(每秒)", "\xD6\xA1\xCB\xD9\xC2\xCA(\xC3\xBF\xC3\xEB)"},
    {936, u"A€", "A\x80"},
    {950, u"中文", "\xA4\xA4\xA4\xE5"},
    {932, u"日本", "\x93\xFA\x96\x7B"},
    {932, u"ｱ", "\xB1"},
    {949, u"한국", "\xC7\xD1\xB1\xB9"},
    {1250, u"Łódź", "\xA3\xF3\x64\x9F"},
    {1251, u"Привет", "\xCF\xF0\xE8\xE2\xE5\xF2"},
    {1252, u"café €“”", "caf\xE9 \x80\x93\x94"},
    {28591, u"café ÿ", "caf\xE9 \xFF"},
    {20127, u"plain ~", "plain ~"},
    {65001, u"总 é \U0001F600", "\xE6\x80\xBB \xC3\xA9 \xF0\x9F\x98\x80"},
    {936, std::u16string(1, u'\0'), std::string(1, '\0')},
};

TEST(CodePages, RoundTripBothWays) {
    for (const RoundTrip& c : kRoundTrips) {
        // Starts as TRUE so that the check for FALSE proves the call wrote the flag.
        BOOL used = TRUE;
        // UTF-8 has no default character and takes no flag pointer, so the row passes null there.
        EXPECT_EQ(ToMulti(c.codePage, c.wide, c.codePage == CP_UTF8 ? nullptr : &used), c.multi) << c.codePage;
        if (c.codePage != CP_UTF8) {
            EXPECT_FALSE(used) << c.codePage;
        }
        EXPECT_EQ(ToWide(c.codePage, c.multi), c.wide) << c.codePage;
    }
}

TEST(CodePages, MissingCharactersBecomeTheDefaultCharacter) {
    const struct {
        UINT codePage;
        std::u16string wide;
        std::string multi;
    } cases[] = {
        {1252, u"总时间: ", "???: "},
        {28591, u"a€b", "a?b"},
        {20127, u"café", "caf?"},
        {1251, u"Zürich", "Z?rich"},
        {936, u"x\U0001F600y", "x?y"},  // a surrogate pair is one character
        {950, u"\xD800z", "?z"},        // an unpaired surrogate
        {932, u"한", "?"},
        {949, u"ｱ", "?"},
    };
    for (const auto& c : cases) {
        BOOL used = FALSE;
        EXPECT_EQ(ToMulti(c.codePage, c.wide, &used), c.multi) << c.codePage;
        EXPECT_TRUE(used) << c.codePage;
    }
    const std::u16string wide = u"a€";
    char out[8] = {};
    // The caller's '#' replaces the built-in '?', and the flag pointer may be null beside it. Two
    // units in, two bytes out.
    EXPECT_EQ(WideCharToMultiByte(28591, 0, wide.data(), 2, out, sizeof out, "#", nullptr), 2);
    EXPECT_EQ(std::string(out, 2), "a#");
}

// With no flags, bad bytes never fail the call; they turn into U+FFFD. How many appear is part of
// the contract: the overlong pair C0 AF gives two and the encoded surrogate ED A0 80 three, but
// the cut-off E6 80 only one.
TEST(CodePages, InvalidBytesBecomeReplacementCharacters) {
    const struct {
        UINT codePage;
        std::string multi;
        std::u16string wide;
    } cases[] = {
        {65001,
         "a\xFF"
         "b",
         u"a\uFFFDb"},
        {65001, "\xC0\xAF", u"\uFFFD\uFFFD"},            // overlong
        {65001, "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
        {65001, "\xE6\x80", u"\uFFFD"},                  // cut short at the end
        {20127, "a\xE9", u"a\uFFFD"},
        {936, "a\x81", u"a\uFFFD"},  // a lead byte without its trail
    };
    for (const auto& c : cases) EXPECT_EQ(ToWide(c.codePage, c.multi), c.wide) << c.codePage;
    SetLastError(0);
    // With the flag, the same kind of input makes the whole call return 0 instead of being
    // patched. The length of 2 covers the 'a' and the bad byte, not the literal's NUL.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 8 /* MB_ERR_INVALID_CHARS */, "a\xFF", 2, nullptr, 0), 0);
    EXPECT_LAST_ERROR(ERROR_NO_UNICODE_TRANSLATION);
    // An unpaired surrogate under UTF-8 is the replacement character.
    EXPECT_EQ(ToMulti(CP_UTF8, u"\xDC00"), "\xEF\xBF\xBD");
}

TEST(CodePages, TwoCallProtocolAndTerminators) {
    const char16_t* wide = u"总时间";
    // -1: up to and with the NUL.
    EXPECT_EQ(WideCharToMultiByte(936, 0, wide, -1, nullptr, 0, nullptr, nullptr), 7);
    // Three ideographs of two bytes each plus the NUL make 7, so this buffer has no byte to spare.
    char exact[7];
    EXPECT_EQ(WideCharToMultiByte(936, 0, wide, -1, exact, 7, nullptr, nullptr), 7);
    EXPECT_EQ(exact[6], '\0');
    char small[6];
    SetLastError(0);
    // Six bytes would hold the text but not its terminator. The call must fail rather than return
    // an unterminated string.
    EXPECT_EQ(WideCharToMultiByte(936, 0, wide, -1, small, 6, nullptr, nullptr), 0);
    EXPECT_LAST_ERROR(ERROR_INSUFFICIENT_BUFFER);

    // Three bytes form one UTF-16 unit, and the NUL makes it 2. The one-unit buffer below is
    // therefore too small.
    EXPECT_EQ(MultiByteToWideChar(65001, 0, "\xE6\x80\xBB", -1, nullptr, 0), 2);
    char16_t one[1];
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(65001, 0, "\xE6\x80\xBB", -1, one, 1), 0);
    EXPECT_LAST_ERROR(ERROR_INSUFFICIENT_BUFFER);
}

TEST(CodePages, BadArgumentsAreRefused) {
    char out[4];
    char16_t wout[4];
    // The calls run while the table is being initialised; the loop afterwards only compares their
    // stored results. A new row needs just a label and a call that must return 0.
    const struct {
        const char* what;
        int result;
    } cases[] = {
        {"empty wide input", WideCharToMultiByte(1252, 0, u"a", 0, out, 4, nullptr, nullptr)},
        {"null wide input", WideCharToMultiByte(1252, 0, nullptr, 1, out, 4, nullptr, nullptr)},
        {"negative size", WideCharToMultiByte(1252, 0, u"a", 1, out, -2, nullptr, nullptr)},
        {"unknown code page", WideCharToMultiByte(12345, 0, u"a", 1, out, 4, nullptr, nullptr)},
        {"default char under utf-8", WideCharToMultiByte(CP_UTF8, 0, u"a", 1, out, 4, "?", nullptr)},
        {"empty multi input", MultiByteToWideChar(1252, 0, "a", 0, wout, 4)},
        {"null multi input", MultiByteToWideChar(1252, 0, nullptr, 1, wout, 4)},
        {"null output with a size", MultiByteToWideChar(1252, 0, "a", 1, nullptr, 4)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result, 0) << c.what;
}

// CP_ACP must be resolved at the time of each call: the same U+603B is D7 DC under 936 and '?'
// under 1252.
TEST(CodePages, ProcessCodePageFollowsTheTestOverride) {
    TqTestSetCodePage(936);
    EXPECT_EQ(GetACP(), 936u);
    EXPECT_EQ(ToMulti(CP_ACP, u"总"), "\xD7\xDC");
    TqTestSetCodePage(1252);
    EXPECT_EQ(ToMulti(CP_ACP, u"总é"), "?\xE9");
    // Zero ends the override. Left on, it would reach later tests in this process.
    TqTestSetCodePage(0);
    EXPECT_NE(GetACP(), 0u);
}

TEST(CodePages, ThreadsConvertIndependently) {
    // Shared converter state between threads would mix up the results.
    auto work = [](UINT cp, std::u16string wide, std::string multi, bool* ok) {
        // Stops at the first mismatch, so a failing thread doesn't repeat the same failure up to
        // 2000 times.
        for (int i = 0; i < 2000 && *ok; ++i) *ok = ToMulti(cp, wide) == multi && ToWide(cp, multi) == wide;
    };
    // Each thread writes only its own flag, and both are read after the joins, so they need no
    // lock.
    bool ok1 = true, ok2 = true;
    std::thread a(work, 936, u"总时间: 文件名", "\xD7\xDC\xCA\xB1\xBC\xE4: \xCE\xC4\xBC\xFE\xC3\xFB", &ok1);
    std::thread b(work, 1251, u"Привет", "\xCF\xF0\xE8\xE2\xE5\xF2", &ok2);
    a.join();
    b.join();
    EXPECT_TRUE(ok1);
    EXPECT_TRUE(ok2);
}

}  // namespace
