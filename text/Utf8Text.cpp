// SPDX-License-Identifier: LGPL-2.1-or-later
#include "Utf8Text.h"

#include <cstdint>

namespace {

// Converts between UTF-16 and UTF-8 one code point at a time. Each direction first reads a whole
// code point, joining surrogate pairs or checking a byte sequence, then appends it in the other
// encoding. Neither direction reports an error: what cannot be read becomes the replacement
// character and the conversion goes on.
constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(TqWideChar u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(TqWideChar u) { return u >= 0xDC00 && u <= 0xDFFF; }

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+20AC, for example, gives E2 82 AC.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void AppendUtf16(TqWideString& out, char32_t cp) {
    if (cp < 0x10000) {
        out += static_cast<TqWideChar>(cp);
    } else {
        // The 20 bits left are split in two halves: U+1F600 leaves 0xF600, which gives D83D DE00.
        cp -= 0x10000;
        out += static_cast<TqWideChar>(0xD800 + (cp >> 10));
        out += static_cast<TqWideChar>(0xDC00 + (cp & 0x3FF));
    }
}

// The sequence length a lead byte announces, 0 for a byte that cannot lead.
int SequenceLength(uint8_t lead) {
    if (lead < 0x80) return 1;
    // C0 and C1 could only begin overlong forms of ASCII, and leads above F4 would pass U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// The allowed range of the second byte, which excludes overlong forms, surrogates and code
// points above U+10FFFF (the Unicode table of well-formed byte sequences).
bool SecondByteFits(uint8_t lead, uint8_t second) {
    // Each special lead narrows one end: E0 9F would still be below U+0800, ED A0 would begin
    // U+D800, F0 8F would stay below U+10000, and F4 90 would begin U+110000.
    uint8_t low = 0x80, high = 0xBF;
    if (lead == 0xE0)
        low = 0xA0;
    else if (lead == 0xED)
        high = 0x9F;
    else if (lead == 0xF0)
        low = 0x90;
    else if (lead == 0xF4)
        high = 0x8F;
    return second >= low && second <= high;
}

// Decodes one character at i; on malformed input consumes the maximal subpart and gives U+FFFD.
char32_t DecodeOne(const std::string& in, size_t& i) {
    // The caller makes sure that i is inside the string. The lead is consumed whatever follows, so
    // every call makes progress.
    const uint8_t lead = static_cast<uint8_t>(in[i++]);
    const int length = SequenceLength(lead);
    if (length == 1) return lead;
    if (length == 0) return kReplacement;
    // Keeps the payload bits of the lead: 5, 4 or 3 of them for lengths 2, 3 and 4.
    char32_t cp = lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        if (i >= in.size()) return kReplacement;
        const uint8_t b = static_cast<uint8_t>(in[i]);
        const bool fits = k == 1 ? SecondByteFits(lead, b) : (b >= 0x80 && b <= 0xBF);
        // The byte that does not fit is left unread, so E2 82 41 gives one U+FFFD and then 'A'.
        if (!fits) return kReplacement;
        cp = (cp << 6) | (b & 0x3F);
        ++i;
    }
    return cp;
}

}  // namespace

std::string WideToUtf8(const TqWideString& wide) {
    std::string out;
    // Enough for any text: a unit takes at most three bytes, and a pair takes four for its two
    // units.
    out.reserve(wide.size() * 3);
    for (size_t i = 0; i < wide.size(); ++i) {
        const TqWideChar u = wide[i];
        if (IsHighSurrogate(u) && i + 1 < wide.size() && IsLowSurrogate(wide[i + 1])) {
            AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (wide[i + 1] - 0xDC00));
            // Skips the low half, which would otherwise be replaced as a lone one.
            ++i;
        } else if (IsHighSurrogate(u) || IsLowSurrogate(u)) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

TqWideString Utf8ToWide(const std::string& utf8) {
    TqWideString out;
    // No byte gives more than one unit; four bytes give at most two when well formed.
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) AppendUtf16(out, DecodeOne(utf8, i));
    return out;
}
