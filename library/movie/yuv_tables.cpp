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

// One channel of eight pixels: luma plus the chroma product of each pixel's pair, limited.
__attribute__((target("avx2"), always_inline)) inline __m256i Channel8(__m256i luma, __m256i chroma, __m256i at,
                                                                        __m256i zero, __m256i top) {
    const __m256i sum = _mm256_srai_epi32(_mm256_add_epi32(luma, _mm256_permutevar8x32_epi32(chroma, at)), 14);
    return _mm256_min_epi32(_mm256_max_epi32(sum, zero), top);
}

// Sixteen pixels (eight pairs) a step on AVX2: the products of the tables in 32-bit lanes, each
// chroma product spread over its two pixels, limited by max and min; the same pixels as below.
__attribute__((target("avx2"))) int PairsAvx2(uint32_t *dst, const uint8_t *y, const uint8_t *u, const uint8_t *v,
                                              int pairs) {
    const __m256i c128 = _mm256_set1_epi32(128), c16 = _mm256_set1_epi32(16);
    const __m256i kY = _mm256_set1_epi32(kYuvY), kRv = _mm256_set1_epi32(kYuvRv), kGu = _mm256_set1_epi32(kYuvGu),
                  kGv = _mm256_set1_epi32(kYuvGv), kBu = _mm256_set1_epi32(kYuvBu);
    const __m256i zero = _mm256_setzero_si256(), top = _mm256_set1_epi32(255);
    const __m256i alpha = _mm256_set1_epi32((int)0xFF000000u);
    const __m256i low = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3), high = _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7);
    int i = 0;
    for (; i + 8 <= pairs; i += 8) {
        const __m256i cu = _mm256_sub_epi32(_mm256_cvtepu8_epi32(_mm_loadl_epi64((const __m128i *)(u + i))), c128);
        const __m256i cv = _mm256_sub_epi32(_mm256_cvtepu8_epi32(_mm_loadl_epi64((const __m128i *)(v + i))), c128);
        const __m256i r = _mm256_mullo_epi32(kRv, cv);
        const __m256i g = _mm256_add_epi32(_mm256_mullo_epi32(kGu, cu), _mm256_mullo_epi32(kGv, cv));
        const __m256i b = _mm256_mullo_epi32(kBu, cu);
        for (int half = 0; half < 2; half++) {
            const __m256i at = half ? high : low;
            const __m256i luma = _mm256_mullo_epi32(
                kY, _mm256_sub_epi32(_mm256_cvtepu8_epi32(_mm_loadl_epi64((const __m128i *)(y + 2 * i + 8 * half))),
                                     c16));
            const __m256i pixel = _mm256_or_si256(
                _mm256_or_si256(alpha, _mm256_slli_epi32(Channel8(luma, r, at, zero, top), 16)),
                _mm256_or_si256(_mm256_slli_epi32(Channel8(luma, g, at, zero, top), 8), Channel8(luma, b, at, zero, top)));
            _mm256_storeu_si256((__m256i *)(dst + 2 * i + 8 * half), pixel);
        }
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
