// SPDX-License-Identifier: LGPL-2.1-or-later
#include "TextConvert.h"

#include "AnsiText.h"
#include "Utf8Text.h"

// The code page is asked on every call: the host's locale may change between calls.

std::string WideToAnsi(const TqWideString& wide) {
    const UINT codePage = GetACP();
    if (codePage == CP_UTF7) return WideToUtf7(wide);
    if (codePage == CP_UTF8) return WideToUtf8(wide);
    return WideToCodePage(codePage, wide);
}

TqWideString AnsiToWide(const std::string& ansi) {
    const UINT codePage = GetACP();
    if (codePage == CP_UTF7) return Utf7ToWide(ansi);
    if (codePage == CP_UTF8) return Utf8ToWide(ansi);
    return CodePageToWide(codePage, ansi);
}
