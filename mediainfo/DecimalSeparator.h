// SPDX-License-Identifier: LGPL-2.1-or-later
// The decimal separator of the report: that of the locale of the thread that loaded the library,
// taken once at load, so that a locale the host chooses later changes no report.
#pragma once

#include <string>

// Keeps the decimal separator of the calling thread's locale ("." when it gives none); the load
// sequence runs it on the loading thread. The locale is only read, never changed.
void TakeDecimalSeparator();

// The separator kept by the last TakeDecimalSeparator; "." before the first. Any thread.
std::string DecimalSeparator();
