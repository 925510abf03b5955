// SPDX-License-Identifier: LGPL-2.1-or-later
// UTF-8 to and from UTF-16 for code page 65001 and for file names. Unpaired surrogates and
// malformed UTF-8 become U+FFFD unless the caller asks for a failure.
#pragma once

#include <string>

namespace tq {

class Utf8Codec {
public:
    // UTF-16 to UTF-8. An unpaired surrogate becomes U+FFFD and sets *replaced (when given).
    static std::string Encode(const char16_t* text, size_t length, bool* replaced = nullptr);
    // UTF-8 to UTF-16. A malformed sequence (bad lead, missing trail, overlong form, surrogate,
    // beyond U+10FFFF) becomes one U+FFFD per maximal bad part and sets *replaced.
    static std::u16string Decode(const char* text, size_t length, bool* replaced = nullptr);
};

}  // namespace tq
