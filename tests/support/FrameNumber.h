// SPDX-License-Identifier: LGPL-2.1-or-later
// Reads the frame number that a picture of the frames fixture (frames.mp4, made by
// tests/fixtures/make-fixtures.sh) shows: a band across the middle of twelve equal cells, a white
// and a black reference cell, then the number in ten cells, most significant bit first, white
// for 1. Cells are read by their centres, so the picture may be scaled to any size.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tqtest {

// Frames per second of the frames fixture: frame n shows from n / 30 s.
constexpr int kFixtureFrameRate = 30;

// The frame number of a picture of 32-bit pixels 0x..RRGGBB (an XImage's pixels, or BGRx bytes
// read as little-endian words; the top byte is not read), width x height, `pitch` pixels from a
// row to the row below it on screen: a bottom-up DIB passes its last row and a negative pitch.
// -1 when the picture shows no readable number (no frame yet, another picture, a frame caught
// half drawn).
int ReadFrameNumber(const uint32_t* topRow, int width, int height, ptrdiff_t pitch);

}  // namespace tqtest
