// SPDX-License-Identifier: LGPL-2.1-or-later
#include "FrameNumber.h"

namespace tqtest {

namespace {

constexpr int kCells = 12;        // white, black, then ten bits
constexpr int kMinContrast = 96;  // white minus black, of 255

struct Picture {
    const uint32_t* top;
    int width, height;
    ptrdiff_t pitch;

    int Luma(int x, int y) const {
        uint32_t p = top[y * pitch + x];
        return int(((p >> 16) & 0xFF) * 2 + ((p >> 8) & 0xFF) * 5 + (p & 0xFF)) / 8;
    }
    // Mean luma over the middle of the rectangle [x0, x1) x [y0, y1) given in fractions of
    // the picture, sampled on a grid.
    int Mean(double x0, double x1, double y0, double y1) const {
        int left = int(x0 * width), right = int(x1 * width), up = int(y0 * height), down = int(y1 * height);
        long sum = 0, count = 0;
        for (int y = up; y < down; y += 2)
            for (int x = left; x < right; x += 2, ++count) sum += Luma(x, y);
        return count ? int(sum / count) : -1;
    }
    // A cell's middle: away from its edges, where scaling and compression blur.
    int Cell(int i) const { return Mean((i + 0.3) / kCells, (i + 0.7) / kCells, 0.42, 0.58); }
};

}  // namespace

int ReadFrameNumber(const uint32_t* topRow, int width, int height, ptrdiff_t pitch) {
    if (!topRow || width < 4 * kCells || height < 16) return -1;
    const Picture picture{topRow, width, height, pitch};
    const int white = picture.Cell(0), black = picture.Cell(1);
    const int contrast = white - black, middle = (white + black) / 2;
    if (contrast < kMinContrast) return -1;
    // The grey above the band tells this fixture from other pictures of black and white.
    const int grey = picture.Mean(0.1, 0.9, 0.1, 0.3);
    if (grey < black + contrast / 4 || grey > white - contrast / 4) return -1;
    int number = 0;
    for (int i = 2; i < kCells; ++i) {
        const int level = picture.Cell(i);
        if (level > black + contrast / 4 && level < white - contrast / 4) return -1;  // neither
        number = number * 2 + (level > middle ? 1 : 0);
    }
    return number;
}

}  // namespace tqtest
