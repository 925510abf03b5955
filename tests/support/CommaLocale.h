// SPDX-License-Identifier: LGPL-2.1-or-later
// A locale whose decimal separator is a comma, compiled for the test with localedef into a
// directory of its own, so that none need be installed. It defines LC_NUMERIC alone; the other
// categories are those of the C locale. glibc finds it by name once LOCPATH names the directory.
#pragma once

#include <string>

class TCommaLocale {
public:
    static constexpr const char* kName = "tq_comma";

    // Compiles the locale; Directory() is empty when localedef could not.
    TCommaLocale();
    ~TCommaLocale();  // removes the directory
    TCommaLocale(const TCommaLocale&) = delete;
    TCommaLocale& operator=(const TCommaLocale&) = delete;

    // The value for LOCPATH.
    const std::string& Directory() const { return directory_; }

private:
    std::string directory_;
};
