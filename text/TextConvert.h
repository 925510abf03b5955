// SPDX-License-Identifier: LGPL-2.1-or-later
// Conversion between wide text (UTF-16) and ANSI text of the process code page, asked afresh at
// each call: UTF-7 (65000) and UTF-8 (65001) are converted here, other code pages by the platform.
#pragma once

#include <windows.h>
#include <TqWide.h>

#include <string>

enum TUtf7Status : uint8_t {
    usOk = 0,
    usBadInput = 1,
    usOutputFull = 2,
};

std::string WideToAnsi(const TqWideString& wide);
TqWideString AnsiToWide(const std::string& ansi);
std::string WideToUtf7(const TqWideString& wide);
TqWideString Utf7ToWide(const std::string& utf7);

// The coders advance the positions they are given.
TUtf7Status EncodeUtf7(const TqWideChar*& source, const TqWideChar* sourceEnd, char*& target, const char* targetEnd,
                       bool directOptional, bool alwaysClose);
TUtf7Status DecodeUtf7(const char*& source, const char* sourceEnd, TqWideChar*& target, const TqWideChar* targetEnd);
