// Four pixels (32-bit) or eight (16-bit) at a time in SSE2, in 16-bit lanes where the rule
// multiplies, the rest as the pixel rule does it; a row's last pixels go through the pixel rule
// itself.
#include "library/softrender/blit_alpha_rows.h"

#include "library/graphics/draw_params.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace softrender {

namespace {

// Blends rows of a 32-bit source with per-pixel alpha onto 32-bit or 16-bit 565 destinations, for
// the blend modes AlphaRowsServe accepts, with BlitAlphaRows picking a template instance by
// destination type and mode. Rows and Rows16 walk each row in SIMD groups and skip groups whose
// alphas are all zero. They work out both the opaque and the partial result for a whole group,
// then choose per lane with compare masks. In the vector loops, zero-alpha pixels keep the
// destination as it was; without SSE2 every pixel goes through CopyPixel.
constexpr unsigned kFlags = kAlpha | kKey;

// The source alpha is each word's top byte. The destination's top byte is kept, except where mode
// 0 copies an opaque source whole. M selects the rule: 0 blend, 2 add, 3 subtract, 4 multiply.
template <int M> void Rows(const COPYRULES &c, const ALPHAROWS &r) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), opaqueAlpha = _mm_set1_epi32(255);
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF), fourth = _mm_set1_epi32((int)0xFF000000u);
    const __m128i m256 = _mm_set1_epi16(256), one = _mm_set1_epi16(1), p = _mm_set1_epi16((short)c.p);
    const __m128i guards = _mm_set1_epi32(0xFEFEFF), carries = _mm_set1_epi32(0x1010100),
                  lowBits = _mm_set1_epi32(0x010100), subMask = _mm_set1_epi32((int)0xFEFEFEFFu);
    // Copies lane 3 of each 64-bit half to that half's other lanes. With a pixel widened to four
    // 16-bit lanes, this gives every channel of the pixel its own alpha.
    auto alphaOf = [&](__m128i s16) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xFF), 0xFF); };
    // Masks come from compares, so each lane is all ones or all zeros, and this picks a or b
    // whole.
    auto select = [&](__m128i mask, __m128i a, __m128i b) {
        return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
    };
    // Mode 0, per channel: d moved toward s by a / 256, floored.
    auto mix = [&](__m128i s16, __m128i d16) {
        const __m128i a = alphaOf(s16);
        // The sum fits 16 bits, since d (256 - a) + s a is at most 255 * 256 = 65280. For example,
        // d 0, s 255, a 128 gives 32640 >> 8 = 127.
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(d16, _mm_sub_epi16(m256, a)), _mm_mullo_epi16(s16, a)), 8);
    };
    // Modes 2 and 3: the amount, s a p >> 16 by the alpha, or s p / 255 (the product table) where opaque.
    auto byAlpha = [&](__m128i s16) { return _mm_mulhi_epu16(_mm_mullo_epi16(s16, alphaOf(s16)), p); };
    // Divides x by 255 as (x + (x >> 8) + 1) >> 8. For s 255, p 255: x is 65025, then 65025 + 254
    // + 1 = 65280, and >> 8 gives 255.
    auto byTable = [&](__m128i s16) {
        const __m128i x = _mm_mullo_epi16(s16, p);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), one), 8);
    };
#endif
    for (int y = 0; y < r.h; ++y) {
        const uint8_t *src = r.src + (size_t)y * r.srcPitch;
        uint8_t *dst = r.dst + (size_t)y * r.dstPitch;
        int x = 0;
#if defined(__SSE2__)
        for (; x + 4 <= r.w; x += 4) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + 4 * x));
            const __m128i a = _mm_srli_epi32(s, 24), clear = _mm_cmpeq_epi32(a, zero);
            // All four alphas are zero, so the destination is left as it is, with neither a load
            // nor a store.
            if (_mm_movemask_epi8(clear) == 0xFFFF) continue;
            const __m128i opaque = _mm_cmpeq_epi32(a, opaqueAlpha);
            __m128i *at = reinterpret_cast<__m128i *>(dst + 4 * x);
            const __m128i d = _mm_loadu_si128(at);
            const __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
            // The destination's top byte, put back into every result except the opaque mode-0
            // copy.
            const __m128i keep = _mm_and_si128(d, fourth);
            __m128i out;
            if constexpr (M == 4) {
                // d s a >> 16 by the alpha, d s >> 8 where opaque.
                const __m128i dlo = _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), slo),
                              dhi = _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), shi);
                // d s is at most 65025, so the unsigned 16-bit product is exact. For d 200, s 100,
                // a 128 the partial path gives 20000 * 128 >> 16 = 39, and the opaque path 20000
                // >> 8 = 78.
                const __m128i product =
                    select(opaque, _mm_packus_epi16(_mm_srli_epi16(dlo, 8), _mm_srli_epi16(dhi, 8)),
                           _mm_packus_epi16(_mm_mulhi_epu16(dlo, alphaOf(slo)), _mm_mulhi_epu16(dhi, alphaOf(shi))));
                out = _mm_or_si128(_mm_and_si128(product, colour), keep);
            } else if constexpr (M == 0) {
                const __m128i mixed =
                    _mm_packus_epi16(mix(slo, _mm_unpacklo_epi8(d, zero)), mix(shi, _mm_unpackhi_epi8(d, zero)));
                // Opaque source pixels replace the destination whole, their own top byte included.
                out = select(opaque, s, _mm_or_si128(_mm_and_si128(mixed, colour), keep));
            } else {
                const __m128i amount = _mm_and_si128(select(opaque, _mm_packus_epi16(byTable(slo), byTable(shi)),
                                                            _mm_packus_epi16(byAlpha(slo), byAlpha(shi))),
                                                     colour);
                __m128i sum;
                if constexpr (M == 2) {
                    // Guards clear bit 0 of bytes 1 and 2, so a carry out of bytes 0, 1 and 2
                    // lands in bits 8, 16 and 24 instead of adding into the next channel. Those
                    // two dropped low bits come back by OR from d and amount.
                    const __m128i t = _mm_add_epi32(_mm_and_si128(d, guards), _mm_and_si128(amount, guards));
                    const __m128i k = _mm_and_si128(t, carries);
                    // Each carry bit k becomes k - (k >> 8), eight ones over the byte it left,
                    // which saturates that byte. For example, byte 0 at 200 plus 100 gives 300,
                    // which sets bit 8, and 0x100 - 0x1 fills byte 0 with 255.
                    sum = _mm_or_si128(_mm_or_si128(_mm_sub_epi32(k, _mm_srli_epi32(k, 8)),
                                                    _mm_and_si128(_mm_or_si128(d, amount), lowBits)),
                                       t);
                } else {
                    // Bits 8, 16 and 24 are set in d as borrow guards, and the amount's matching
                    // bits are cleared. A byte that goes below zero takes its guard, so k keeps
                    // only the guards of bytes that did not borrow.
                    const __m128i e = _mm_sub_epi32(_mm_or_si128(d, carries), _mm_and_si128(amount, subMask));
                    const __m128i k = _mm_and_si128(e, carries);
                    // The AND with the filled guards zeroes borrowed bytes. For example, byte 0 at
                    // 50 minus 80 gives 0x132 - 0x50 = 0xE2; bit 8 is gone, so byte 0 ends at 0.
                    sum = _mm_and_si128(_mm_sub_epi32(k, _mm_srli_epi32(k, 8)), e);
                }
                out = _mm_or_si128(_mm_and_si128(sum, colour), keep);
            }
            // Zero-alpha pixels in a group that was not skipped keep the destination.
            _mm_storeu_si128(at, select(clear, d, out));
        }
#endif
        // The last w % 4 pixels, or every pixel when SSE2 is absent.
        for (; x < r.w; ++x) CopyPixel<1, M, kFlags, FAST_NONE>(c, src + 4 * x, dst + 4 * x, nullptr);
    }
}

// A 16-bit alpha source (the 565 colour in the low half of each word, the alpha in its third
// byte) onto a 565 destination, eight pixels at a time. Mode 0: each field moved toward the
// source's by a / 256, floored. Modes 2 and 3: each field's amount, the field (by a / 256,
// floored, where not opaque) times p / 255 as the product table gives it, added or subtracted
// with the pixel rule's masked carries (the red field's carry out of the word found by comparing).
template <int M> void Rows16(const COPYRULES &c, const ALPHAROWS &r) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), opaqueAlpha = _mm_set1_epi16(255), m256 = _mm_set1_epi16(256);
    const __m128i low = _mm_set1_epi32(0xFF), five = _mm_set1_epi16(31), six = _mm_set1_epi16(63);
    const __m128i one = _mm_set1_epi16(1), p = _mm_set1_epi16((short)c.p);
    const __m128i fields = _mm_set1_epi16((short)0xF7DF), lowBits = _mm_set1_epi16(0x0820),
                  red = _mm_set1_epi16((short)0xF800);
    auto select = [&](__m128i mask, __m128i a, __m128i b) {
        return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
    };
#endif
    for (int y = 0; y < r.h; ++y) {
        const uint8_t *src = r.src + (size_t)y * r.srcPitch;
        uint8_t *dst = r.dst + (size_t)y * r.dstPitch;
        int x = 0;
#if defined(__SSE2__)
        for (; x + 8 <= r.w; x += 8) {
            const __m128i s0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + 4 * x));
            const __m128i s1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + 4 * x + 16));
            // Alpha bytes are at most 255, so the signed pack keeps them exact.
            const __m128i a =
                _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(s0, 16), low), _mm_and_si128(_mm_srli_epi32(s1, 16), low));
            const __m128i clear = _mm_cmpeq_epi16(a, zero);
            if (_mm_movemask_epi8(clear) == 0xFFFF) continue;
            // The colour halves, packed without saturating them (sign-extended first).
            const __m128i s =
                _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(s0, 16), 16), _mm_srai_epi32(_mm_slli_epi32(s1, 16), 16));
            // The destination takes two bytes a pixel, while the source advances four.
            __m128i *at = reinterpret_cast<__m128i *>(dst + 2 * x);
            const __m128i d = _mm_loadu_si128(at);
            const __m128i opaque = _mm_cmpeq_epi16(a, opaqueAlpha);
            __m128i out;
            if constexpr (M == 0) {
                const __m128i ia = _mm_sub_epi16(m256, a);
                auto mix = [&](__m128i sf, __m128i df) {
                    // Works per 565 field. For example, red 31 over 0 at a 128 gives 31 * 128 >> 8
                    // = 15.
                    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(df, ia), _mm_mullo_epi16(sf, a)), 8);
                };
                const __m128i r5 = mix(_mm_srli_epi16(s, 11), _mm_srli_epi16(d, 11));
                const __m128i g6 =
                    mix(_mm_and_si128(_mm_srli_epi16(s, 5), six), _mm_and_si128(_mm_srli_epi16(d, 5), six));
                const __m128i b5 = mix(_mm_and_si128(s, five), _mm_and_si128(d, five));
                const __m128i mixed = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r5, 11), _mm_slli_epi16(g6, 5)), b5);
                out = select(opaque, s, mixed);
            } else {
                auto amount = [&](__m128i field) {
                    // field times a is at most 63 * 255, within 16 bits.
                    const __m128i v = select(opaque, field, _mm_srli_epi16(_mm_mullo_epi16(field, a), 8));
                    const __m128i t = _mm_mullo_epi16(v, p);
                    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), one), 8);
                };
                const __m128i scaled =
                    _mm_or_si128(_mm_or_si128(_mm_slli_epi16(amount(_mm_srli_epi16(s, 11)), 11),
                                              _mm_slli_epi16(amount(_mm_and_si128(_mm_srli_epi16(s, 5), six)), 5)),
                                 amount(_mm_and_si128(s, five)));
                // 0xF7DF clears bit 5 (green's lowest) and bit 11 (red's lowest), leaving them as
                // landing places for carries out of blue and green. lowBits names the same two
                // bits.
                const __m128i sm = _mm_and_si128(scaled, fields);
                if constexpr (M == 2) {
                    const __m128i dm = _mm_and_si128(d, fields), t = _mm_add_epi16(dm, sm);
                    // The sum left the word where the saturating sum differs from the wrapped one.
                    const __m128i over = _mm_andnot_si128(_mm_cmpeq_epi16(_mm_adds_epu16(dm, sm), t), red);
                    // k - (k >> 5) turns a carry at bit 5 into 0x1F over blue and a carry at bit
                    // 11 into 0x7C0 over green's upper bits, saturating them. over does the same
                    // for red, which has no bit inside the word to catch its carry.
                    const __m128i k = _mm_and_si128(t, lowBits);
                    out = _mm_or_si128(_mm_or_si128(_mm_sub_epi16(k, _mm_srli_epi16(k, 5)), over),
                                       _mm_or_si128(_mm_and_si128(_mm_or_si128(d, scaled), lowBits), t));
                } else {
                    // d's bits 5 and 11 are set as borrow guards. A field that underflows takes
                    // its guard, and k - (k >> 5) then refills only the fields that did not.
                    const __m128i dd = _mm_or_si128(d, lowBits), e = _mm_sub_epi16(dd, sm);
                    // No borrow out of the word where the destination is at least the amount.
                    const __m128i whole = _mm_and_si128(_mm_cmpeq_epi16(_mm_subs_epu16(sm, dd), zero), red);
                    const __m128i k = _mm_and_si128(e, lowBits);
                    // whole restores red's mask only where the word did not borrow, and the AND
                    // zeroes every field that went below zero.
                    out = _mm_and_si128(_mm_or_si128(_mm_sub_epi16(k, _mm_srli_epi16(k, 5)), whole), e);
                }
            }
            _mm_storeu_si128(at, select(clear, d, out));
        }
#endif
        // Tail pixels, fewer than eight, or all of them without SSE2.
        for (; x < r.w; ++x) CopyPixel<0, M, kFlags, FAST_NONE>(c, src + 4 * x, dst + 2 * x, nullptr);
    }
}

}  // namespace

bool AlphaRowsServe(const COPYSETUP &s) {
    // Takes only setups whose flags equal kFlags exactly. 16-bit destinations are not offered
    // multiply.
    if (s.flags != kFlags) return false;
    if (s.type == MEMIMG_TYPE_RGB16)
        return s.mode == BLENDMODE_NONE || s.mode == BLENDMODE_ADD || s.mode == BLENDMODE_SUB;
    return s.type == MEMIMG_TYPE_RGB32 &&
           (s.mode == BLENDMODE_NONE || s.mode == BLENDMODE_ADD || s.mode == BLENDMODE_SUB || s.mode == BLENDMODE_MUL);
}

// Expects a setup that AlphaRowsServe accepted. For 16-bit, any mode other than add and subtract
// runs mode 0; for 32-bit, any mode other than none, add and subtract runs mode 4, the multiply.
void BlitAlphaRows(const COPYSETUP &s, const ALPHAROWS &rows) {
    if (s.type == MEMIMG_TYPE_RGB16) {
        if (s.mode == BLENDMODE_ADD) Rows16<2>(s.rules, rows);
        else if (s.mode == BLENDMODE_SUB) Rows16<3>(s.rules, rows);
        else Rows16<0>(s.rules, rows);
        return;
    }
    switch (s.mode) {
    case BLENDMODE_NONE: Rows<0>(s.rules, rows); break;
    case BLENDMODE_ADD: Rows<2>(s.rules, rows); break;
    case BLENDMODE_SUB: Rows<3>(s.rules, rows); break;
    default: Rows<4>(s.rules, rows); break;
    }
}

}  // namespace softrender
