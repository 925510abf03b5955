// SPDX-License-Identifier: LGPL-2.1-or-later
// libFuzzer target of the UTF-8 conversion of code page 65001: any bytes decode to well-formed
// UTF-16 that survives a round trip; any UTF-16 encodes and decodes back with only its lone
// surrogate halves replaced.
#include "text/Utf8Text.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The text with each unpaired surrogate half replaced by U+FFFD.
std::u16string WithoutLoneHalves(const std::u16string& w) {
    std::u16string out = w;
    for (size_t i = 0; i < out.size(); ++i) {
        if (IsHigh(out[i]) && i + 1 < out.size() && IsLow(out[i + 1]))
            ++i;
        else if (IsHigh(out[i]) || IsLow(out[i]))
            out[i] = 0xFFFD;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string decoded = Utf8ToWide(bytes);
    Check(decoded.size() <= bytes.size());
    Check(WithoutLoneHalves(decoded) == decoded);
    const std::string encoded = WideToUtf8(decoded);
    Check(Utf8ToWide(encoded) == decoded);
    Check(WideToUtf8(Utf8ToWide(encoded)) == encoded);

    std::u16string wide(size / 2, u'\0');
    if (!wide.empty()) std::memcpy(wide.data(), data, wide.size() * 2);
    Check(Utf8ToWide(WideToUtf8(wide)) == WithoutLoneHalves(wide));
    return 0;
}
