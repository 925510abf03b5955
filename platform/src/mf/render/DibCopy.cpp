/*
 * Flips a top-down frame of 32-bit pixels into bottom-up rows, leaving out any padding between the
 * source rows.
 */
#include "DibCopy.h"

#include <cstring>

namespace tq::render {

void CopyFrameToDib(const uint8_t* frame, int width, int height, size_t stride, uint8_t* dib) {
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        // With height 3, output rows 0, 1, 2 come from frame rows 2, 1, 0.
        const uint8_t* from = frame + static_cast<size_t>(height - 1 - y) * stride;
        std::memcpy(dib + static_cast<size_t>(y) * row, from, row);
    }
}

}  // namespace tq::render
