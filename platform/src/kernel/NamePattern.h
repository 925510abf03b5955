// SPDX-License-Identifier: LGPL-2.1-or-later
// The wildcards of a directory search in the last component of a name: '?' stands for exactly one
// character, '*' for any run of characters (none too), every other character for itself, case
// and all, as Linux names are compared.
#pragma once

#include <string>

namespace tq {

// True when the UTF-8 name holds '?' or '*'.
bool HasWildcards(const std::string& name);
// Whether the UTF-8 `name` matches the UTF-8 `pattern`, character by character (a character is
// one Unicode code point, whatever its length in bytes). Throws std::bad_alloc.
bool MatchesNamePattern(const std::string& pattern, const std::string& name);

}  // namespace tq
