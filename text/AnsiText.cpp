// SPDX-License-Identifier: LGPL-2.1-or-later
#include "AnsiText.h"

namespace {

// Converts text between wide strings and a code page by counting, sizing the string and filling
// it, with CountOf turning a negative count into 0 so that it never becomes a huge size.
int CountOf(int n) { return n > 0 ? n : 0; }

}  // namespace

std::string WideToCodePage(UINT codePage, const TqWideString& wide) {
    // With an explicit length, embedded nulls are converted and no terminator is counted.
    const int length = static_cast<int>(wide.size());
    const int n = CountOf(WideCharToMultiByte(codePage, 0, wide.data(), length, nullptr, 0, nullptr, nullptr));
    std::string out(static_cast<size_t>(n), '\0');
    const int written = WideCharToMultiByte(codePage, 0, wide.data(), length, out.data(), n, nullptr, nullptr);
    // Cuts to what was written, at most n; a failed fill leaves an empty string.
    out.resize(static_cast<size_t>(CountOf(written) < n ? CountOf(written) : n));
    return out;
}

TqWideString CodePageToWide(UINT codePage, const std::string& ansi) {
    const int length = static_cast<int>(ansi.size());
    const int n = CountOf(MultiByteToWideChar(codePage, 0, ansi.data(), length, nullptr, 0));
    TqWideString out(static_cast<size_t>(n), TQ_WIDE('\0'));
    const int written = MultiByteToWideChar(codePage, 0, ansi.data(), length, out.data(), n);
    out.resize(static_cast<size_t>(CountOf(written) < n ? CountOf(written) : n));
    return out;
}
