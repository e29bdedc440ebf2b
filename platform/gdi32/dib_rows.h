// Source rows of device-independent bitmaps turned into the window picture's XRGB8888 pixels:
// the general rule through the header's channel masks, and the rows of the screen's own
// layouts, many pixels at a time, giving what the general rule gives.
#pragma once

#include <cstdint>

// One channel of a mask, widened to 8 bits: a field of w bits with value c gives c * 255 / (2^w - 1).
struct CHANNEL {
    uint32_t mask;
    int shift, width;
    uint32_t Take(uint32_t v) const {
        if (!width) return 0;
        const uint32_t c = (v & mask) >> shift;
        return width >= 8 ? c >> (width - 8) : c * 255 / ((1u << width) - 1);
    }
};

CHANNEL MakeChannel(uint32_t mask);

// The general rule: one pixel of 2, 3 or 4 little-endian bytes.
uint32_t DibPixelToXrgb(const uint8_t *p, int bytes, const CHANNEL &r, const CHANNEL &g, const CHANNEL &b);

// 32-bit pixels of the screen's layout (red 0xFF0000, green 0xFF00, blue 0xFF): the fourth byte cleared.
void XrgbRowToXrgb(const uint8_t *in, uint32_t *out, int n);

// R5G6B5 pixels (red 0xF800, green 0x07E0, blue 0x001F). c * 255 / 31 for a 5-bit c is
// (c * 1053) >> 7, and c * 255 / 63 for a 6-bit c is (c * 259 + 3) >> 6, exactly, with no product
// above 16 bits.
inline uint32_t Rgb565ToXrgb(uint16_t v) {
    return ((uint32_t)(v >> 11) * 1053 >> 7) << 16 | (((uint32_t)(v >> 5 & 63) * 259 + 3) >> 6) << 8 |
           (uint32_t)(v & 31) * 1053 >> 7;
}
void Rgb565RowToXrgb(const uint8_t *in, uint32_t *out, int n);
