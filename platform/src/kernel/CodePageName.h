// SPDX-License-Identifier: LGPL-2.1-or-later
// How code pages are named: from a locale's character set to a code page, and from a code page
// to the character set iconv converts with. Pure functions, no state.
#pragma once

#include <windows.h>

#include <string>

namespace tq {

// The code page of a character set name as nl_langinfo(CODESET) or a locale name gives it
// ("UTF-8", "utf8", "GBK", "ANSI_X3.4-1968", ...); case, '-' and '_' do not matter.
// UTF-8 → 65001; GBK, GB2312, EUC-CN and GB18030 → 936; BIG5 → 950; EUC-JP and Shift_JIS → 932;
// EUC-KR and CP949 → 949; ISO-8859-n → 2859n; CPnnnn → nnnn; KOI8-R → 20866; the C locale's
// ASCII → 20127. An unknown or empty name gives 0.
UINT CodePageFromCharset(const std::string& charset);

// The character set of the locale the environment selects for LC_CTYPE, read as setlocale
// would read it (LC_ALL, then LC_CTYPE, then LANG) but without changing the process's locale:
// the part of the name after '.', up to '@'. Empty when the name carries none ("C", "POSIX",
// "en_US" or nothing).
std::string CharsetOfLocaleName(const std::string& localeName);

// The iconv name of a code page; empty when the code page is not one we convert with iconv.
std::string IconvCharsetOfCodePage(UINT codePage);

}  // namespace tq
