// SPDX-License-Identifier: LGPL-2.1-or-later
#include "CodePageName.h"

#include <cctype>
#include <cstdlib>

namespace tq {

namespace {

// Translates charset names to code page numbers and back. CodePageFromCharset reduces a name to
// one spelling, tries a table of exact names, then names that carry their number; 0 means unknown.
// IconvCharsetOfCodePage goes the other way, with empty for unknown. The two are not inverses:
// GB18030 gives 936, which goes back to CP936.
std::string Normalised(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (c == '-' || c == '_' || c == ' ') continue;
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

struct CharsetRow {
    const char* name;  // normalised
    UINT codePage;
};

// Names must be spelled as Normalised leaves them, upper case without '-', '_' or space, or they
// never match; '.' stays, as in ANSIX3.41968.
constexpr CharsetRow kCharsets[] = {
    {"UTF8", 65001},    {"GBK", 936},        {"GB2312", 936},    {"EUCCN", 936},          {"GB18030", 936},
    {"CP936", 936},     {"BIG5", 950},       {"BIG5HKSCS", 950}, {"CP950", 950},          {"EUCJP", 932},
    {"SHIFTJIS", 932},  {"SJIS", 932},       {"CP932", 932},     {"EUCKR", 949},          {"CP949", 949},
    {"UHC", 949},       {"KOI8R", 20866},    {"KOI8U", 21866},   {"ANSIX3.41968", 20127}, {"ASCII", 20127},
    {"USASCII", 20127}, {"ISO646US", 20127}, {"TIS620", 874},
};

// "ISO8859N" → 2859N (N from 1 to 16), "CPNNNN" → NNNN.
UINT NumberedCodePage(const std::string& n) {
    auto number = [](const std::string& digits) -> UINT {
        // Five digits at most, so the value always fits a UINT; a bare "CP" ends here with 0.
        if (digits.empty() || digits.size() > 5) return 0;
        for (char c : digits)
            if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
        return static_cast<UINT>(std::strtoul(digits.c_str(), nullptr, 10));
    };
    if (n.rfind("ISO8859", 0) == 0) {
        const UINT part = number(n.substr(7));
        return part >= 1 && part <= 16 ? 28590 + part : 0;
    }
    if (n.rfind("CP", 0) == 0) return number(n.substr(2));
    if (n.rfind("WINDOWS", 0) == 0) return number(n.substr(7));
    return 0;
}

}  // namespace

UINT CodePageFromCharset(const std::string& charset) {
    const std::string n = Normalised(charset);
    if (n.empty()) return 0;
    for (const CharsetRow& row : kCharsets)
        if (n == row.name) return row.codePage;
    return NumberedCodePage(n);
}

std::string CharsetOfLocaleName(const std::string& localeName) {
    const size_t dot = localeName.find('.');
    if (dot == std::string::npos) return {};
    // Searching from the dot keeps the length below from underflowing: "de_DE.ISO8859-15@euro" has
    // the dot at 5 and '@' at 16, giving the 10 characters "ISO8859-15".
    const size_t at = localeName.find('@', dot);
    return localeName.substr(dot + 1, at == std::string::npos ? std::string::npos : at - dot - 1);
}

std::string IconvCharsetOfCodePage(UINT codePage) {
    switch (codePage) {
        case 936: return "CP936";
        case 950: return "CP950";
        case 932: return "CP932";
        case 949: return "CP949";
        case 20127: return "ASCII";
        case 20866: return "KOI8-R";
        case 21866: return "KOI8-U";
        case 54936: return "GB18030";
        case 65001: return "UTF-8";
        default: break;
    }
    // The reverse of NumberedCodePage's offset: 28605 becomes "ISO-8859-15".
    if (codePage >= 28591 && codePage <= 28606) return "ISO-8859-" + std::to_string(codePage - 28590);
    if ((codePage >= 1250 && codePage <= 1258) || codePage == 874 || codePage == 437 || codePage == 850 ||
        codePage == 866)
        return "CP" + std::to_string(codePage);
    return {};
}

}  // namespace tq
