// SPDX-License-Identifier: LGPL-2.1-or-later
// The value forms of the report: ratios in the general number form, file sizes, flags.
#include "DecimalSeparator.h"
#include "MediaInfoReport.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr UINT64 kKiB = 1024ull;
constexpr UINT64 kMiB = kKiB * 1024ull;
constexpr UINT64 kGiB = kMiB * 1024ull;
constexpr UINT64 kTiB = kGiB * 1024ull;

// printf writes the current locale's point; the report puts the separator taken at load in its
// place, whatever locale the host has chosen since and however many bytes either point has.
std::string WithSeparator(const std::string& fixed) {
    size_t begin = 0;
    while (begin < fixed.size() && (fixed[begin] >= '0' && fixed[begin] <= '9')) ++begin;
    size_t end = begin;
    while (end < fixed.size() && !(fixed[end] >= '0' && fixed[end] <= '9')) ++end;
    if (begin == fixed.size()) return fixed;
    return fixed.substr(0, begin) + DecimalSeparator() + fixed.substr(end);
}

std::string FixedTwo(double value, const char* unit) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return WithSeparator(buffer) + unit;
}

// Four significant digits of a positive value, rounded half up on its 15-digit decimal form
// (so 1.23455 rounds up as written, not as its binary neighbour would), and its exponent.
void FourDigits(double value, char digits[4], int& exponent) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14e", value);
    char all[16];
    int n = 0;
    const char* p = buffer;
    for (; *p && *p != 'e' && *p != 'E'; ++p)
        if (*p >= '0' && *p <= '9' && n < 15) all[n++] = *p;
    exponent = (*p) ? std::atoi(p + 1) : 0;
    int carry = (n > 4 && all[4] >= '5') ? 1 : 0;
    for (int i = 3; i >= 0; --i) {
        int d = (i < n ? all[i] - '0' : 0) + carry;
        carry = d / 10;
        digits[i] = static_cast<char>('0' + d % 10);
    }
    if (carry) {  // 9999.7 -> 1000 with the exponent one up
        digits[3] = digits[2];
        digits[2] = digits[1];
        digits[1] = digits[0];
        digits[0] = '1';
        ++exponent;
    }
}

std::string FixedForm(const char digits[4], int exponent) {
    std::string intPart, fracPart;
    if (exponent >= 0) {
        for (int i = 0; i <= exponent; ++i) intPart += (i < 4) ? digits[i] : '0';
        for (int i = exponent + 1; i < 4; ++i) fracPart += digits[i];
    } else {
        intPart = "0";
        fracPart.assign(static_cast<size_t>(-exponent - 1), '0');
        fracPart.append(digits, 4);
    }
    while (!fracPart.empty() && fracPart.back() == '0') fracPart.pop_back();
    return fracPart.empty() ? intPart : intPart + DecimalSeparator() + fracPart;
}

std::string ScientificForm(const char digits[4], int exponent) {
    std::string text(1, digits[0]);
    std::string rest(digits + 1, 3);
    while (!rest.empty() && rest.back() == '0') rest.pop_back();
    if (!rest.empty()) text += DecimalSeparator() + rest;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "E%s%02d", exponent < 0 ? "-" : "", exponent < 0 ? -exponent : exponent);
    return text + buffer;
}

}  // namespace

std::string GeneralNumberText(double value) {
    if (!(value > 0.0)) return "0";
    char digits[4];
    int exponent = 0;
    FourDigits(value, digits, exponent);
    // Fixed from 0.0001 up to (not including) 10,000, as rounded.
    if (exponent >= -4 && exponent <= 3) return FixedForm(digits, exponent);
    return ScientificForm(digits, exponent);
}

std::string RatioText(UINT32 numerator, UINT32 denominator, double absent) {
    // Decided without dividing by zero, so no floating-point trap setting of the host can end the
    // report here.
    if (denominator == 0) return GeneralNumberText(absent);
    return GeneralNumberText(static_cast<double>(numerator) / static_cast<double>(denominator));
}

std::string FileSizeText(UINT64 size) {
    if (size > kTiB) return FixedTwo(static_cast<double>(size) / static_cast<double>(kTiB), " TB");
    if (size > kGiB) return FixedTwo(static_cast<double>(size) / static_cast<double>(kGiB), " GB");
    if (size > kMiB) return FixedTwo(static_cast<double>(size) / static_cast<double>(kMiB), " MB");
    if (size > kKiB) {
        // Rounded to the nearest whole number, a half to the even neighbour.
        UINT64 whole = size / kKiB, rest = size % kKiB;
        if (rest > kKiB / 2 || (rest == kKiB / 2 && (whole & 1u))) ++whole;
        return std::to_string(whole) + " KB";
    }
    return std::to_string(size) + " Byte";
}

std::string FormatFileSize(const std::string& fileName) {
    UINT64 size = 0;
    WIN32_FIND_DATAA data{};
    HANDLE find = FindFirstFileA(fileName.c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        size = (static_cast<UINT64>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        FindClose(find);
    }
    return FileSizeText(size);
}

std::string BoolToText(BOOL flag) { return flag ? "True" : "False"; }
