// What the span kernels' files share: the scalar pixel every family's rows end with, and the
// choice of one family's kernel for the operations. Each family is a file of its own
// (span_kernels_scalar.cpp, _sse2, _avx2, _rgb565 and _rgb565_pieces), so that none of them
// holds the build long. Every version rounds x / 255 the same way, (x + 127) / 255: the scalar
// one with two channels per 32-bit word, the vector ones in 16-bit lanes as
// ((x + 128) * 257) >> 16, which is equal for x up to 255 * 255. Pixels whose test fails, and
// blended pixels of alpha 0, are left as they are.
#pragma once

#include <type_traits>

#include "platform/d3d9/span_kernels.h"

#if defined(__SSE2__)
#define D3D9_SPANS_X86 1
#endif

namespace d3d9 {

// Templates of the kernels' files only.
namespace {

template <SpanBlend B, SpanTest T, bool M> inline void ScalarPixel(const SpanOps &o, uint32_t c, uint32_t *dst) {
    c |= o.force;
    if constexpr (M) {
        uint32_t out = 0;
        for (int k = 0; k < 4; ++k) out |= (((c >> (8 * k)) & 255u) * o.mul[k] + 127u) / 255u << (8 * k);
        c = out;
    }
    const uint32_t a = c >> 24;
    if constexpr (T == SpanTest::GreaterEqual) {
        if ((int)a < o.low) return;
    } else if constexpr (T == SpanTest::Range) {
        if (((int)a >= o.low && (int)a <= o.high) == o.invert) return;
    }
    if constexpr (B == SpanBlend::AlphaInvAlpha) {
        if (a == 0) return;
        const uint32_t d = *dst, ia = 255u - a;
        uint32_t rb = (c & 0x00FF00FFu) * a + (d & 0x00FF00FFu) * ia + 0x00800080u;
        uint32_t ag = ((c >> 8) & 0x00FF00FFu) * a + ((d >> 8) & 0x00FF00FFu) * ia + 0x00800080u;
        rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
        ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
        c = rb | ag;
    } else if constexpr (B != SpanBlend::None) {
        const uint32_t d = *dst;
        uint32_t out = 0;
        for (int k = 0; k < 32; k += 8) {
            const uint32_t sc = (c >> k) & 255u, dc = (d >> k) & 255u;
            uint32_t v;
            if constexpr (B == SpanBlend::Additive) {
                v = sc + dc;
            } else if constexpr (B == SpanBlend::AddScaled) {
                v = dc + (sc * a + 127u) / 255u;
            } else if constexpr (B == SpanBlend::SubScaled) {
                const uint32_t t = (sc * a + 127u) / 255u;
                v = dc > t ? dc - t : 0u;
            } else if constexpr (B == SpanBlend::Multiply) {
                v = (sc * dc + 127u) / 255u;
            } else {
                v = (sc * (255u - dc) + 127u) / 255u;
            }
            out |= (v > 255u ? 255u : v) << k;
        }
        c = out;
    }
    *dst = c | o.keep;
}

// The kernel of the kind Row<...>::run for the operations.
template <template <SpanBlend, SpanTest, bool> class Row>
auto PickRow(const SpanOps &o) -> std::remove_const_t<decltype(Row<SpanBlend::None, SpanTest::None, false>::run)> {
    using Kernel = std::remove_const_t<decltype(Row<SpanBlend::None, SpanTest::None, false>::run)>;
    const bool m = o.mul[0] != 255 || o.mul[1] != 255 || o.mul[2] != 255 || o.mul[3] != 255;
    auto pickTest = [&](auto blend) -> Kernel {
        constexpr SpanBlend B = decltype(blend)::value;
        switch (o.test) {
        case SpanTest::GreaterEqual:
            return m ? Row<B, SpanTest::GreaterEqual, true>::run : Row<B, SpanTest::GreaterEqual, false>::run;
        case SpanTest::Range: return m ? Row<B, SpanTest::Range, true>::run : Row<B, SpanTest::Range, false>::run;
        default: return m ? Row<B, SpanTest::None, true>::run : Row<B, SpanTest::None, false>::run;
        }
    };
    switch (o.blend) {
    case SpanBlend::AlphaInvAlpha: return pickTest(std::integral_constant<SpanBlend, SpanBlend::AlphaInvAlpha>{});
    case SpanBlend::Additive: return pickTest(std::integral_constant<SpanBlend, SpanBlend::Additive>{});
    case SpanBlend::AddScaled: return pickTest(std::integral_constant<SpanBlend, SpanBlend::AddScaled>{});
    case SpanBlend::SubScaled: return pickTest(std::integral_constant<SpanBlend, SpanBlend::SubScaled>{});
    case SpanBlend::Multiply: return pickTest(std::integral_constant<SpanBlend, SpanBlend::Multiply>{});
    case SpanBlend::Invert: return pickTest(std::integral_constant<SpanBlend, SpanBlend::Invert>{});
    default: return pickTest(std::integral_constant<SpanBlend, SpanBlend::None>{});
    }
}

}  // namespace

// Each family's kernel for the operations.
SpanKernel PickScalarRows(const SpanOps &ops);
SpanPieceKernel PickScalarPieces(const SpanOps &ops);
#if D3D9_SPANS_X86
SpanKernel PickSse2Rows(const SpanOps &ops);
SpanPieceKernel PickSse2Pieces(const SpanOps &ops);
SpanKernel PickAvx2Rows(const SpanOps &ops);
SpanPieceKernel PickAvx2Pieces(const SpanOps &ops);
SpanKernel565 PickAvx2Rgb565Rows(const SpanOps &ops);
SpanPieceKernel565 PickAvx2Rgb565Pieces(const SpanOps &ops);
#endif

}  // namespace d3d9
