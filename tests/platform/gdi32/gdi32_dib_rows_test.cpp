// The screen layouts' row conversions give, pixel for pixel, what the general per-channel rule
// gives, at every width and start, and write nothing past the row.
#include "platform/gdi32/dib_rows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kUnwritten = 0xDEADBEEFu;

struct Layout {
    const char *name;
    int bytes;
    uint32_t r, g, b;
    void (*row)(const uint8_t *, uint32_t *, int);
};

TEST(DibRows, ScreenRowsGiveWhatTheGeneralRuleGives) {
    const Layout layouts[] = {{"565", 2, 0xF800, 0x07E0, 0x001F, Rgb565RowToXrgb},
                              {"xrgb", 4, 0xFF0000, 0xFF00, 0xFF, XrgbRowToXrgb}};
    // Every 16-bit value in turn (each 565 field at every level), then a scrambled run.
    std::vector<uint8_t> source(65536 * 4 + 64);
    for (size_t i = 0; i < 65536; ++i) source[i * 2] = (uint8_t)i, source[i * 2 + 1] = (uint8_t)(i >> 8);
    uint32_t seed = 99;
    for (size_t i = 65536 * 2; i < source.size(); ++i)
        source[i] = (uint8_t)((seed = seed * 1103515245u + 12345u) >> 24);
    const int widths[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 320, 639, 640, 641};
    for (const Layout &l : layouts) {
        const CHANNEL r = MakeChannel(l.r), g = MakeChannel(l.g), b = MakeChannel(l.b);
        for (const int width : widths)
            for (const size_t start : {(size_t)0, (size_t)1, (size_t)3, (size_t)65531}) {
                const size_t first = start * (size_t)l.bytes;
                // The whole source in rows of this width, one after another.
                for (size_t at = first; at + (size_t)width * l.bytes <= source.size();
                     at += (size_t)(width ? width : 1) * l.bytes) {
                    std::vector<uint32_t> out((size_t)width + 1, kUnwritten);
                    l.row(source.data() + at, out.data(), width);
                    int wrong = 0;
                    for (int x = 0; x < width; ++x)
                        wrong += out[(size_t)x] !=
                                 DibPixelToXrgb(source.data() + at + (size_t)x * l.bytes, l.bytes, r, g, b);
                    ASSERT_EQ(wrong, 0) << l.name << ", width " << width << ", at byte " << at;
                    ASSERT_EQ(out[(size_t)width], kUnwritten) << l.name << ", width " << width;
                    if (width == 0) break;
                }
            }
        // Each 565 value alone, as a stretched row picks it.
        if (l.bytes == 2)
            for (uint32_t v = 0; v < 65536; ++v) {
                const uint8_t p[2] = {(uint8_t)v, (uint8_t)(v >> 8)};
                ASSERT_EQ(Rgb565ToXrgb((uint16_t)v), DibPixelToXrgb(p, 2, r, g, b)) << v;
            }
    }
}

}  // namespace
