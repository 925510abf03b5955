// SPDX-License-Identifier: LGPL-2.1-or-later
// Where the decimal separator of the calling thread's locale comes from.
#pragma once

#include <string>

// The separator in the process's ANSI code page; empty when the locale gives none. Reads the
// locale, never changes it. Windows: the thread locale's LOCALE_SDECIMAL (the C runtime's locale
// is "C" unless the host chose another). Linux: the C library's locale of the thread (uselocale),
// else the process's (setlocale).
std::string ThreadDecimalSeparator();
