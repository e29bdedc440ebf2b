// Span kernels. Every version rounds x / 255 the same way, (x + 127) / 255: the scalar one with
// two channels per 32-bit word, the vector ones in 16-bit lanes as ((x + 128) * 257) >> 16,
// which is equal for x up to 255 * 255. Pixels whose test fails, and blended pixels of alpha
// 0, are left as they are.
#include "platform/d3d9/span_kernels.h"

#include <type_traits>

#if defined(__SSE2__)
#include <immintrin.h>
#define D3D9_SPANS_X86 1
#endif

namespace d3d9 {

namespace {

template <SpanBlend B, SpanTest T, bool M>
inline void ScalarPixel(const SpanOps &o, uint32_t c, uint32_t *dst) {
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

template <SpanBlend B, SpanTest T, bool M>
void RowScalar(const SpanOps &o, const SpanRows &r) {
    const uint32_t *src = r.src;
    uint32_t *dst = r.dst;
    for (int row = 0; row < r.rows; ++row, src += r.srcStride, dst += r.dstStride)
        for (int i = 0; i < r.count; ++i) ScalarPixel<B, T, M>(o, src[i], dst + i);
}

template <SpanBlend B, SpanTest T, bool M>
void PiecesScalar(const SpanOps &o, const SpanPiece *p, int n) {
    for (int i = 0; i < n; ++i) RowScalar<B, T, M>(o, SpanRows{p[i].src, 0, p[i].dst, 0, p[i].count, 1});
}

#if D3D9_SPANS_X86

// Four pixels at a time. Groups where nothing is written are skipped, opaque blended groups
// are stored as they are.
template <SpanBlend B, SpanTest T, bool M>
void RowSse2(const SpanOps &o, const SpanRows &r) {
    const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi32(-1);
    const __m128i force = _mm_set1_epi32((int)o.force), keep = _mm_set1_epi32((int)o.keep);
    const __m128i mul = _mm_setr_epi16((short)o.mul[0], (short)o.mul[1], (short)o.mul[2], (short)o.mul[3],
                                       (short)o.mul[0], (short)o.mul[1], (short)o.mul[2], (short)o.mul[3]);
    const __m128i half = _mm_set1_epi16(128), m257 = _mm_set1_epi16(257), full = _mm_set1_epi16(255);
    const __m128i low = _mm_set1_epi32(o.low - 1), high = _mm_set1_epi32(o.high + 1);
    const __m128i invert = o.invert ? ones : zero, opaque = _mm_set1_epi32(255);
    auto div255 = [&](__m128i x) { return _mm_mulhi_epu16(_mm_add_epi16(x, half), m257); };
    auto alphaOf = [&](__m128i s) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF); };
    auto blend = [&](__m128i s, __m128i d) {
        __m128i a = alphaOf(s);
        return div255(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, _mm_sub_epi16(full, a))));
    };
    // Two pixels of source and target in 16-bit lanes: the blend's per-channel product.
    auto product = [&](__m128i s, __m128i d) {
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
            __m128i c = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i)), force);
            if constexpr (M) {
                __m128i lo = div255(_mm_mullo_epi16(_mm_unpacklo_epi8(c, zero), mul));
                __m128i hi = div255(_mm_mullo_epi16(_mm_unpackhi_epi8(c, zero), mul));
                c = _mm_packus_epi16(lo, hi);
            }
            const __m128i a = _mm_srli_epi32(c, 24);
            __m128i pass = ones;
            if constexpr (T == SpanTest::GreaterEqual) pass = _mm_cmpgt_epi32(a, low);
            if constexpr (T == SpanTest::Range)
                pass = _mm_xor_si128(_mm_and_si128(_mm_cmpgt_epi32(a, low), _mm_cmpgt_epi32(high, a)), invert);
            if constexpr (B == SpanBlend::AlphaInvAlpha) pass = _mm_andnot_si128(_mm_cmpeq_epi32(a, zero), pass);
            int written = 0xFFFF;
            if constexpr (T != SpanTest::None || B == SpanBlend::AlphaInvAlpha) {
                written = _mm_movemask_epi8(pass);
                if (written == 0) continue;
            }
            __m128i *at = reinterpret_cast<__m128i *>(dst + i);
            __m128i out = c;
            if constexpr (B == SpanBlend::Additive) {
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
                if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, opaque)) != 0xFFFF) {
                    __m128i d = _mm_loadu_si128(at);
                    out = _mm_packus_epi16(blend(_mm_unpacklo_epi8(c, zero), _mm_unpacklo_epi8(d, zero)),
                                           blend(_mm_unpackhi_epi8(c, zero), _mm_unpackhi_epi8(d, zero)));
                }
            }
            out = _mm_or_si128(out, keep);
            if (written != 0xFFFF)
                out = _mm_or_si128(_mm_and_si128(pass, out), _mm_andnot_si128(pass, _mm_loadu_si128(at)));
            _mm_storeu_si128(at, out);
        }
        for (; i < count; ++i) ScalarPixel<B, T, M>(o, src[i], dst + i);
    }
}

template <SpanBlend B, SpanTest T, bool M>
void PiecesSse2(const SpanOps &o, const SpanPiece *p, int n) {
    for (int i = 0; i < n; ++i) RowSse2<B, T, M>(o, SpanRows{p[i].src, 0, p[i].dst, 0, p[i].count, 1});
}

// Eight pixels at a time, the last group through masked loads and stores. Built for AVX2
// whatever the build's target; PickSpanKernel takes it only where the processor has it.
#pragma GCC push_options
#pragma GCC target("avx2")
template <SpanBlend B, SpanTest T, bool M>
__attribute__((always_inline)) inline void RowAvx2(const SpanOps &o, const SpanRows &r) {
    const __m256i zero = _mm256_setzero_si256(), ones = _mm256_set1_epi32(-1);
    const __m256i force = _mm256_set1_epi32((int)o.force), keep = _mm256_set1_epi32((int)o.keep);
    const __m256i mul = _mm256_set1_epi64x((long long)((uint64_t)o.mul[0] | (uint64_t)o.mul[1] << 16 |
                                                       (uint64_t)o.mul[2] << 32 | (uint64_t)o.mul[3] << 48));
    const __m256i half = _mm256_set1_epi16(128), m257 = _mm256_set1_epi16(257), full = _mm256_set1_epi16(255);
    const __m256i low = _mm256_set1_epi32(o.low - 1), high = _mm256_set1_epi32(o.high + 1);
    const __m256i invert = o.invert ? ones : zero, opaque = _mm256_set1_epi32(255);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    auto div255 = [&](__m256i x) { return _mm256_mulhi_epu16(_mm256_add_epi16(x, half), m257); };
    auto alphaOf = [&](__m256i s) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF); };
    auto blend = [&](__m256i s, __m256i d) {
        __m256i a = alphaOf(s);
        return div255(_mm256_add_epi16(_mm256_mullo_epi16(s, a), _mm256_mullo_epi16(d, _mm256_sub_epi16(full, a))));
    };
    auto product = [&](__m256i s, __m256i d) {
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
        const __m256i a = _mm256_srli_epi32(c, 24);
        if constexpr (T == SpanTest::GreaterEqual) pass = _mm256_and_si256(pass, _mm256_cmpgt_epi32(a, low));
        if constexpr (T == SpanTest::Range)
            pass = _mm256_and_si256(
                pass,
                _mm256_xor_si256(_mm256_and_si256(_mm256_cmpgt_epi32(a, low), _mm256_cmpgt_epi32(high, a)), invert));
        if constexpr (B == SpanBlend::AlphaInvAlpha) pass = _mm256_andnot_si256(_mm256_cmpeq_epi32(a, zero), pass);
        return c;
    };
    auto combine = [&](__m256i c, __m256i d) {
        if constexpr (B == SpanBlend::Additive) c = _mm256_adds_epu8(c, d);
        if constexpr (B == SpanBlend::AddScaled || B == SpanBlend::SubScaled) {
            const __m256i t = _mm256_packus_epi16(product(_mm256_unpacklo_epi8(c, zero), zero),
                                                  product(_mm256_unpackhi_epi8(c, zero), zero));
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
    const __m256i tail = _mm256_cmpgt_epi32(_mm256_set1_epi32(count & 7), lanes);
    for (int row = 0; row < r.rows; ++row, src += r.srcStride, dst += r.dstStride) {
        int i = 0;
        for (; i + 8 <= count; i += 8) {
            __m256i pass = ones;
            __m256i c = colour(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + i)), pass);
            int written = -1;
            if constexpr (T != SpanTest::None || B == SpanBlend::AlphaInvAlpha) {
                written = _mm256_movemask_epi8(pass);
                if (written == 0) continue;
            }
            __m256i *at = reinterpret_cast<__m256i *>(dst + i);
            __m256i out;
            if constexpr (B == SpanBlend::None) {
                out = _mm256_or_si256(c, keep);
            } else if constexpr (B == SpanBlend::AlphaInvAlpha) {
                if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_srli_epi32(c, 24), opaque)) == -1)
                    out = _mm256_or_si256(c, keep);
                else
                    out = combine(c, _mm256_loadu_si256(at));
            } else {
                out = combine(c, _mm256_loadu_si256(at));
            }
            if (written != -1) out = _mm256_blendv_epi8(_mm256_loadu_si256(at), out, pass);
            _mm256_storeu_si256(at, out);
        }
        if (i < count) {
            __m256i pass = tail;
            __m256i c = colour(_mm256_maskload_epi32(reinterpret_cast<const int *>(src + i), tail), pass);
            __m256i d =
                B == SpanBlend::None ? zero : _mm256_maskload_epi32(reinterpret_cast<const int *>(dst + i), tail);
            _mm256_maskstore_epi32(reinterpret_cast<int *>(dst + i), pass, combine(c, d));
        }
    }
}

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
// written are skipped; opaque groups under the alpha blend are not blended.
template <SpanBlend B, SpanTest T, bool M>
__attribute__((always_inline)) inline void RowAvx2Rgb565(const SpanOps &o, const SpanRows565 &r) {
    const __m256i zero = _mm256_setzero_si256(), ones = _mm256_set1_epi32(-1);
    const __m256i force = _mm256_set1_epi32((int)o.force);
    const __m256i half = Held(_mm256_set1_epi16(128)), m257 = Held(_mm256_set1_epi16(257)),
                  full = Held(_mm256_set1_epi16(255));
    const __m256i mulB = _mm256_set1_epi16((short)o.mul[0]), mulG = _mm256_set1_epi16((short)o.mul[1]),
                  mulR = _mm256_set1_epi16((short)o.mul[2]), mulA = _mm256_set1_epi16((short)o.mul[3]);
    const __m256i low = _mm256_set1_epi16((short)(o.low - 1)), high = _mm256_set1_epi16((short)(o.high + 1));
    const __m256i invert = o.invert ? ones : zero;
    // Each 128-bit lane's four pixels to their blue, green, red and alpha bytes, four of each.
    const __m256i sortBytes = _mm256_broadcastsi128_si256(
        _mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15));
    auto div255 = [&](__m256i x) { return _mm256_mulhi_epu16(_mm256_add_epi16(x, half), m257); };
    // (x * 31 + 127) / 255 and (x * 63 + 127) / 255 as ((x + 4) * 7971) >> 16 and
    // ((x + 2) * 16192) >> 16: equal for every x of 0 to 255, in one multiply.
    const __m256i four = Held(_mm256_set1_epi16(4)), two = Held(_mm256_set1_epi16(2));
    const __m256i to5 = Held(_mm256_set1_epi16(7971)), to6 = Held(_mm256_set1_epi16(16192));
    auto narrow5 = [&](__m256i x) { return _mm256_mulhi_epu16(_mm256_add_epi16(x, four), to5); };
    auto narrow6 = [&](__m256i x) { return _mm256_mulhi_epu16(_mm256_add_epi16(x, two), to6); };
    const __m256i redField = Held(_mm256_set1_epi16((short)0xF800)), greenField = Held(_mm256_set1_epi16(0x07E0));
    const __m256i widen5 = Held(_mm256_set1_epi16(0x108)), widen6 = Held(_mm256_set1_epi16(8320));
    // Sixteen texels and target values (in lane order) to the sixteen results, in lane order.
    auto group = [&](const uint32_t *src, __m256i d) __attribute__((always_inline)) {
        __m256i c0 = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(src)), force);
        __m256i c1 = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + 8)), force);
        c0 = _mm256_shuffle_epi8(c0, sortBytes);
        c1 = _mm256_shuffle_epi8(c1, sortBytes);
        const __m256i bg = _mm256_unpacklo_epi32(c0, c1), ra = _mm256_unpackhi_epi32(c0, c1);
        __m256i b = _mm256_unpacklo_epi8(bg, zero), g = _mm256_unpackhi_epi8(bg, zero);
        __m256i red = _mm256_unpacklo_epi8(ra, zero), a = _mm256_unpackhi_epi8(ra, zero);
        if constexpr (M) {
            b = div255(_mm256_mullo_epi16(b, mulB));
            g = div255(_mm256_mullo_epi16(g, mulG));
            red = div255(_mm256_mullo_epi16(red, mulR));
            a = div255(_mm256_mullo_epi16(a, mulA));
        }
        // Under the alpha blend an opaque texel is the result: sixteen of them need no target.
        bool blended = B != SpanBlend::None;
        if constexpr (B == SpanBlend::AlphaInvAlpha) blended = _mm256_movemask_epi8(_mm256_cmpeq_epi16(a, full)) != -1;
        if (blended) {
            const __m256i db = _mm256_mulhi_epu16(_mm256_slli_epi16(d, 11), widen5);
            const __m256i dg = _mm256_mulhi_epu16(_mm256_and_si256(d, greenField), widen6);
            const __m256i dr = _mm256_mulhi_epu16(_mm256_and_si256(d, redField), widen5);
            // One channel, s from the texel and t from the target.
            auto mix = [&](__m256i s, __m256i t) __attribute__((always_inline)) {
                if constexpr (B == SpanBlend::AlphaInvAlpha)
                    return div255(_mm256_add_epi16(_mm256_mullo_epi16(s, a),
                                                   _mm256_mullo_epi16(t, _mm256_sub_epi16(full, a))));
                else if constexpr (B == SpanBlend::Additive)
                    return _mm256_min_epu16(_mm256_add_epi16(s, t), full);
                else if constexpr (B == SpanBlend::AddScaled)
                    return _mm256_min_epu16(_mm256_add_epi16(t, div255(_mm256_mullo_epi16(s, a))), full);
                else if constexpr (B == SpanBlend::SubScaled)
                    return _mm256_subs_epu16(t, div255(_mm256_mullo_epi16(s, a)));
                else if constexpr (B == SpanBlend::Multiply)
                    return div255(_mm256_mullo_epi16(s, t));
                else
                    return div255(_mm256_mullo_epi16(s, _mm256_sub_epi16(full, t)));
            };
            b = mix(b, db);
            g = mix(g, dg);
            red = mix(red, dr);
        }
        __m256i out = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(narrow5(red), 11),
                                                      _mm256_slli_epi16(narrow6(g), 5)),
                                      narrow5(b));
        if constexpr (T != SpanTest::None) {
            __m256i pass = _mm256_cmpgt_epi16(a, low);
            if constexpr (T == SpanTest::Range)
                pass = _mm256_xor_si256(_mm256_and_si256(pass, _mm256_cmpgt_epi16(high, a)), invert);
            out = _mm256_blendv_epi8(d, out, pass);
        }
        return out;
    };
    // Whether every texel of the sixteen leaves its pixel as it is: alpha 0 under an alpha
    // blend, or failing the test.
    const __m256i low32 = _mm256_set1_epi32(o.low - 1), high32 = _mm256_set1_epi32(o.high + 1);
    auto seeThrough = [&](const uint32_t *src) __attribute__((always_inline)) {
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
                if constexpr (M) a = div255(_mm256_mullo_epi16(a, mulA));
                __m256i pass = _mm256_cmpgt_epi32(a, low32);
                if constexpr (T == SpanTest::Range)
                    pass = _mm256_xor_si256(_mm256_and_si256(pass, _mm256_cmpgt_epi32(high32, a)), invert);
                if constexpr (alphaBlend) pass = _mm256_andnot_si256(_mm256_cmpeq_epi32(a, zero), pass);
                return pass;
            };
            return _mm256_testz_si256(_mm256_or_si256(written(src), written(src + 8)), ones) != 0;
        }
    };
    const uint32_t *src = r.src;
    uint16_t *dst = r.dst;
    // The sixteen pixels at `at`, from their values as they were.
    auto result = [&](const uint32_t *texels, const uint16_t *at) __attribute__((always_inline)) {
        const __m256i d = _mm256_permute4x64_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(at)), 0xD8);
        return _mm256_permute4x64_epi64(group(texels, d), 0xD8);
    };
    for (int row = 0; row < r.rows; ++row, src += r.srcStride, dst += r.dstStride) {
        const int count = r.count;
        if (count >= 16) {
            // The last sixteen are found first and stored last: the groups before them may
            // overlap them, and give the pixels they share the same values.
            const int last = count - 16;
            const bool lastLeft = seeThrough(src + last);
            const __m256i lastOut = lastLeft ? _mm256_setzero_si256() : result(src + last, dst + last);
            for (int i = 0; i < last; i += 16)
                if (!seeThrough(src + i)) _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + i), result(src + i, dst + i));
            if (!lastLeft) _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + last), lastOut);
        } else if (count > 0) {
            // A short span: its texels through masked loads (the rest see-through, or failing
            // the test, and never stored), its values as pairs through masked loads and stores
            // of words, an odd last one alone.
            const int n = count, pairs = n / 2;
            const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
            alignas(32) uint32_t texels[16];
            _mm256_store_si256(reinterpret_cast<__m256i *>(texels),
                               _mm256_maskload_epi32(reinterpret_cast<const int *>(src),
                                                     _mm256_cmpgt_epi32(_mm256_set1_epi32(n), lanes)));
            _mm256_store_si256(reinterpret_cast<__m256i *>(texels + 8),
                               _mm256_maskload_epi32(reinterpret_cast<const int *>(src + 8),
                                                     _mm256_cmpgt_epi32(_mm256_set1_epi32(n - 8), lanes)));
            const __m256i pairMask = _mm256_cmpgt_epi32(_mm256_set1_epi32(pairs), lanes);
            __m256i d = _mm256_maskload_epi32(reinterpret_cast<const int *>(dst), pairMask);
            if (n & 1)
                d = _mm256_blendv_epi8(d, _mm256_set1_epi16((short)dst[n - 1]),
                                       _mm256_cmpeq_epi16(_mm256_set1_epi16((short)(n - 1)),
                                                          _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
                                                                            12, 13, 14, 15)));
            const __m256i out = _mm256_permute4x64_epi64(group(texels, _mm256_permute4x64_epi64(d, 0xD8)), 0xD8);
            _mm256_maskstore_epi32(reinterpret_cast<int *>(dst), pairMask, out);
            if (n & 1) {
                alignas(32) uint16_t values[16];
                _mm256_store_si256(reinterpret_cast<__m256i *>(values), out);
                dst[n - 1] = values[n - 1];
            }
        }
    }
}

// A list of spans in one call: its constants are made once (the row kernel is inlined here).
template <SpanBlend B, SpanTest T, bool M>
void PiecesAvx2(const SpanOps &o, const SpanPiece *p, int n) {
    for (int i = 0; i < n; ++i) RowAvx2<B, T, M>(o, SpanRows{p[i].src, 0, p[i].dst, 0, p[i].count, 1});
}
template <SpanBlend B, SpanTest T, bool M>
void PiecesAvx2Rgb565(const SpanOps &o, const SpanPiece565 *p, int n) {
    for (int i = 0; i < n; ++i) RowAvx2Rgb565<B, T, M>(o, SpanRows565{p[i].src, 0, p[i].dst, 0, p[i].count, 1});
}

template <SpanBlend B, SpanTest T, bool M>
void RowAvx2Call(const SpanOps &o, const SpanRows &r) {
    RowAvx2<B, T, M>(o, r);
}
template <SpanBlend B, SpanTest T, bool M>
void RowAvx2Rgb565Call(const SpanOps &o, const SpanRows565 &r) {
    RowAvx2Rgb565<B, T, M>(o, r);
}
#pragma GCC pop_options

#endif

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

template <SpanBlend B, SpanTest T, bool M>
struct Scalar {
    static constexpr SpanKernel run = &RowScalar<B, T, M>;
};
#if D3D9_SPANS_X86
template <SpanBlend B, SpanTest T, bool M>
struct Sse2 {
    static constexpr SpanKernel run = &RowSse2<B, T, M>;
};
template <SpanBlend B, SpanTest T, bool M>
struct Avx2 {
    static constexpr SpanKernel run = &RowAvx2Call<B, T, M>;
};
template <SpanBlend B, SpanTest T, bool M>
struct Sse2Pieces {
    static constexpr SpanPieceKernel run = &PiecesSse2<B, T, M>;
};
template <SpanBlend B, SpanTest T, bool M>
struct Avx2Pieces {
    static constexpr SpanPieceKernel run = &PiecesAvx2<B, T, M>;
};
template <SpanBlend B, SpanTest T, bool M>
struct Avx2Rgb565 {
    static constexpr SpanKernel565 run = &RowAvx2Rgb565Call<B, T, M>;
};
template <SpanBlend B, SpanTest T, bool M>
struct Avx2Rgb565Pieces {
    static constexpr SpanPieceKernel565 run = &PiecesAvx2Rgb565<B, T, M>;
};
#endif
template <SpanBlend B, SpanTest T, bool M>
struct ScalarPieces {
    static constexpr SpanPieceKernel run = &PiecesScalar<B, T, M>;
};
#if !D3D9_SPANS_X86
// Elsewhere every family is the scalar one.
template <SpanBlend B, SpanTest T, bool M>
using Sse2 = Scalar<B, T, M>;
template <SpanBlend B, SpanTest T, bool M>
using Avx2 = Scalar<B, T, M>;
template <SpanBlend B, SpanTest T, bool M>
using Sse2Pieces = ScalarPieces<B, T, M>;
template <SpanBlend B, SpanTest T, bool M>
using Avx2Pieces = ScalarPieces<B, T, M>;
#endif

}  // namespace

namespace {

// The kernel of the fastest family at most at `limit` that this processor has.
template <template <SpanBlend, SpanTest, bool> class Avx2Family, template <SpanBlend, SpanTest, bool> class Sse2Family,
          template <SpanBlend, SpanTest, bool> class ScalarFamily>
auto PickFamily(const SpanOps &ops, int limit) {
#if D3D9_SPANS_X86
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (limit >= kRasterAvx2 && avx2) return PickRow<Avx2Family>(ops);
    if (limit >= kRasterSse2) return PickRow<Sse2Family>(ops);
#endif
    (void)limit;
    return PickRow<ScalarFamily>(ops);
}

}  // namespace

SpanKernel PickSpanKernel(const SpanOps &ops, int limit) { return PickFamily<Avx2, Sse2, Scalar>(ops, limit); }

SpanPieceKernel PickSpanPieceKernel(const SpanOps &ops, int limit) {
    return PickFamily<Avx2Pieces, Sse2Pieces, ScalarPieces>(ops, limit);
}

SpanKernel565 PickSpanKernel565(const SpanOps &ops, int limit) {
#if D3D9_SPANS_X86
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (limit >= kRasterAvx2 && avx2) return PickRow<Avx2Rgb565>(ops);
#endif
    (void)ops, (void)limit;
    return nullptr;
}

SpanPieceKernel565 PickSpanPieceKernel565(const SpanOps &ops, int limit) {
#if D3D9_SPANS_X86
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (limit >= kRasterAvx2 && avx2) return PickRow<Avx2Rgb565Pieces>(ops);
#endif
    (void)ops, (void)limit;
    return nullptr;
}

}  // namespace d3d9
