// SPDX-License-Identifier: LGPL-2.1-or-later
#include "DecimalSeparator.h"

#include <ThreadDecimalSeparator.h>

#include <cstring>

namespace {

// Constant-initialised, so that no initialiser of this file can run after the load sequence
// (itself run from an initialiser) has written it. Room for a separator of several bytes.
constexpr std::size_t kSeparatorRoom = 16;
char Separator[kSeparatorRoom + 1] = ".";

}  // namespace

void TakeDecimalSeparator() {
    const std::string point = ThreadDecimalSeparator();
    std::strcpy(Separator, point.empty() || point.size() > kSeparatorRoom ? "." : point.c_str());
}

std::string DecimalSeparator() { return Separator; }
