// SPDX-License-Identifier: LGPL-2.1-or-later
#include "kernel/Utf8Codec.h"

namespace tq {

namespace {

// Converts between UTF-16 and UTF-8 one code point at a time, with a matching Append for each
// output form. Malformed input does not stop a conversion: each bad part becomes U+FFFD and sets
// *replaced. That flag is never cleared here, so the caller must start it at false.
constexpr char32_t kReplacement = 0xFFFD;

// U+20AC, for example, takes the three-byte branch and becomes E2 82 AC.
void Append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void Append(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        // The remaining 20 bits are split in two tens: U+1F600 leaves 0xF600, giving D83D and
        // DE00.
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
}

// Decodes one sequence at text[i]; advances i past it (past only the bad part when malformed,
// which returns kReplacement with *bad set).
char32_t DecodeOne(const unsigned char* text, size_t length, size_t& i, bool* bad) {
    const unsigned char lead = text[i++];
    *bad = false;
    if (lead < 0x80) return lead;
    int trail = 0;
    char32_t c = 0, minimum = 0;
    // C0 and C1 are left out because they could only start overlong forms of values below 0x80.
    if (lead >= 0xC2 && lead <= 0xDF) {
        trail = 1, c = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trail = 2, c = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trail = 3, c = lead & 0x07, minimum = 0x10000;
    } else {
        *bad = true;
        return kReplacement;
    }
    for (int k = 0; k < trail; ++k) {
        // The offending byte is not consumed, so the next call reads it as a lead: E2 41 gives
        // U+FFFD and then "A".
        if (i >= length || (text[i] & 0xC0) != 0x80) {
            *bad = true;
            return kReplacement;
        }
        // For E0 9F, c is now 0x1F and c << 6 is 0x7C0, below the 0x800 minimum, so the form is
        // overlong.
        c = (c << 6) | (text[i] & 0x3F);
        // Reject overlong, surrogate and too-large forms as soon as the second byte shows them.
        if (k == 0 && ((trail == 2 && (c << 6) < minimum) || (trail == 3 && (c << 12) < minimum) ||
                       (trail == 2 && lead == 0xED && text[i] >= 0xA0) || (lead == 0xF4 && text[i] >= 0x90))) {
            *bad = true;
            return kReplacement;
        }
        ++i;
    }
    return c;
}

}  // namespace

std::string Utf8Codec::Encode(const char16_t* text, size_t length, bool* replaced) {
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
            if (replaced) *replaced = true;
        }
        Append(out, c);
    }
    return out;
}

std::u16string Utf8Codec::Decode(const char* text, size_t length, bool* replaced) {
    std::u16string out;
    // Enough for any input, since no sequence yields more UTF-16 units than it has bytes.
    out.reserve(length);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < length) {
        bool bad = false;
        Append(out, DecodeOne(bytes, length, i, &bad));
        if (bad && replaced) *replaced = true;
    }
    return out;
}

}  // namespace tq
