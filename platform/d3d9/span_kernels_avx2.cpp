// The AVX2 span kernels over a 32-bit target.
#include "platform/d3d9/span_kernels_families.h"

#if D3D9_SPANS_X86

#include <immintrin.h>

namespace d3d9 {

namespace {

// Eight pixels at a time, the last group through masked loads and stores. Built for AVX2
// whatever the build's target; PickSpanKernel takes it only where the processor has it.
#pragma GCC push_options
#pragma GCC target("avx2")
template <SpanBlend B, SpanTest T, bool M>
__attribute__((always_inline)) inline void RowAvx2(const SpanOps &o, const SpanRows &r) {
    const __m256i zero = _mm256_setzero_si256(), ones = _mm256_set1_epi32(-1);
    const __m256i force = _mm256_set1_epi32((int)o.force), keep = _mm256_set1_epi32((int)o.keep);
    // The four multipliers packed into one 64-bit word, blue lowest. Once a pixel's bytes are
    // widened to four 16-bit lanes, each lane meets its own channel's factor, and the pattern
    // repeats for every pixel.
    const __m256i mul = _mm256_set1_epi64x((long long)((uint64_t)o.mul[0] | (uint64_t)o.mul[1] << 16 |
                                                       (uint64_t)o.mul[2] << 32 | (uint64_t)o.mul[3] << 48));
    // These are the constants of div255: x / 255 rounded as ((x + 128) * 257) >> 16. For x = 32640
    // this gives (32768 * 257) >> 16 = 128.
    const __m256i half = _mm256_set1_epi16(128), m257 = _mm256_set1_epi16(257), full = _mm256_set1_epi16(255);
    // Bounds moved out by one so the strict compares below mean low <= a and a <= high; with low
    // 128, a passes when a > 127.
    const __m256i low = _mm256_set1_epi32(o.low - 1), high = _mm256_set1_epi32(o.high + 1);
    const __m256i invert = o.invert ? ones : zero, opaque = _mm256_set1_epi32(255);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    auto div255 = [&](__m256i x) { return _mm256_mulhi_epu16(_mm256_add_epi16(x, half), m257); };
    // Within each pixel's four 16-bit lanes the fourth, its alpha, is copied into all four, so
    // every channel is weighted by its own pixel's alpha.
    auto alphaOf = [&](__m256i s) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF); };
    auto blend = [&](__m256i s, __m256i d) {
        __m256i a = alphaOf(s);
        // Each product is at most 255 * 255 and the weights a and 255 - a sum to 255, so the sum
        // fits the 16-bit lane.
        return div255(_mm256_add_epi16(_mm256_mullo_epi16(s, a), _mm256_mullo_epi16(d, _mm256_sub_epi16(full, a))));
    };
    auto product = [&](__m256i s, __m256i d) {
        // Multiply and Invert combine source with target; the scaled blends pass a zero target and
        // scale the source by its own alpha.
        if constexpr (B == SpanBlend::Multiply) return div255(_mm256_mullo_epi16(s, d));
        else if constexpr (B == SpanBlend::Invert) return div255(_mm256_mullo_epi16(s, _mm256_sub_epi16(full, d)));
        else return div255(_mm256_mullo_epi16(s, alphaOf(s)));
    };
    // One group: the colour after modulation, and the lanes to write.
    auto colour = [&](__m256i c, __m256i &pass) {
        c = _mm256_or_si256(c, force);
        if constexpr (M) {
            __m256i lo = div255(_mm256_mullo_epi16(_mm256_unpacklo_epi8(c, zero), mul));
            __m256i hi = div255(_mm256_mullo_epi16(_mm256_unpackhi_epi8(c, zero), mul));
            c = _mm256_packus_epi16(lo, hi);
        }
        // This is the alpha after force and modulation, 0..255 in each 32-bit lane, as the test
        // and the alpha blend see it.
        const __m256i a = _mm256_srli_epi32(c, 24);
        if constexpr (T == SpanTest::GreaterEqual) pass = _mm256_and_si256(pass, _mm256_cmpgt_epi32(a, low));
        // The in-range result is xored with invert, so with invert set the lanes outside the range
        // pass.
        if constexpr (T == SpanTest::Range)
            pass = _mm256_and_si256(
                pass,
                _mm256_xor_si256(_mm256_and_si256(_mm256_cmpgt_epi32(a, low), _mm256_cmpgt_epi32(high, a)), invert));
        // Alpha-0 texels leave the target unchanged under this blend, so they count as not
        // written.
        if constexpr (B == SpanBlend::AlphaInvAlpha) pass = _mm256_andnot_si256(_mm256_cmpeq_epi32(a, zero), pass);
        return c;
    };
    auto combine = [&](__m256i c, __m256i d) {
        if constexpr (B == SpanBlend::Additive) c = _mm256_adds_epu8(c, d);
        if constexpr (B == SpanBlend::AddScaled || B == SpanBlend::SubScaled) {
            // Every channel, alpha included, is scaled by the texel's alpha; the products are at
            // most 255, so the pack never clips.
            const __m256i t = _mm256_packus_epi16(product(_mm256_unpacklo_epi8(c, zero), zero),
                                                  product(_mm256_unpackhi_epi8(c, zero), zero));
            // The saturating byte add and subtract hold each channel to 0..255.
            c = B == SpanBlend::AddScaled ? _mm256_adds_epu8(d, t) : _mm256_subs_epu8(d, t);
        }
        if constexpr (B == SpanBlend::Multiply || B == SpanBlend::Invert)
            c = _mm256_packus_epi16(product(_mm256_unpacklo_epi8(c, zero), _mm256_unpacklo_epi8(d, zero)),
                                    product(_mm256_unpackhi_epi8(c, zero), _mm256_unpackhi_epi8(d, zero)));
        if constexpr (B == SpanBlend::AlphaInvAlpha)
            c = _mm256_packus_epi16(blend(_mm256_unpacklo_epi8(c, zero), _mm256_unpacklo_epi8(d, zero)),
                                    blend(_mm256_unpackhi_epi8(c, zero), _mm256_unpackhi_epi8(d, zero)));
        return _mm256_or_si256(c, keep);
    };
    const int count = r.count;
    const uint32_t *src = r.src;
    uint32_t *dst = r.dst;
    // Lanes below count & 7 form the last partial group. For count 13 the loop covers pixels 0 to
    // 7 and this mask sets lanes 0 to 4, which are pixels 8 to 12.
    const __m256i tail = _mm256_cmpgt_epi32(_mm256_set1_epi32(count & 7), lanes);
    for (int row = 0; row < r.rows; ++row, src += r.srcStride, dst += r.dstStride) {
        int i = 0;
        for (; i + 8 <= count; i += 8) {
            __m256i pass = ones;
            __m256i c = colour(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + i)), pass);
            // -1 marks every lane as written, so the store needs no merge with the target.
            int written = -1;
            if constexpr (T != SpanTest::None || B == SpanBlend::AlphaInvAlpha) {
                written = _mm256_movemask_epi8(pass);
                // A group where no lane passes is skipped without the target being read or
                // written.
                if (written == 0) continue;
            }
            __m256i *at = reinterpret_cast<__m256i *>(dst + i);
            __m256i out;
            if constexpr (B == SpanBlend::None) {
                out = _mm256_or_si256(c, keep);
            } else if constexpr (B == SpanBlend::AlphaInvAlpha) {
                // Eight opaque texels are their own blend result, so the target is not read.
                if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_srli_epi32(c, 24), opaque)) == -1)
                    out = _mm256_or_si256(c, keep);
                else out = combine(c, _mm256_loadu_si256(at));
            } else {
                out = combine(c, _mm256_loadu_si256(at));
            }
            // Lanes that did not pass take back the target's own value before the whole group is
            // stored.
            if (written != -1) out = _mm256_blendv_epi8(_mm256_loadu_si256(at), out, pass);
            _mm256_storeu_si256(at, out);
        }
        if (i < count) {
            // Because pass starts from the tail mask, lanes past the span are never stored; the
            // masked loads read zero there.
            __m256i pass = tail;
            __m256i c = colour(_mm256_maskload_epi32(reinterpret_cast<const int *>(src + i), tail), pass);
            __m256i d =
                B == SpanBlend::None ? zero : _mm256_maskload_epi32(reinterpret_cast<const int *>(dst + i), tail);
            _mm256_maskstore_epi32(reinterpret_cast<int *>(dst + i), pass, combine(c, d));
        }
    }
}

// A list of spans in one call: its constants are made once (the row kernel is inlined here).
template <SpanBlend B, SpanTest T, bool M> void PiecesAvx2(const SpanOps &o, const SpanPiece *p, int n) {
    // Each piece becomes one row, so its zero strides are never applied.
    for (int i = 0; i < n; ++i) RowAvx2<B, T, M>(o, SpanRows{p[i].src, 0, p[i].dst, 0, p[i].count, 1});
}
// This is an out-of-line instance whose address can be taken, built with AVX2 enabled around the
// inlined row.
template <SpanBlend B, SpanTest T, bool M> void RowAvx2Call(const SpanOps &o, const SpanRows &r) {
    RowAvx2<B, T, M>(o, r);
}
#pragma GCC pop_options

// Each instantiation's entry point, which PickRow reads as Row<B, T, M>::run.
template <SpanBlend B, SpanTest T, bool M> struct Avx2 { static constexpr SpanKernel run = &RowAvx2Call<B, T, M>; };
template <SpanBlend B, SpanTest T, bool M> struct Avx2Pieces {
    static constexpr SpanPieceKernel run = &PiecesAvx2<B, T, M>;
};

}  // namespace

// PickRow picks the instance from the blend, the test, and whether any multiplier differs from
// 255.
SpanKernel PickAvx2Rows(const SpanOps &ops) { return PickRow<Avx2>(ops); }
SpanPieceKernel PickAvx2Pieces(const SpanOps &ops) { return PickRow<Avx2Pieces>(ops); }

}  // namespace d3d9

#endif
