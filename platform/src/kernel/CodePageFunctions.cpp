// SPDX-License-Identifier: LGPL-2.1-or-later
// The process code page and the conversions between UTF-16 and code pages.
#include "kernel/CodePageConverter.h"
#include "kernel/CodePageName.h"
#include "kernel/Guarded.h"
#include "kernel/Utf8Codec.h"

#include <langinfo.h>
#include <locale.h>
#include <tq_testing.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// What the C locale (no locale chosen at all) stands for. Its character set is ASCII, but on
// Linux file names and texts are UTF-8 by convention: ASCII would turn every other character of
// a file name or a label into '?'.
constexpr UINT kCodePageOfCLocale = CP_UTF8;
constexpr DWORD kWcErrInvalidChars = 0x80;
constexpr DWORD kMbErrInvalidChars = 0x08;
constexpr UINT kCpOemCp = 1;
constexpr UINT kCpThreadAcp = 3;

std::atomic<UINT> testCodePage{0};

// The locale name setlocale(LC_CTYPE, "") would use.
std::string CtypeLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && value[0]) return value;
    }
    return {};
}

// An installed locale answers with its own character set; a name that is not installed is read
// for the character set it names. Whatever gives none is the C locale.
UINT CodePageOfLocale(const std::string& name) {
    if (name.empty() || name == "C" || name == "POSIX") return kCodePageOfCLocale;
    if (locale_t locale = newlocale(LC_CTYPE_MASK, name.c_str(), static_cast<locale_t>(0))) {
        const UINT codePage = tq::CodePageFromCharset(nl_langinfo_l(CODESET, locale));
        freelocale(locale);
        if (codePage) return codePage;
    }
    const UINT codePage = tq::CodePageFromCharset(tq::CharsetOfLocaleName(name));
    return codePage ? codePage : kCodePageOfCLocale;
}

UINT ResolvedCodePage(UINT codePage) {
    return codePage == CP_ACP || codePage == kCpOemCp || codePage == kCpThreadAcp ? GetACP() : codePage;
}

int Fail(DWORD error) {
    SetLastError(error);
    return 0;
}

// Hands `result` over by the two-call protocol: its size when the caller gave no room, else a
// copy when it fits.
template <class Text>
int HandOver(const Text& result, typename Text::value_type* out, int outLen) {
    if (result.size() > static_cast<size_t>(INT_MAX)) return Fail(ERROR_INSUFFICIENT_BUFFER);
    const int size = static_cast<int>(result.size());
    if (outLen == 0) return size;
    if (size > outLen) return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(out, result.data(), result.size() * sizeof(typename Text::value_type));
    return size;
}

size_t WideLength(LPCWSTR text) {
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

}  // namespace

// The process code page, from the character set of the locale the environment selects
// (LC_ALL, LC_CTYPE, LANG); the process's locale is never changed. UTF-8 → 65001, GBK and
// GB18030 → 936, BIG5 → 950, EUC-JP and Shift_JIS → 932, EUC-KR → 949, ISO-8859-1 → 28591,
// CP1252 → 1252, ASCII → 20127, the C locale → 65001. Any thread.
TQ_PLATFORM_API UINT WINAPI GetACP() {
    if (const UINT forced = testCodePage.load()) return forced;
    return tq::CallGuarded<UINT>(kCodePageOfCLocale, [] {
        // The last answer, kept for as long as the locale name stays; never destroyed, so code
        // running at exit may still ask.
        struct Last {
            std::mutex mutex;
            std::string name;
            UINT codePage = 0;
        };
        static Last* last = new Last();
        const std::string name = CtypeLocaleName();
        std::lock_guard<std::mutex> lock(last->mutex);
        if (last->codePage == 0 || name != last->name) {
            last->codePage = CodePageOfLocale(name);
            last->name = name;
        }
        return last->codePage;
    });
}

// Test hook: see tq_testing.h.
TQ_PLATFORM_API void WINAPI TqTestSetCodePage(UINT codePage) { testCodePage.store(codePage); }

// UTF-16 to a code page by the two-call protocol (multiLen 0: the byte count needed). wideLen -1
// converts up to and with the NUL. A character the code page lacks becomes `defaultChar` (null:
// '?') and sets *usedDefaultChar; under 65001 an unpaired surrogate becomes U+FFFD (a failure
// with WC_ERR_INVALID_CHARS), and defaultChar / usedDefaultChar must be null. 0 with
// ERROR_INSUFFICIENT_BUFFER when the result does not fit, ERROR_INVALID_PARAMETER for bad
// arguments, an empty input or a code page we do not convert. Any thread.
TQ_PLATFORM_API int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideLen, LPSTR multi,
                                               int multiLen, LPCSTR defaultChar, BOOL* usedDefaultChar) {
    if (!wide || wideLen == 0 || wideLen < -1 || multiLen < 0 || (multiLen > 0 && !multi))
        return Fail(ERROR_INVALID_PARAMETER);
    codePage = ResolvedCodePage(codePage);
    if (codePage == CP_UTF8 && (defaultChar || usedDefaultChar)) return Fail(ERROR_INVALID_PARAMETER);
    if (codePage != CP_UTF8 && !tq::CodePageConverter::Supports(codePage)) return Fail(ERROR_INVALID_PARAMETER);
    const size_t length = wideLen == -1 ? WideLength(wide) + 1 : static_cast<size_t>(wideLen);
    return tq::CallGuarded<int>(0, [&] {
        bool replaced = false;
        std::string result;
        if (codePage == CP_UTF8) {
            result = tq::Utf8Codec::Encode(wide, length, &replaced);
            if (replaced && (flags & kWcErrInvalidChars)) return Fail(ERROR_NO_UNICODE_TRANSLATION);
        } else {
            const std::string substitute = defaultChar ? std::string(defaultChar, strnlen(defaultChar, 2)) : "?";
            result = tq::CodePageConverter::FromWide(codePage, wide, length, substitute, &replaced);
            if (usedDefaultChar) *usedDefaultChar = replaced ? TRUE : FALSE;
        }
        return HandOver(result, multi, multiLen);
    });
}

// A code page to UTF-16 by the two-call protocol (wideLen 0: the unit count needed). multiLen -1
// converts up to and with the NUL. Bytes that start no character of the code page (malformed
// UTF-8 under 65001) become U+FFFD, or fail with ERROR_NO_UNICODE_TRANSLATION when flags has
// MB_ERR_INVALID_CHARS (8). Errors as WideCharToMultiByte. Any thread.
TQ_PLATFORM_API int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multi, int multiLen, LPWSTR wide,
                                               int wideLen) {
    if (!multi || multiLen == 0 || multiLen < -1 || wideLen < 0 || (wideLen > 0 && !wide))
        return Fail(ERROR_INVALID_PARAMETER);
    codePage = ResolvedCodePage(codePage);
    if (codePage != CP_UTF8 && !tq::CodePageConverter::Supports(codePage)) return Fail(ERROR_INVALID_PARAMETER);
    const size_t length = multiLen == -1 ? std::strlen(multi) + 1 : static_cast<size_t>(multiLen);
    return tq::CallGuarded<int>(0, [&] {
        bool invalid = false;
        const std::u16string result = codePage == CP_UTF8
                                          ? tq::Utf8Codec::Decode(multi, length, &invalid)
                                          : tq::CodePageConverter::ToWide(codePage, multi, length, &invalid);
        if (invalid && (flags & kMbErrInvalidChars)) return Fail(ERROR_NO_UNICODE_TRANSLATION);
        return HandOver(result, wide, wideLen);
    });
}
