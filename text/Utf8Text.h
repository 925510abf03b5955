// SPDX-License-Identifier: LGPL-2.1-or-later
// UTF-8 conversion of code page 65001, done by the library itself.
//
// Encoding: a well-formed surrogate pair becomes one four-byte sequence; a lone surrogate half
// (a high half not followed by a low one, or a low half on its own) becomes U+FFFD, as the
// platform's own converter does without flags.
// Decoding: a well-formed sequence (shortest form, not a surrogate, at most U+10FFFF) gives its
// character, above U+FFFF as a surrogate pair. Malformed input gives one U+FFFD per maximal
// subpart: a lead byte and the continuation bytes that could still begin a valid sequence are
// replaced together, and decoding resumes at the first byte that does not fit.
#pragma once

#include <TqWide.h>

#include <string>

std::string WideToUtf8(const TqWideString& wide);
TqWideString Utf8ToWide(const std::string& utf8);
