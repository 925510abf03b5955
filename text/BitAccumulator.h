// SPDX-License-Identifier: LGPL-2.1-or-later
// The bit accumulator of the UTF-7 coders: a 32-bit word filled from its top bit downward.
#pragma once

#include <cstdint>

class TBitAccumulator {
public:
    int Count() const { return FCount; }

    // Appends the low n bits of x (taken as 16 bits); n + Count() must stay within 32.
    void Append(int n, uint16_t x) {
        if (n == 0) return;  // a shift by the full width would be undefined
        uint32_t bits = static_cast<uint32_t>(x) & ((1u << n) - 1u);
        FWord |= bits << (32 - n - FCount);
        FCount += n;
    }

    // Takes the top n bits; n <= Count(). Taking 0 bits yields 0.
    uint32_t Take(int n) {
        if (n == 0) return 0;
        uint32_t result = FWord >> (32 - n);
        FWord = n == 32 ? 0 : FWord << n;
        FCount -= n;
        return result;
    }

private:
    uint32_t FWord = 0;
    int FCount = 0;
};
