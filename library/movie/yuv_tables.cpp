// The YCbCr to RGB colour tables, built once at library start, and the row conversions over them.
#include "library/movie/theora_internal.h"

#include <immintrin.h>

YUVTABLES g_yuvTables;

int BuildYuvToRgbTables() {
    YUVTABLES &t = g_yuvTables;
    for (int i = 0; i < 256; i++) {
        t.y[i] = kYuvY * (i - 16);
        t.rv[i] = kYuvRv * (i - 128);
        t.gu[i] = kYuvGu * (i - 128);
        t.gv[i] = kYuvGv * (i - 128);
        t.bu[i] = kYuvBu * (i - 128);
    }
    for (int i = -512; i < 768; i++) t.clamp[i + 512] = (uint8_t)(i < 0 ? 0 : i > 255 ? 255 : i);
    t.built = 1;
    return 0;
}

namespace {

// The unused top byte set, as made pixels have it.
inline uint32_t TablePixel(const uint8_t *clamp, int32_t luma, int32_t r, int32_t g, int32_t b) {
    return 0xFF000000u | (uint32_t)clamp[(luma + r) >> 14] << 16 | (uint32_t)clamp[(luma + g) >> 14] << 8 |
           clamp[(luma + b) >> 14];
}

inline uint32_t Channel(int32_t sum) {
    sum >>= 14;
    return (uint32_t)(sum < 0 ? 0 : sum > 255 ? 255 : sum);
}

}  // namespace

void ConvertYuvRow(uint32_t *dst, const uint8_t *y, const uint8_t *u, const uint8_t *v, int width, int shift,
                   int phase) {
    const YUVTABLES &t = g_yuvTables;
    const uint8_t *clamp = t.clamp + 512;
    for (int x = 0; x < width; x++) {
        const int c = (x + phase) >> shift;
        dst[x] = TablePixel(clamp, t.y[y[x]], t.rv[v[c]], t.gu[u[c]] + t.gv[v[c]], t.bu[u[c]]);
    }
}

namespace {

// Two 16-bit factors in each 32-bit lane, for multiply-adds of (first, second) pairs.
__attribute__((target("avx2"), always_inline)) inline __m256i Factors(int32_t first, int32_t second) {
    return _mm256_set1_epi32((int32_t)((uint32_t)(uint16_t)second << 16 | (uint16_t)first));
}

// Eight sums of each half shifted down and packed into sixteen 16-bit lanes (saturating).
__attribute__((target("avx2"), always_inline)) inline __m256i Channel16(__m256i low, __m256i high) {
    return _mm256_packs_epi32(_mm256_srai_epi32(low, 14), _mm256_srai_epi32(high, 14));
}

// Sixteen pixels (eight pairs) a step on AVX2. Each channel's sum is one or two multiply-adds of
// 16-bit pairs: luma with the chroma sample its pixel takes (B from twice the Cb sample, so that
// its factor fits 16 bits); the shifted sums saturate into bytes, as the clamp table limits them.
__attribute__((target("avx2"))) int PairsAvx2(uint32_t *dst, const uint8_t *y, const uint8_t *u, const uint8_t *v,
                                              int pairs) {
    static_assert(kYuvBu % 2 == 0, "B's factor is halved exactly");
    const __m256i c16 = _mm256_set1_epi16(16);
    const __m128i c128 = _mm_set1_epi16(128);
    const __m256i kR = Factors(kYuvY, kYuvRv), kB = Factors(kYuvY, kYuvBu / 2);
    const __m256i kG = Factors(kYuvY, kYuvGv), kGu = Factors(kYuvGu, 0);
    const __m256i alpha = _mm256_set1_epi16(255), zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= pairs; i += 8) {
        const __m256i luma = _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128((const __m128i *)(y + 2 * i))), c16);
        const __m128i u8 = _mm_sub_epi16(_mm_cvtepu8_epi16(_mm_loadl_epi64((const __m128i *)(u + i))), c128);
        const __m128i v8 = _mm_sub_epi16(_mm_cvtepu8_epi16(_mm_loadl_epi64((const __m128i *)(v + i))), c128);
        // Each chroma sample twice, for the two pixels of its pair.
        const __m256i cu = _mm256_set_m128i(_mm_unpackhi_epi16(u8, u8), _mm_unpacklo_epi16(u8, u8));
        const __m256i cv = _mm256_set_m128i(_mm_unpackhi_epi16(v8, v8), _mm_unpacklo_epi16(v8, v8));
        const __m256i cu2 = _mm256_add_epi16(cu, cu);
        const __m256i lvLow = _mm256_unpacklo_epi16(luma, cv), lvHigh = _mm256_unpackhi_epi16(luma, cv);
        const __m256i luLow = _mm256_unpacklo_epi16(luma, cu2), luHigh = _mm256_unpackhi_epi16(luma, cu2);
        const __m256i r = Channel16(_mm256_madd_epi16(lvLow, kR), _mm256_madd_epi16(lvHigh, kR));
        const __m256i b = Channel16(_mm256_madd_epi16(luLow, kB), _mm256_madd_epi16(luHigh, kB));
        const __m256i g = Channel16(
            _mm256_add_epi32(_mm256_madd_epi16(lvLow, kG), _mm256_madd_epi16(_mm256_unpacklo_epi16(cu, zero), kGu)),
            _mm256_add_epi32(_mm256_madd_epi16(lvHigh, kG), _mm256_madd_epi16(_mm256_unpackhi_epi16(cu, zero), kGu)));
        // Bytes B, G, R, A per pixel; each 128-bit half holds pixels 0-3 and 8-11, or 4-7 and 12-15.
        const __m256i bg = _mm256_unpacklo_epi8(_mm256_packus_epi16(b, zero), _mm256_packus_epi16(g, zero));
        const __m256i ra = _mm256_unpacklo_epi8(_mm256_packus_epi16(r, zero), _mm256_packus_epi16(alpha, zero));
        const __m256i low = _mm256_unpacklo_epi16(bg, ra), high = _mm256_unpackhi_epi16(bg, ra);
        _mm256_storeu_si256((__m256i *)(dst + 2 * i), _mm256_permute2x128_si256(low, high, 0x20));
        _mm256_storeu_si256((__m256i *)(dst + 2 * i + 8), _mm256_permute2x128_si256(low, high, 0x31));
    }
    return i;
}

}  // namespace

// The tables' own products, formed in the loop so that it runs on vector instructions: the same
// sums, shifts and limits give the same pixels (a test compares the two over every input).
void ConvertYuvRowPairs(uint32_t *dst, const uint8_t *y, const uint8_t *u, const uint8_t *v, int pairs) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    for (int i = avx2 ? PairsAvx2(dst, y, u, v, pairs) : 0; i < pairs; i++) {
        const int32_t cu = u[i] - 128, cv = v[i] - 128;
        const int32_t r = kYuvRv * cv, g = kYuvGu * cu + kYuvGv * cv, b = kYuvBu * cu;
        const int32_t l0 = kYuvY * (y[2 * i] - 16), l1 = kYuvY * (y[2 * i + 1] - 16);
        dst[2 * i] = 0xFF000000u | Channel(l0 + r) << 16 | Channel(l0 + g) << 8 | Channel(l0 + b);
        dst[2 * i + 1] = 0xFF000000u | Channel(l1 + r) << 16 | Channel(l1 + g) << 8 | Channel(l1 + b);
    }
}
