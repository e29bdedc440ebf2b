// The SSE2 span kernels over a 32-bit target.
#include "platform/d3d9/span_kernels_families.h"

#if D3D9_SPANS_X86

#include <immintrin.h>

namespace d3d9 {

namespace {

// Four pixels at a time. Groups where nothing is written are skipped, opaque blended groups
// are stored as they are.
template <SpanBlend B, SpanTest T, bool M> void RowSse2(const SpanOps &o, const SpanRows &r) {
    // force is ORed into every source pixel before anything else. keep is ORed into every result
    // that gets written.
    const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi32(-1);
    const __m128i force = _mm_set1_epi32((int)o.force), keep = _mm_set1_epi32((int)o.keep);
    // The four factors appear twice because one unpacked register holds two pixels, each with four
    // 16-bit channel lanes.
    const __m128i mul = _mm_setr_epi16((short)o.mul[0], (short)o.mul[1], (short)o.mul[2], (short)o.mul[3],
                                       (short)o.mul[0], (short)o.mul[1], (short)o.mul[2], (short)o.mul[3]);
    // The 16-bit constants serve div255, blend and the product lambdas below.
    const __m128i half = _mm_set1_epi16(128), m257 = _mm_set1_epi16(257), full = _mm_set1_epi16(255);
    // low - 1 and high + 1 turn the signed greater-than compares into a >= low and a <= high. This
    // works because a is 0..255 after the shift.
    const __m128i low = _mm_set1_epi32(o.low - 1), high = _mm_set1_epi32(o.high + 1);
    const __m128i invert = o.invert ? ones : zero, opaque = _mm_set1_epi32(255);
    // (x + 128) * 257 >> 16 is x / 255 rounded. For example, 255 * 255 = 65025 gives 65153 * 257
    // >> 16 = 255. Inputs stay at or below 255 * 255, so adding 128 never wraps the 16-bit lane.
    auto div255 = [&](__m128i x) { return _mm_mulhi_epu16(_mm_add_epi16(x, half), m257); };
    // Shuffle 0xFF copies lane 3 of each four-lane group, the alpha, into all four of that pixel's
    // lanes.
    auto alphaOf = [&](__m128i s) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF); };
    auto blend = [&](__m128i s, __m128i d) {
        __m128i a = alphaOf(s);
        // s * a + d * (255 - a) is at most 255 * 255, so it fits the unsigned lanes div255
        // expects.
        return div255(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, _mm_sub_epi16(full, a))));
    };
    // Two pixels of source and target in 16-bit lanes: the blend's per-channel product.
    auto product = [&](__m128i s, __m128i d) {
        // AddScaled and SubScaled pass zero as d and take the last branch, which scales the source
        // by its own alpha.
        if constexpr (B == SpanBlend::Multiply) return div255(_mm_mullo_epi16(s, d));
        else if constexpr (B == SpanBlend::Invert) return div255(_mm_mullo_epi16(s, _mm_sub_epi16(full, d)));
        else return div255(_mm_mullo_epi16(s, alphaOf(s)));
    };
    const int count = r.count;
    const uint32_t *src = r.src;
    uint32_t *dst = r.dst;
    for (int row = 0; row < r.rows; ++row, src += r.srcStride, dst += r.dstStride) {
        int i = 0;
        for (; i + 4 <= count; i += 4) {
            // Four pixels are loaded unaligned, with force already applied.
            __m128i c = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i)), force);
            if constexpr (M) {
                // With M set, each channel becomes channel * mul / 255, rounded. packus then
                // narrows the result back to bytes.
                __m128i lo = div255(_mm_mullo_epi16(_mm_unpacklo_epi8(c, zero), mul));
                __m128i hi = div255(_mm_mullo_epi16(_mm_unpackhi_epi8(c, zero), mul));
                c = _mm_packus_epi16(lo, hi);
            }
            // Each pixel's alpha is taken after modulation, so the tests see the modulated value.
            const __m128i a = _mm_srli_epi32(c, 24);
            __m128i pass = ones;
            if constexpr (T == SpanTest::GreaterEqual) pass = _mm_cmpgt_epi32(a, low);
            if constexpr (T == SpanTest::Range)
                pass = _mm_xor_si128(_mm_and_si128(_mm_cmpgt_epi32(a, low), _mm_cmpgt_epi32(high, a)), invert);
            // AlphaInvAlpha never writes a pixel whose alpha is 0, whatever the test says.
            if constexpr (B == SpanBlend::AlphaInvAlpha) pass = _mm_andnot_si128(_mm_cmpeq_epi32(a, zero), pass);
            int written = 0xFFFF;
            if constexpr (T != SpanTest::None || B == SpanBlend::AlphaInvAlpha) {
                // movemask over 32-bit masks gives 4 bits per pixel. 0xFFFF means all four pixels
                // pass; 0 means none do, and the group is skipped.
                written = _mm_movemask_epi8(pass);
                if (written == 0) continue;
            }
            __m128i *at = reinterpret_cast<__m128i *>(dst + i);
            __m128i out = c;
            if constexpr (B == SpanBlend::Additive) {
                // Saturating byte add, so each channel tops out at 255.
                out = _mm_adds_epu8(c, _mm_loadu_si128(at));
            } else if constexpr (B == SpanBlend::AddScaled || B == SpanBlend::SubScaled) {
                const __m128i t = _mm_packus_epi16(product(_mm_unpacklo_epi8(c, zero), zero),
                                                   product(_mm_unpackhi_epi8(c, zero), zero));
                out = B == SpanBlend::AddScaled ? _mm_adds_epu8(_mm_loadu_si128(at), t)
                                                : _mm_subs_epu8(_mm_loadu_si128(at), t);
            } else if constexpr (B == SpanBlend::Multiply || B == SpanBlend::Invert) {
                const __m128i d = _mm_loadu_si128(at);
                out = _mm_packus_epi16(product(_mm_unpacklo_epi8(c, zero), _mm_unpacklo_epi8(d, zero)),
                                       product(_mm_unpackhi_epi8(c, zero), _mm_unpackhi_epi8(d, zero)));
            } else if constexpr (B == SpanBlend::AlphaInvAlpha) {
                // With every alpha at 255 the blend would give back the source exactly, so c is
                // stored without loading the target.
                if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, opaque)) != 0xFFFF) {
                    __m128i d = _mm_loadu_si128(at);
                    out = _mm_packus_epi16(blend(_mm_unpacklo_epi8(c, zero), _mm_unpacklo_epi8(d, zero)),
                                           blend(_mm_unpackhi_epi8(c, zero), _mm_unpackhi_epi8(d, zero)));
                }
            }
            // keep is applied after blending, so its bits survive every blend mode.
            out = _mm_or_si128(out, keep);
            if (written != 0xFFFF)
                out = _mm_or_si128(_mm_and_si128(pass, out), _mm_andnot_si128(pass, _mm_loadu_si128(at)));
            _mm_storeu_si128(at, out);
        }
        // The last count % 4 pixels of each row go through ScalarPixel.
        for (; i < count; ++i) ScalarPixel<B, T, M>(o, src[i], dst + i);
    }
}

template <SpanBlend B, SpanTest T, bool M> void PiecesSse2(const SpanOps &o, const SpanPiece *p, int n) {
    // Pieces reuse the row kernel the same way the scalar file does, as single rows with zero
    // strides.
    for (int i = 0; i < n; ++i) RowSse2<B, T, M>(o, SpanRows{p[i].src, 0, p[i].dst, 0, p[i].count, 1});
}

template <SpanBlend B, SpanTest T, bool M> struct Sse2 { static constexpr SpanKernel run = &RowSse2<B, T, M>; };
template <SpanBlend B, SpanTest T, bool M> struct Sse2Pieces {
    static constexpr SpanPieceKernel run = &PiecesSse2<B, T, M>;
};

}  // namespace

SpanKernel PickSse2Rows(const SpanOps &ops) { return PickRow<Sse2>(ops); }
SpanPieceKernel PickSse2Pieces(const SpanOps &ops) { return PickRow<Sse2Pieces>(ops); }

}  // namespace d3d9

#endif
