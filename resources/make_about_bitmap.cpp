// SPDX-License-Identifier: LGPL-2.1-or-later
// Draws the About box picture: 142 x 90, 24 bits per pixel, written as a BMP file.
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {
void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(v & 0xFF);
    b.push_back(v >> 8);
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const int w = 142, h = 90, stride = 428;
    std::vector<uint8_t> f;
    f.push_back('B');
    f.push_back('M');
    Put32(f, 14 + 40 + stride * h);
    Put16(f, 0);
    Put16(f, 0);
    Put32(f, 14 + 40);
    Put32(f, 40);
    Put32(f, w);
    Put32(f, h);
    Put16(f, 1);
    Put16(f, 24);
    Put32(f, 0);
    Put32(f, stride * h);
    Put32(f, 0);
    Put32(f, 0);
    Put32(f, 0);
    Put32(f, 0);
    for (int y = 0; y < h; ++y) {  // bottom row first
        for (int x = 0; x < w; ++x) {
            // A night-blue field with a play triangle in amber.
            int cx = x - 50, cy = (h - 1 - y) - 45;
            bool tri = cx >= 0 && cx <= 45 && cy * 2 <= (45 - cx) && -cy * 2 <= (45 - cx);
            f.push_back(tri ? 0x20 : 0x60);
            f.push_back(tri ? 0xB0 : 0x30);
            f.push_back(tri ? 0xF0 : 0x18);
        }
        f.push_back(0);
        f.push_back(0);
    }
    FILE* out = std::fopen(argv[1], "wb");
    if (!out) return 1;
    bool ok = std::fwrite(f.data(), 1, f.size(), out) == f.size();
    return (std::fclose(out) == 0 && ok) ? 0 : 1;
}
