// SPDX-License-Identifier: LGPL-2.1-or-later
// Conversions between UTF-16 and the code pages we convert with iconv. A character the code page
// lacks becomes the default character; input bytes that are not a character of the code page
// become U+FFFD. iconv descriptors are kept per thread, so conversions on several threads never
// share one.
#pragma once

#include <windows.h>

#include <string>

namespace tq {

class CodePageConverter {
public:
    // True when `codePage` converts with iconv on this system.
    static bool Supports(UINT codePage);
    // UTF-16 to the code page. Characters the code page lacks (and unpaired surrogates) become
    // `defaultChar`; *usedDefault tells whether that happened. Throws std::bad_alloc.
    static std::string FromWide(UINT codePage, const char16_t* text, size_t length, const std::string& defaultChar,
                                bool* usedDefault);
    // The code page to UTF-16. Bytes that start no character of the code page become U+FFFD,
    // one per byte; *invalid tells whether that happened. Throws std::bad_alloc.
    static std::u16string ToWide(UINT codePage, const char* text, size_t length, bool* invalid);
};

}  // namespace tq
