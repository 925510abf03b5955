// SPDX-License-Identifier: LGPL-2.1-or-later
#include <ThreadDecimalSeparator.h>

#include <clocale>

std::string ThreadDecimalSeparator() {
    // localeconv answers for the thread's own locale where it has one, else the process's.
    const std::lconv* conv = std::localeconv();
    return conv && conv->decimal_point ? conv->decimal_point : "";
}
