// The R5G6B5 span kernels against the way 16-bit targets went before them: every stored value
// widened by the format's table, the 32-bit scalar kernel, the result narrowed by the table. A
// table of operations (every blend, the alpha tests, modulation and diffuse channels), over
// every R5G6B5 value as the target, texels of every kind of alpha, spans of every length from 1
// to past two groups at odd places; the pixels around each span must stay as they were.
#include "platform/d3d9/internal.h"
#include "platform/d3d9/span_kernels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace d3d9;

struct Case {
    const char *name;
    SpanOps ops;
};

std::vector<Case> Cases() {
    std::vector<Case> out;
    const SpanBlend blends[] = {SpanBlend::None,      SpanBlend::AlphaInvAlpha, SpanBlend::Additive,
                                SpanBlend::AddScaled, SpanBlend::SubScaled,     SpanBlend::Multiply,
                                SpanBlend::Invert};
    for (SpanBlend blend : blends)
        for (int variant = 0; variant < 5; ++variant) {
            SpanOps o;
            o.blend = blend;
            o.keep = 0xFF000000u;  // no alpha in the target
            switch (variant) {
            case 1: o.test = SpanTest::GreaterEqual, o.low = 128; break;
            case 2: o.test = SpanTest::Range, o.low = 1, o.high = 200, o.invert = true; break;
            case 3: o.mul[0] = 0x9C, o.mul[1] = 0xC0, o.mul[2] = 0x80, o.mul[3] = 0x10; break;
            case 4: o.force = 0x00FFFFFFu, o.mul[0] = o.mul[1] = o.mul[2] = 0x7F; break;  // colour from the diffuse
            default: break;
            }
            static const char *const variants[] = {"plain", "alpha test", "inverted range", "modulated",
                                                   "diffuse colour"};
            out.push_back(Case{variants[variant], o});
        }
    return out;
}

// The R5G6B5 kernels of the case's operations over `texels` against the tables around the
// scalar 32-bit kernel: every value once as a target pixel, spans 1 to `longest` pixels long
// one pixel apart, the pieces kernel taking every other batch.
void ExpectTheTables(const Case &c, const std::vector<uint32_t> &texels, int longest) {
    const Narrow16 &table = *Narrow16Of(D3DFMT_R5G6B5);
    const SpanKernel wide = PickSpanKernel(c.ops, kRasterScalar);
    const SpanKernel565 narrow = PickSpanKernel565(c.ops, kRasterAvx2);
    const SpanPieceKernel565 pieces = PickSpanPieceKernel565(c.ops, kRasterAvx2);
    ASSERT_TRUE(wide && narrow && pieces);
    std::vector<uint16_t> want(texels.size()), got(texels.size());
    for (uint32_t v = 0; v < want.size(); ++v) want[v] = got[v] = (uint16_t)(v * 40503u);
    std::vector<uint32_t> row(longest);
    size_t at = 1;
    for (int length = 1, batch = 0; at + length + 1 < want.size();
         at += length + 1, length = length % longest + 1, ++batch) {
        for (int k = 0; k < length; ++k) row[k] = table.argb[want[at + k]];
        wide(c.ops, SpanRows{texels.data() + at, 0, row.data(), 0, length, 1});
        for (int k = 0; k < length; ++k) want[at + k] = table.Encode(row[k]);
        if (batch % 2) {
            const SpanPiece565 piece{texels.data() + at, got.data() + at, length};
            pieces(c.ops, &piece, 1);
        } else {
            narrow(c.ops, SpanRows565{texels.data() + at, 0, got.data() + at, 0, length, 1});
        }
    }
    size_t diffs = 0, first = 0;
    for (size_t i = 0; i < want.size(); ++i)
        if (want[i] != got[i] && diffs++ == 0) first = i;
    EXPECT_EQ(diffs, 0u) << "blend " << (int)c.ops.blend << ", " << c.name << ": first at " << first << std::hex
                         << ", got " << got[first] << " for " << want[first] << ", texel " << texels[first];
}

TEST(Rgb565Spans, MatchTheTablesAroundThe32BitKernel) {
    const SpanOps plain;
    if (!PickSpanKernel565(plain, kRasterAvx2)) GTEST_SKIP() << "no R5G6B5 kernel on this processor";
    EXPECT_EQ(PickSpanKernel565(plain, kRasterSse2), nullptr) << "below the limit the tables' path is taken";
    std::mt19937 random(62);
    // Texels: see-through, opaque, the edges of the tests and blends, and any.
    const uint32_t alphas[] = {0, 255, 1, 127, 128, 254};
    std::vector<uint32_t> texels(65536 + 64);
    for (size_t i = 0; i < texels.size(); ++i) {
        const uint32_t colour = random() & 0xFFFFFFu;
        const uint32_t alpha = i % 3 == 0 ? (uint32_t)random() >> 24 : alphas[(i / 3) % std::size(alphas)];
        texels[i] = alpha << 24 | colour;
    }
    for (const Case &c : Cases()) ExpectTheTables(c, texels, 40);
}

// Texels in runs of eight alike (see-through, opaque, failing the tests, any), a run often
// like the one before: whole groups of each kind and groups of two kinds, at every offset.
TEST(Rgb565Spans, GroupsSeeThroughOpaqueOrFailingMatchTheTables) {
    if (!PickSpanKernel565(SpanOps{}, kRasterAvx2)) GTEST_SKIP() << "no R5G6B5 kernel on this processor";
    std::mt19937 random(162);
    std::vector<uint32_t> texels(65536 + 64);
    uint32_t kind = 0;
    for (size_t i = 0; i < texels.size(); ++i) {
        if (i % 8 == 0 && random() % 5 < 2) kind = random() % 4;
        const uint32_t alpha = kind == 0 ? 0u : kind == 1 ? 255u : kind == 2 ? 100u : (uint32_t)random() >> 24;
        texels[i] = alpha << 24 | (random() & 0xFFFFFFu);
    }
    for (const Case &c : Cases()) ExpectTheTables(c, texels, 48);
}

// Rows of a rectangle with strides, a source stride of 0 (one row repeated) and a whole texture.
TEST(Rgb565Spans, RowsWithStridesMatchRowByRow) {
    SpanOps o;
    o.blend = SpanBlend::AlphaInvAlpha;
    o.keep = 0xFF000000u;
    const SpanKernel565 kernel = PickSpanKernel565(o, kRasterAvx2);
    if (!kernel) GTEST_SKIP() << "no R5G6B5 kernel on this processor";
    std::mt19937 random(5);
    std::vector<uint32_t> texels(37 * 9);
    for (uint32_t &t : texels) t = random();
    for (ptrdiff_t srcStride : {(ptrdiff_t)0, (ptrdiff_t)37}) {
        std::vector<uint16_t> rows(50 * 9), each(50 * 9);
        for (size_t i = 0; i < rows.size(); ++i) rows[i] = each[i] = (uint16_t)random();
        kernel(o, SpanRows565{texels.data(), srcStride, rows.data() + 3, 50, 37, 9});
        for (int y = 0; y < 9; ++y)
            kernel(o, SpanRows565{texels.data() + y * srcStride, 0, each.data() + 3 + y * 50, 0, 37, 1});
        EXPECT_EQ(rows, each) << "source stride " << srcStride;
    }
}

}  // namespace
