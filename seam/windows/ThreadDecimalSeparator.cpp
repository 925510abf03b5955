// SPDX-License-Identifier: LGPL-2.1-or-later
#include <windows.h>
#include <ThreadDecimalSeparator.h>

// Fetches the separator as UTF-16, then converts it to ANSI; a failure of either call gives an
// empty string.
std::string ThreadDecimalSeparator() {
    WCHAR wide[8] = {};
    const int length = GetLocaleInfoW(GetThreadLocale(), LOCALE_SDECIMAL, wide, 8);
    // length counts the terminating null: "," gives 2, so one unit is converted below.
    if (length <= 1) return std::string();
    char ansi[32] = {};
    const int bytes = WideCharToMultiByte(CP_ACP, 0, wide, length - 1, ansi, sizeof ansi, nullptr, nullptr);
    return std::string(ansi, bytes > 0 ? bytes : 0);
}
