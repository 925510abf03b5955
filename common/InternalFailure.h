// SPDX-License-Identifier: LGPL-2.1-or-later
// An internal failure: something that unwinds to the export frame, which turns it into the
// export's failure value. Exhausted memory arrives as std::bad_alloc and is treated the same.
#pragma once

#include <stdexcept>

class EInternalFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An assertion of the engine: a condition that must hold, else an internal failure.
inline void Assert(bool condition, const char* what) {
    if (!condition) throw EInternalFailure(what);
}
