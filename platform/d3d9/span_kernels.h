// Span kernels of the rasteriser's fast path: one row of texels (or of one colour) combined
// into a 32-bit target, with the few state combinations sprites use, in scalar, SSE2 and
// AVX2 versions that give the same pixels; and into an R5G6B5 target, each pixel widened to
// 32 bits, combined and narrowed in registers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace d3d9 {

// The blends of the sprite draws, per channel with x / 255 rounded: AlphaInvAlpha s a + d (1 - a);
// Additive d + s; AddScaled d + s a; SubScaled d - s a (reverse subtract); Multiply d s;
// Invert s (1 - d); sums held to 0..255.
enum class SpanBlend { None, AlphaInvAlpha, Additive, AddScaled, SubScaled, Multiply, Invert };
enum class SpanTest { None, GreaterEqual, Range };

struct SpanOps {
    SpanBlend blend = SpanBlend::None;
    SpanTest test = SpanTest::None;
    // Bits set in every texel first: the channels that come from the diffuse colour.
    uint32_t force = 0;
    // Then each channel is multiplied by the flat diffuse (blue, green, red, alpha), rounded
    // as x / 255; all 255 skips the multiply.
    uint16_t mul[4] = {255, 255, 255, 255};
    // Alpha test: the pixel is kept when low <= alpha <= high, or outside that with `invert`.
    int low = 0, high = 255;
    bool invert = false;
    // Bits set in every written pixel (the alpha of targets that have none).
    uint32_t keep = 0;
};

// `rows` rows of `count` pixels; strides in pixels (a source stride of 0 repeats one row). The
// target's pixels are ARGB8888 words, or R5G6B5 values.
template <class Px> struct SpanRowsOf {
    const uint32_t *src;
    ptrdiff_t srcStride;
    Px *dst;
    ptrdiff_t dstStride;
    int count, rows;
};
using SpanRows = SpanRowsOf<uint32_t>;
using SpanRows565 = SpanRowsOf<uint16_t>;

typedef void (*SpanKernel)(const SpanOps &ops, const SpanRows &rows);
typedef void (*SpanKernel565)(const SpanOps &ops, const SpanRows565 &rows);

// One span of a list: `count` pixels from src to dst.
template <class Px> struct SpanPieceOf {
    const uint32_t *src;
    Px *dst;
    int count;
};
using SpanPiece = SpanPieceOf<uint32_t>;
using SpanPiece565 = SpanPieceOf<uint16_t>;
typedef void (*SpanPieceKernel)(const SpanOps &ops, const SpanPiece *pieces, int n);
typedef void (*SpanPieceKernel565)(const SpanOps &ops, const SpanPiece565 *pieces, int n);

// What the fast path may use: the limit comes from the test face.
enum RasterPath { kRasterGeneral = 0, kRasterScalar = 1, kRasterSse2 = 2, kRasterAvx2 = 3 };

// The kernel for these operations, at most at `limit` and at what this processor has.
SpanKernel PickSpanKernel(const SpanOps &ops, int limit);
// The same kernel over a list of spans, its set-up made once for them all.
SpanPieceKernel PickSpanPieceKernel(const SpanOps &ops, int limit);
// The same over an R5G6B5 target: each pixel the kernel reads widened by repeating its fields'
// top bits, and each pixel it writes narrowed as (x * max + 127) / 255 per channel, so that it
// leaves what the 32-bit kernel between the format's own conversions leaves. Null where
// `limit` or the processor has none (then the rows go through those conversions).
SpanKernel565 PickSpanKernel565(const SpanOps &ops, int limit);
SpanPieceKernel565 PickSpanPieceKernel565(const SpanOps &ops, int limit);

}  // namespace d3d9
