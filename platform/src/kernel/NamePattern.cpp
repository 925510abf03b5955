// SPDX-License-Identifier: LGPL-2.1-or-later
#include "kernel/NamePattern.h"

#include "kernel/Utf8Codec.h"

namespace tq {

namespace {

// The code points of a UTF-8 text; malformed parts are U+FFFD, one character each.
std::u32string Characters(const std::string& utf8) {
    const std::u16string units = Utf8Codec::Decode(utf8.data(), utf8.size());
    std::u32string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            out.push_back(0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else {
            out.push_back(u);
        }
    }
    return out;
}

}  // namespace

bool HasWildcards(const std::string& name) { return name.find_first_of("?*") != std::string::npos; }

bool MatchesNamePattern(const std::string& pattern, const std::string& name) {
    const std::u32string p = Characters(pattern), n = Characters(name);
    // Greedy, going back to the last '*' on a mismatch: that star then takes one character more.
    size_t pi = 0, ni = 0;
    size_t star = std::u32string::npos, starName = 0;
    while (ni < n.size()) {
        if (pi < p.size() && p[pi] == U'*') {
            star = pi++;
            starName = ni;
        } else if (pi < p.size() && (p[pi] == U'?' || p[pi] == n[ni])) {
            ++pi;
            ++ni;
        } else if (star != std::u32string::npos) {
            pi = star + 1;
            ni = ++starName;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == U'*') ++pi;
    return pi == p.size();
}

}  // namespace tq
