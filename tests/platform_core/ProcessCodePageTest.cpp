// SPDX-License-Identifier: LGPL-2.1-or-later
// The process code page from the locale's character set.
#include "ChildTest.h"
#include "CoreTestSupport.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "platform/src/kernel/CodePageName.cpp"

namespace {

// Follows the code page from a locale name to what GetACP reports. The source with the tq helpers
// is included directly, so the first two cases can call them: one maps character set names to code
// pages, the other cuts the character set out of a locale name. The environment cases need a fresh
// process for each setting, so the last test starts ChildPrintsCodePage as a child and parses the
// line it prints.
TEST(ProcessCodePage, CharsetNames) {
    // Case and hyphens do not matter, so "UTF-8" and "utf8" both give 65001. Zero means unknown,
    // also for a bare "CP" without a number.
    const struct {
        const char* charset;
        UINT codePage;
    } cases[] = {
        {"UTF-8", 65001}, {"utf8", 65001},        {"GBK", 936},        {"GB2312", 936},
        {"gb18030", 936}, {"EUC-CN", 936},        {"BIG5", 950},       {"Big5-HKSCS", 950},
        {"EUC-JP", 932},  {"SHIFT_JIS", 932},     {"sjis", 932},       {"EUC-KR", 949},
        {"CP949", 949},   {"ISO-8859-1", 28591},  {"iso88591", 28591}, {"ISO-8859-15", 28605},
        {"CP1252", 1252}, {"CP1251", 1251},       {"KOI8-R", 20866},   {"ANSI_X3.4-1968", 20127},
        {"", 0},          {"no-such-charset", 0}, {"CP", 0},           {"ISO-8859-99", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(tq::CodePageFromCharset(c.charset), c.codePage) << c.charset;
}

TEST(ProcessCodePage, CharsetOfLocaleNames) {
    // The character set lies between the dot and an optional "@" modifier; without a dot the
    // result is empty.
    const struct {
        const char* locale;
        const char* charset;
    } cases[] = {
        {"zh_CN.GBK", "GBK"}, {"de_DE.ISO-8859-1@euro", "ISO-8859-1"},
        {"C.UTF-8", "UTF-8"}, {"C", ""},
        {"en_US", ""},        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(tq::CharsetOfLocaleName(c.locale), c.charset) << c.locale;
}

// Run in a child process by the test below: prints the code page the child sees.
TEST(ProcessCodePage, ChildPrintsCodePage) {
    if (!std::getenv("TQ_CORE_PRINT_ACP")) GTEST_SKIP() << "runs as a child only";
    // Asked before the locale is printed, so a locale changed by GetACP would show in the output.
    // The setlocale call with null only queries.
    const UINT codePage = GetACP();
    std::printf("ACP=%u LOCALE=%s\n", codePage, setlocale(LC_ALL, nullptr));
}

TEST(ProcessCodePage, FollowsTheLocaleEnvironmentWithoutSettingIt) {
    // Each case gives all three variables, so that the surrounding environment does not decide the
    // result. An empty value counts as not set.
    const struct {
        std::vector<std::string> env;
        UINT codePage;
    } cases[] = {
        {{"LC_ALL=", "LC_CTYPE=", "LANG=zh_CN.GBK"}, 936},
        {{"LC_ALL=", "LC_CTYPE=", "LANG=zh_CN.GB18030"}, 936},
        {{"LC_ALL=", "LC_CTYPE=", "LANG=zh_TW.BIG5"}, 950},
        {{"LC_ALL=", "LC_CTYPE=", "LANG=ja_JP.eucJP"}, 932},
        {{"LC_ALL=", "LC_CTYPE=", "LANG=ko_KR.EUC-KR"}, 949},
        {{"LC_ALL=", "LC_CTYPE=", "LANG=C.UTF-8"}, 65001},
        {{"LC_ALL=", "LC_CTYPE=", "LANG=de_DE.ISO-8859-1"}, 28591},
        {{"LC_ALL=", "LC_CTYPE=", "LANG=C"}, 65001},  // the C locale: UTF-8, as Linux names are
        {{"LC_ALL=", "LC_CTYPE=", "LANG="}, 65001},
        {{"LC_ALL=", "LC_CTYPE=zh_CN.GBK", "LANG=C.UTF-8"}, 936},     // LC_CTYPE before LANG
        {{"LC_ALL=C.UTF-8", "LC_CTYPE=zh_CN.GBK", "LANG=C"}, 65001},  // LC_ALL before both
    };
    for (const auto& c : cases) {
        std::vector<std::string> env = c.env;
        env.push_back("TQ_CORE_PRINT_ACP=1");
        const TChildResult child = RunTestInChild("ProcessCodePage.ChildPrintsCodePage", std::chrono::seconds(30), env);
        EXPECT_EQ(child.ExitCode, 0) << child.Output;
        const std::string& output = child.Output;
        // The child's output also holds the test framework's own lines, so the marker is searched
        // for.
        const size_t at = output.find("ACP=");
        ASSERT_NE(at, std::string::npos) << output;
        // Skips the four characters of "ACP="; strtoul then stops at the space, so "ACP=936
        // LOCALE=C" gives 936.
        EXPECT_EQ(std::strtoul(output.c_str() + at + 4, nullptr, 10), c.codePage) << testing::PrintToString(c.env);
        EXPECT_NE(output.find("LOCALE=C\n"), std::string::npos) << output;  // the host's locale untouched
    }
}

}  // namespace
