// The current frame as the display control hands it out: a packed 32-bit DIB.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tq::render {

// Copies a BGRx frame (width x height pixels, rows `stride` bytes apart, top row first) into
// `dib` as packed rows of 4 x width bytes, bottom row first (the order of a DIB with a positive
// height). Each pixel keeps its four bytes: blue, green, red, pad. `dib` holds 4 x width x height
// bytes. Any thread.
void CopyFrameToDib(const uint8_t* frame, int width, int height, size_t stride, uint8_t* dib);

}  // namespace tq::render
