// A picture file as RGB words, read by the tests themselves (the demo data writes 24-bit BMPs).
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

struct Picture {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    uint32_t At(int x, int y) const { return px[(size_t)y * w + x]; }
};

// An empty picture when the file is missing or not a BMP.
inline Picture ReadBmp(const std::filesystem::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Picture pic;
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return pic;
    auto u32 = [&](size_t at) {
        return (uint32_t)b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
    };
    const uint32_t offset = u32(10);
    const int w = (int)u32(18), h = (int)u32(22);
    const size_t stride = ((size_t)w * 3 + 3) & ~(size_t)3;
    if (w <= 0 || h <= 0 || b.size() < offset + stride * (size_t)h) return pic;
    pic.w = w;
    pic.h = h;
    pic.px.resize((size_t)w * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const size_t at = offset + (size_t)(h - 1 - y) * stride + (size_t)x * 3;
            pic.px[(size_t)y * w + x] = (uint32_t)b[at + 2] << 16 | (uint32_t)b[at + 1] << 8 | b[at];
        }
    return pic;
}
