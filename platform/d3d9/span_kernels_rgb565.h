// The AVX2 row kernel over an R5G6B5 target, inlined into the row and the span-list kernels
// (span_kernels_rgb565.cpp, span_kernels_rgb565_pieces.cpp).
#pragma once

#include "platform/d3d9/span_kernels_families.h"

#if D3D9_SPANS_X86

#include <immintrin.h>

namespace d3d9 {

namespace {

// Built for AVX2 whatever the build's target; PickSpanKernel565 takes it only where the
// processor has it.
#pragma GCC push_options
#pragma GCC target("avx2")
// A constant as a value the compiler does not know: where registers run short it is kept on
// the stack and read from there by the instruction using it, not built again in every group.
inline __m256i Held(__m256i v) {
    __asm__("" : "+x"(v));
    return v;
}

// Spans over R5G6B5, sixteen pixels at a time with each channel in its own 16-bit lanes: the
// texels' bytes sorted into channels, the target's fields widened by multiplies that repeat
// their top bits (r * 0x108 >> 5 is r << 3 | r >> 2, g * 65 >> 4 is g << 2 | g >> 4), each
// channel blended as the 32-bit kernels do and narrowed as (x * max + 127) / 255. A pixel the
// blend leaves as it was (alpha 0 under the alpha blends) comes back from its widened value
// unchanged, so it needs no mask. Lanes hold pixels 0-3, 8-11, 4-7, 12-15 (as the byte unpacks
// leave them); the target's values are put in that order and back. Groups where nothing is
// written are skipped; opaque groups under the alpha blend are not blended. The constants are
// made once a call; every step is inlined into the kernel.
template <SpanBlend B, SpanTest T, bool M> struct Rgb565Kernel {
    __m256i zero, ones, force, half, m257, full, mulB, mulG, mulR, mulA, low, high, invert;
    __m256i sortBytes, four, two, to5, to6, redField, greenField, widen5, widen6, low32, high32;

    __attribute__((always_inline)) explicit Rgb565Kernel(const SpanOps &o) {
        zero = _mm256_setzero_si256(), ones = _mm256_set1_epi32(-1);
        force = _mm256_set1_epi32((int)o.force);
        half = Held(_mm256_set1_epi16(128)), m257 = Held(_mm256_set1_epi16(257)), full = Held(_mm256_set1_epi16(255));
        mulB = _mm256_set1_epi16((short)o.mul[0]), mulG = _mm256_set1_epi16((short)o.mul[1]),
        mulR = _mm256_set1_epi16((short)o.mul[2]), mulA = _mm256_set1_epi16((short)o.mul[3]);
        low = _mm256_set1_epi16((short)(o.low - 1)), high = _mm256_set1_epi16((short)(o.high + 1));
        invert = o.invert ? ones : zero;
        // Each 128-bit lane's four pixels to their blue, green, red and alpha bytes, four of each.
        sortBytes = _mm256_broadcastsi128_si256(_mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15));
        four = Held(_mm256_set1_epi16(4)), two = Held(_mm256_set1_epi16(2));
        to5 = Held(_mm256_set1_epi16(7971)), to6 = Held(_mm256_set1_epi16(16192));
        redField = Held(_mm256_set1_epi16((short)0xF800)), greenField = Held(_mm256_set1_epi16(0x07E0));
        widen5 = Held(_mm256_set1_epi16(0x108)), widen6 = Held(_mm256_set1_epi16(8320));
        low32 = _mm256_set1_epi32(o.low - 1), high32 = _mm256_set1_epi32(o.high + 1);
    }

    __attribute__((always_inline)) __m256i Div255(__m256i x) const {
        return _mm256_mulhi_epu16(_mm256_add_epi16(x, half), m257);
    }
    // (x * 31 + 127) / 255 and (x * 63 + 127) / 255 as ((x + 4) * 7971) >> 16 and
    // ((x + 2) * 16192) >> 16: equal for every x of 0 to 255, in one multiply.
    __attribute__((always_inline)) __m256i Narrow5(__m256i x) const {
        return _mm256_mulhi_epu16(_mm256_add_epi16(x, four), to5);
    }
    __attribute__((always_inline)) __m256i Narrow6(__m256i x) const {
        return _mm256_mulhi_epu16(_mm256_add_epi16(x, two), to6);
    }

    // One channel blended, s from the texel (of alpha a) and t from the target.
    __attribute__((always_inline)) __m256i Mix(__m256i s, __m256i t, __m256i a) const {
        if constexpr (B == SpanBlend::AlphaInvAlpha)
            return Div255(_mm256_add_epi16(_mm256_mullo_epi16(s, a), _mm256_mullo_epi16(t, _mm256_sub_epi16(full, a))));
        else if constexpr (B == SpanBlend::Additive) return _mm256_min_epu16(_mm256_add_epi16(s, t), full);
        else if constexpr (B == SpanBlend::AddScaled)
            return _mm256_min_epu16(_mm256_add_epi16(t, Div255(_mm256_mullo_epi16(s, a))), full);
        else if constexpr (B == SpanBlend::SubScaled) return _mm256_subs_epu16(t, Div255(_mm256_mullo_epi16(s, a)));
        else if constexpr (B == SpanBlend::Multiply) return Div255(_mm256_mullo_epi16(s, t));
        else return Div255(_mm256_mullo_epi16(s, _mm256_sub_epi16(full, t)));
    }

    // Sixteen texels and target values (in lane order) to the sixteen results, in lane order.
    __attribute__((always_inline)) __m256i Group(const uint32_t *src, __m256i d) const {
        __m256i c0 = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(src)), force);
        __m256i c1 = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + 8)), force);
        c0 = _mm256_shuffle_epi8(c0, sortBytes);
        c1 = _mm256_shuffle_epi8(c1, sortBytes);
        const __m256i bg = _mm256_unpacklo_epi32(c0, c1), ra = _mm256_unpackhi_epi32(c0, c1);
        __m256i b = _mm256_unpacklo_epi8(bg, zero), g = _mm256_unpackhi_epi8(bg, zero);
        __m256i red = _mm256_unpacklo_epi8(ra, zero), a = _mm256_unpackhi_epi8(ra, zero);
        if constexpr (M) {
            b = Div255(_mm256_mullo_epi16(b, mulB));
            g = Div255(_mm256_mullo_epi16(g, mulG));
            red = Div255(_mm256_mullo_epi16(red, mulR));
            a = Div255(_mm256_mullo_epi16(a, mulA));
        }
        // Under the alpha blend an opaque texel is the result: sixteen of them need no target.
        bool blended = B != SpanBlend::None;
        if constexpr (B == SpanBlend::AlphaInvAlpha) blended = _mm256_movemask_epi8(_mm256_cmpeq_epi16(a, full)) != -1;
        if (blended) {
            const __m256i db = _mm256_mulhi_epu16(_mm256_slli_epi16(d, 11), widen5);
            const __m256i dg = _mm256_mulhi_epu16(_mm256_and_si256(d, greenField), widen6);
            const __m256i dr = _mm256_mulhi_epu16(_mm256_and_si256(d, redField), widen5);
            b = Mix(b, db, a);
            g = Mix(g, dg, a);
            red = Mix(red, dr, a);
        }
        __m256i out = _mm256_or_si256(
            _mm256_or_si256(_mm256_slli_epi16(Narrow5(red), 11), _mm256_slli_epi16(Narrow6(g), 5)), Narrow5(b));
        if constexpr (T != SpanTest::None) {
            __m256i pass = _mm256_cmpgt_epi16(a, low);
            if constexpr (T == SpanTest::Range)
                pass = _mm256_xor_si256(_mm256_and_si256(pass, _mm256_cmpgt_epi16(high, a)), invert);
            out = _mm256_blendv_epi8(d, out, pass);
        }
        return out;
    }

    // Whether every texel of the sixteen leaves its pixel as it is: alpha 0 under an alpha
    // blend, or failing the test.
    __attribute__((always_inline)) bool SeeThrough(const uint32_t *src) const {
        constexpr bool alphaBlend =
            B == SpanBlend::AlphaInvAlpha || B == SpanBlend::AddScaled || B == SpanBlend::SubScaled;
        if constexpr (T == SpanTest::None) {
            if constexpr (!alphaBlend) return false;
            const __m256i alpha = _mm256_set1_epi32((int)0xFF000000u);
            const __m256i both = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(src)),
                                                 _mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + 8)));
            return _mm256_testz_si256(_mm256_or_si256(both, force), alpha) != 0;
        } else {
            // The texels' alphas as the group finds them, one to a 32-bit lane.
            auto written = [&](const uint32_t *at) __attribute__((always_inline)) {
                __m256i a = _mm256_srli_epi32(
                    _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(at)), force), 24);
                if constexpr (M) a = Div255(_mm256_mullo_epi16(a, mulA));
                __m256i pass = _mm256_cmpgt_epi32(a, low32);
                if constexpr (T == SpanTest::Range)
                    pass = _mm256_xor_si256(_mm256_and_si256(pass, _mm256_cmpgt_epi32(high32, a)), invert);
                if constexpr (alphaBlend) pass = _mm256_andnot_si256(_mm256_cmpeq_epi32(a, zero), pass);
                return pass;
            };
            return _mm256_testz_si256(_mm256_or_si256(written(src), written(src + 8)), ones) != 0;
        }
    }

    // The sixteen pixels at `at`, from their values as they were.
    __attribute__((always_inline)) __m256i Result(const uint32_t *texels, const uint16_t *at) const {
        const __m256i d = _mm256_permute4x64_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(at)), 0xD8);
        return _mm256_permute4x64_epi64(Group(texels, d), 0xD8);
    }

    // A span of sixteen pixels or more. The last sixteen are found first and stored last: the
    // groups before them may overlap them, and give the pixels they share the same values.
    __attribute__((always_inline)) void LongSpan(const uint32_t *src, uint16_t *dst, int count) const {
        const int last = count - 16;
        const bool lastLeft = SeeThrough(src + last);
        const __m256i lastOut = lastLeft ? _mm256_setzero_si256() : Result(src + last, dst + last);
        for (int i = 0; i < last; i += 16)
            if (!SeeThrough(src + i))
                _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + i), Result(src + i, dst + i));
        if (!lastLeft) _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + last), lastOut);
    }

    // A short span: its texels through masked loads (the rest see-through, or failing the
    // test, and never stored), its values as pairs through masked loads and stores of words,
    // an odd last one alone.
    __attribute__((always_inline)) void ShortSpan(const uint32_t *src, uint16_t *dst, int n) const {
        const int pairs = n / 2;
        const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        alignas(32) uint32_t texels[16];
        _mm256_store_si256(
            reinterpret_cast<__m256i *>(texels),
            _mm256_maskload_epi32(reinterpret_cast<const int *>(src), _mm256_cmpgt_epi32(_mm256_set1_epi32(n), lanes)));
        _mm256_store_si256(reinterpret_cast<__m256i *>(texels + 8),
                           _mm256_maskload_epi32(reinterpret_cast<const int *>(src + 8),
                                                 _mm256_cmpgt_epi32(_mm256_set1_epi32(n - 8), lanes)));
        const __m256i pairMask = _mm256_cmpgt_epi32(_mm256_set1_epi32(pairs), lanes);
        __m256i d = _mm256_maskload_epi32(reinterpret_cast<const int *>(dst), pairMask);
        if (n & 1)
            d = _mm256_blendv_epi8(
                d, _mm256_set1_epi16((short)dst[n - 1]),
                _mm256_cmpeq_epi16(_mm256_set1_epi16((short)(n - 1)),
                                   _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15)));
        const __m256i out = _mm256_permute4x64_epi64(Group(texels, _mm256_permute4x64_epi64(d, 0xD8)), 0xD8);
        _mm256_maskstore_epi32(reinterpret_cast<int *>(dst), pairMask, out);
        if (n & 1) {
            alignas(32) uint16_t values[16];
            _mm256_store_si256(reinterpret_cast<__m256i *>(values), out);
            dst[n - 1] = values[n - 1];
        }
    }
};

template <SpanBlend B, SpanTest T, bool M>
__attribute__((always_inline)) inline void RowAvx2Rgb565(const SpanOps &o, const SpanRows565 &r) {
    const Rgb565Kernel<B, T, M> k(o);
    const uint32_t *src = r.src;
    uint16_t *dst = r.dst;
    for (int row = 0; row < r.rows; ++row, src += r.srcStride, dst += r.dstStride) {
        if (r.count >= 16) k.LongSpan(src, dst, r.count);
        else if (r.count > 0) k.ShortSpan(src, dst, r.count);
    }
}

#pragma GCC pop_options

}  // namespace

}  // namespace d3d9

#endif
