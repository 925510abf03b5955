// SPDX-License-Identifier: LGPL-2.1-or-later
// The UTF-7 coder (RFC 2152) behind code page 65000; declared in TextConvert.h. Depends on no
// platform call, so it can be built and fuzzed on its own.
#pragma once

#include "TextConvert.h"

#include <cstdint>

// The character sets and look-up tables, built once per process on first use (thread-safe).
struct TUtf7Tables {
    uint8_t MustEncodeStrict[128];  // 1 unless a direct or space character
    uint8_t MustEncodeLoose[128];   // as strict, and 0 for the optional characters
    int16_t Base64Value[128];       // digit value 0..63, or -1
};
const TUtf7Tables& Utf7Tables();
