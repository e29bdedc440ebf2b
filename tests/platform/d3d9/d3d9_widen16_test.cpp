// 16-bit texels widened to ARGB8888 as a texture's first draw decodes them: every stored value of
// every 2-byte format gives DecodePixel's colour, in rows of every length at odd places, and the
// formats of the game's sheets go through the vector rows.
#include "platform/d3d9/internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

using namespace d3d9;

TEST(Widen16, EveryValueOfEveryFormatGivesTheDecodedColour) {
    const struct {
        D3DFORMAT format;
        bool vector;
    } formats[] = {{D3DFMT_R5G6B5, true},   {D3DFMT_X1R5G5B5, true},  {D3DFMT_A1R5G5B5, true},
                   {D3DFMT_A4R4G4B4, true}, {D3DFMT_X4R4G4B4, false}, {D3DFMT_A8R3G3B2, false}};
    for (const auto &f : formats) {
        const Narrow16 *t = Narrow16Of(f.format);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->vectorWiden != 0, f.vector) << "format " << f.format;
        // Every value once, in rows of 1 to 40 values with one untouched cell between rows.
        std::vector<uint16_t> values;
        std::vector<bool> gap;
        std::vector<std::pair<size_t, int>> rows;
        for (uint32_t k = 0, length = 1; k < 65536; length = length % 40 + 1) {
            values.push_back(0);
            gap.push_back(true);
            const uint32_t n = std::min<uint32_t>(length, 65536 - k);
            rows.emplace_back(values.size(), (int)n);
            for (uint32_t i = 0; i < n; ++i, ++k) {
                values.push_back((uint16_t)(k * 40503u));
                gap.push_back(false);
            }
        }
        values.push_back(0);
        gap.push_back(true);
        std::vector<uint32_t> wide(values.size(), 0xDEADBEEFu);
        for (const auto &[start, n] : rows) t->Widen(values.data() + start, wide.data() + start, n);
        for (size_t i = 0; i < values.size(); ++i) {
            const uint8_t p[2] = {(uint8_t)values[i], (uint8_t)(values[i] >> 8)};
            const uint32_t want = gap[i] ? 0xDEADBEEFu : DecodePixel(f.format, p);
            ASSERT_EQ(wide[i], want) << "format " << f.format << ", value " << values[i] << ", cell " << i;
        }
    }
}

}  // namespace
