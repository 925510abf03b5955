// SPDX-License-Identifier: LGPL-2.1-or-later
#include "CommaLocale.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

// Writes a small locale source into a fresh temporary directory, has localedef compile it there,
// and keeps the directory only if the compiled LC_NUMERIC exists; the destructor removes what was
// kept.
TCommaLocale::TCommaLocale() {
    char dir[] = "/tmp/tq-locale-XXXXXX";
    if (!mkdtemp(dir)) return;
    const std::string source = std::string(dir) + "/" + kName + ".src";
    const std::string compiled = std::string(dir) + "/" + kName;
    // The stream is a temporary, so the source is flushed and closed before localedef reads it.
    std::ofstream(source) << "LC_NUMERIC\n"
                             "decimal_point \"<U002C>\"\n"
                             "thousands_sep \"\"\n"
                             "grouping -1\n"
                             "END LC_NUMERIC\n";
    // -c: the categories left out are warned about and written as the C locale's.
    const std::string command = "localedef -c -i " + source + " " + compiled + " >/dev/null 2>&1";
    // The exit status is not consulted; the file check below decides.
    std::system(command.c_str());
    if (std::filesystem::exists(compiled + "/LC_NUMERIC"))
        directory_ = dir;
    else
        std::filesystem::remove_all(dir);
}

TCommaLocale::~TCommaLocale() {
    if (!directory_.empty()) std::filesystem::remove_all(directory_);
}
