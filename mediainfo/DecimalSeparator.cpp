#include "DecimalSeparator.h"

#include <clocale>
#include <cstring>

namespace {

// Constant-initialised, so that no initialiser of this file can run after the load sequence
// (itself run from an initialiser) has written it. Room for a separator of several bytes.
constexpr std::size_t kSeparatorRoom = 16;
char Separator[kSeparatorRoom + 1] = ".";

}  // namespace

void TakeDecimalSeparator() {
    // localeconv answers for the thread's own locale (uselocale) where it has one, else the
    // process's (setlocale).
    const std::lconv* conv = std::localeconv();
    const char* point = conv && conv->decimal_point && conv->decimal_point[0] ? conv->decimal_point : ".";
    if (std::strlen(point) > kSeparatorRoom) point = ".";
    std::strcpy(Separator, point);
}

std::string DecimalSeparator() { return Separator; }
