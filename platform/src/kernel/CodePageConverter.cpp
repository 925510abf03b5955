// SPDX-License-Identifier: LGPL-2.1-or-later
#include "kernel/CodePageConverter.h"

#include "kernel/CodePageName.h"
#include "kernel/IconvCache.h"

#include <cerrno>
#include <cstring>

namespace tq {

namespace {

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// The byte order is spelled out because with plain UTF-16 iconv may write or interpret a byte
// order mark.
const char* const kUtf16 = "UTF-16LE";
#else
const char* const kUtf16 = "UTF-16BE";
#endif
// Compared with the count iconv returns; a failed open is tested separately as iconv_t -1.
constexpr size_t kBadDescriptor = static_cast<size_t>(-1);

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Runs iconv over [in, in + inLeft) appending to `out`; stops at the end of the input or at a
// byte sequence iconv refuses (errno EILSEQ or EINVAL), leaving `in` there.
int ConvertSome(iconv_t cd, char*& in, size_t& inLeft, std::string& out) {
    char buffer[1024];
    // A full buffer (E2BIG) is no error: iconv has advanced `in` and `inLeft`, so the next round
    // continues with an empty buffer. 3000 bytes of output take at least three rounds.
    while (inLeft > 0) {
        char* to = buffer;
        size_t toLeft = sizeof buffer;
        const size_t result = iconv(cd, &in, &inLeft, &to, &toLeft);
        out.append(buffer, static_cast<size_t>(to - buffer));
        if (result != kBadDescriptor) break;
        if (errno != E2BIG) return errno;
    }
    char* to = buffer;
    size_t toLeft = sizeof buffer;
    iconv(cd, nullptr, nullptr, &to, &toLeft);  // the closing shift of stateful code pages
    out.append(buffer, static_cast<size_t>(to - buffer));
    return 0;
}

}  // namespace

bool CodePageConverter::Supports(UINT codePage) {
    const std::string charset = IconvCharsetOfCodePage(codePage);
    return !charset.empty() && IconvCache::Lease(kUtf16, charset).get() != reinterpret_cast<iconv_t>(-1);
}

std::string CodePageConverter::FromWide(UINT codePage, const char16_t* text, size_t length,
                                        const std::string& defaultChar, bool* usedDefault) {
    const IconvCache::Lease lease(kUtf16, IconvCharsetOfCodePage(codePage));
    iconv_t cd = lease.get();
    std::string out;
    if (cd == reinterpret_cast<iconv_t>(-1)) return out;
    char* in = const_cast<char*>(reinterpret_cast<const char*>(text));
    const char* const end = in + length * sizeof(char16_t);
    size_t inLeft = length * sizeof(char16_t);
    while (inLeft > 0) {
        if (ConvertSome(cd, in, inLeft, out) == 0) break;
        // One character the code page lacks, or an unpaired surrogate: substitute and go on.
        const size_t unit = static_cast<size_t>(in - reinterpret_cast<const char*>(text)) / sizeof(char16_t);
        size_t skip = 1;
        // A surrogate pair is one character and gets one substitute: D83D DE00 skips two units, a
        // lone D83D only one.
        if (IsHighSurrogate(text[unit]) && unit + 1 < length && IsLowSurrogate(text[unit + 1])) skip = 2;
        out += defaultChar;
        // Only ever set to true, so the caller initialises it to false.
        if (usedDefault) *usedDefault = true;
        in += skip * sizeof(char16_t);
        inLeft = static_cast<size_t>(end - in);
    }
    return out;
}

std::u16string CodePageConverter::ToWide(UINT codePage, const char* text, size_t length, bool* invalid) {
    const IconvCache::Lease lease(IconvCharsetOfCodePage(codePage), kUtf16);
    iconv_t cd = lease.get();
    std::u16string out;
    if (cd == reinterpret_cast<iconv_t>(-1)) return out;
    std::string bytes;
    char* in = const_cast<char*>(text);
    size_t inLeft = length;
    auto flush = [&] {
        const size_t units = bytes.size() / sizeof(char16_t);
        const size_t old = out.size();
        out.resize(old + units);
        std::memcpy(&out[old], bytes.data(), units * sizeof(char16_t));
        bytes.clear();
    };
    while (inLeft > 0) {
        const int error = ConvertSome(cd, in, inLeft, bytes);
        // The text converted before the refused byte has to reach `out` ahead of its U+FFFD.
        flush();
        if (error == 0) break;
        out += u'\uFFFD';  // a byte that starts no character of the code page
        if (invalid) *invalid = true;
        // Only one byte is dropped, so the byte after a stray lead byte is still tried as a
        // character of its own.
        ++in;
        --inLeft;
    }
    return out;
}

}  // namespace tq
