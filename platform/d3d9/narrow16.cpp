// 16-bit pixel formats as tables, and rows of them widened to ARGB8888 and narrowed back: what
// 16-bit targets and textures go through every frame. The tables come from DecodePixel and
// EncodePixel, so every path gives their values; the vector rows (both ways for R5G6B5 and
// X1R5G5B5, widening for A1R5G5B5 and A4R4G4B4, the sheets' formats) are checked against the
// tables when these are built and left unused if they differed.
#include "platform/d3d9/internal.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
#define D3D9_NARROW_X86 1
#endif

namespace d3d9 {

namespace {

enum class Layout { Other, R5G6B5, X1R5G5B5, A1R5G5B5, A4R4G4B4 };

#if D3D9_NARROW_X86

// Eight stored values to ARGB8888: each field widened by repeating its top bits.
template <Layout L> inline void WidenEight(const uint16_t *src, uint32_t *dst) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src));
    if constexpr (L == Layout::A4R4G4B4) {
        // Each four-bit field times 17.
        const __m128i four = _mm_set1_epi16(15), m17 = _mm_set1_epi16(17);
        const __m128i b = _mm_mullo_epi16(_mm_and_si128(v, four), m17);
        const __m128i g = _mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(v, 4), four), m17);
        const __m128i r = _mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(v, 8), four), m17);
        const __m128i a = _mm_mullo_epi16(_mm_srli_epi16(v, 12), m17);
        const __m128i low = _mm_or_si128(b, _mm_slli_epi16(g, 8)), high = _mm_or_si128(r, _mm_slli_epi16(a, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), _mm_unpacklo_epi16(low, high));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + 4), _mm_unpackhi_epi16(low, high));
        return;
    }
    const __m128i five = _mm_set1_epi16(31);
    __m128i r, g;
    const __m128i b = _mm_and_si128(v, five);
    if constexpr (L == Layout::R5G6B5) {
        r = _mm_srli_epi16(v, 11);
        g = _mm_and_si128(_mm_srli_epi16(v, 5), _mm_set1_epi16(63));
        g = _mm_or_si128(_mm_slli_epi16(g, 2), _mm_srli_epi16(g, 4));
    } else {
        r = _mm_and_si128(_mm_srli_epi16(v, 10), five);
        g = _mm_and_si128(_mm_srli_epi16(v, 5), five);
        g = _mm_or_si128(_mm_slli_epi16(g, 3), _mm_srli_epi16(g, 2));
    }
    r = _mm_or_si128(_mm_slli_epi16(r, 3), _mm_srli_epi16(r, 2));
    const __m128i b8 = _mm_or_si128(_mm_slli_epi16(b, 3), _mm_srli_epi16(b, 2));
    const __m128i low = _mm_or_si128(b8, _mm_slli_epi16(g, 8));  // green, blue
    // Alpha, red: the top bit all ones or none where it is alpha.
    const __m128i alpha = L == Layout::A1R5G5B5 ? _mm_and_si128(_mm_srai_epi16(v, 15), _mm_set1_epi16((short)0xFF00))
                                                : _mm_set1_epi16((short)0xFF00);
    const __m128i high = _mm_or_si128(r, alpha);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), _mm_unpacklo_epi16(low, high));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + 4), _mm_unpackhi_epi16(low, high));
}

// Sixteen stored values to ARGB8888 on 256-bit vectors, the same arithmetic as WidenEight: a
// picture's first draw decodes its rows at twice the pace.
template <Layout L> __attribute__((target("avx2"))) void WidenSixteen(const uint16_t *src, uint32_t *dst) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(src));
    __m256i low, high;
    if constexpr (L == Layout::A4R4G4B4) {
        const __m256i four = _mm256_set1_epi16(15), m17 = _mm256_set1_epi16(17);
        const __m256i b = _mm256_mullo_epi16(_mm256_and_si256(v, four), m17);
        const __m256i g = _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi16(v, 4), four), m17);
        const __m256i r = _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi16(v, 8), four), m17);
        const __m256i a = _mm256_mullo_epi16(_mm256_srli_epi16(v, 12), m17);
        low = _mm256_or_si256(b, _mm256_slli_epi16(g, 8));
        high = _mm256_or_si256(r, _mm256_slli_epi16(a, 8));
    } else {
        const __m256i five = _mm256_set1_epi16(31);
        __m256i r, g;
        const __m256i b = _mm256_and_si256(v, five);
        if constexpr (L == Layout::R5G6B5) {
            r = _mm256_srli_epi16(v, 11);
            g = _mm256_and_si256(_mm256_srli_epi16(v, 5), _mm256_set1_epi16(63));
            g = _mm256_or_si256(_mm256_slli_epi16(g, 2), _mm256_srli_epi16(g, 4));
        } else {
            r = _mm256_and_si256(_mm256_srli_epi16(v, 10), five);
            g = _mm256_and_si256(_mm256_srli_epi16(v, 5), five);
            g = _mm256_or_si256(_mm256_slli_epi16(g, 3), _mm256_srli_epi16(g, 2));
        }
        r = _mm256_or_si256(_mm256_slli_epi16(r, 3), _mm256_srli_epi16(r, 2));
        const __m256i b8 = _mm256_or_si256(_mm256_slli_epi16(b, 3), _mm256_srli_epi16(b, 2));
        low = _mm256_or_si256(b8, _mm256_slli_epi16(g, 8));
        const __m256i alpha = L == Layout::A1R5G5B5
                                  ? _mm256_and_si256(_mm256_srai_epi16(v, 15), _mm256_set1_epi16((short)0xFF00))
                                  : _mm256_set1_epi16((short)0xFF00);
        high = _mm256_or_si256(r, alpha);
    }
    // The unpacks work within each 128-bit half: pixels 0-3 and 8-11, then 4-7 and 12-15.
    const __m256i first = _mm256_unpacklo_epi16(low, high), second = _mm256_unpackhi_epi16(low, high);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst), _mm256_permute2x128_si256(first, second, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + 8), _mm256_permute2x128_si256(first, second, 0x31));
}

template <Layout L> __attribute__((target("avx2"))) int WidenRowAvx2(const uint16_t *src, uint32_t *dst, int count) {
    int i = 0;
    for (; i + 16 <= count; i += 16) WidenSixteen<L>(src + i, dst + i);
    return i;
}

template <Layout L> int WidenRow(const uint16_t *src, uint32_t *dst, int count) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    int i = avx2 ? WidenRowAvx2<L>(src, dst, count) : 0;
    for (; i + 8 <= count; i += 8) WidenEight<L>(src + i, dst + i);
    return i;
}

// Eight ARGB8888 pixels to stored values: each channel x becomes (x * max + 127) / 255, as
// ((x * max + 128) * 257) >> 16, and the fields are summed by their weights.
inline void NarrowEight(const Narrow16 &n, const uint32_t *src, uint16_t *dst) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i mul =
        _mm_setr_epi16((short)n.multiplier[0], (short)n.multiplier[1], (short)n.multiplier[2], (short)n.multiplier[3],
                       (short)n.multiplier[0], (short)n.multiplier[1], (short)n.multiplier[2], (short)n.multiplier[3]);
    const __m128i weight =
        _mm_setr_epi16((short)n.weight[0], (short)n.weight[1], (short)n.weight[2], (short)n.weight[3],
                       (short)n.weight[0], (short)n.weight[1], (short)n.weight[2], (short)n.weight[3]);
    const __m128i half = _mm_set1_epi16(128), m257 = _mm_set1_epi16(257);
    // Two pixels in 16-bit lanes to their two values, in the low words of lanes 0 and 2.
    auto pair = [&](__m128i c) {
        c = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(c, mul), half), m257);
        c = _mm_madd_epi16(c, weight);
        return _mm_add_epi32(c, _mm_srli_epi64(c, 32));
    };
    auto four = [&](__m128i c) {
        const __m128i lo = _mm_shuffle_epi32(pair(_mm_unpacklo_epi8(c, zero)), _MM_SHUFFLE(3, 1, 2, 0));
        const __m128i hi = _mm_shuffle_epi32(pair(_mm_unpackhi_epi8(c, zero)), _MM_SHUFFLE(3, 1, 2, 0));
        // Values up to 0xFFFF: offset into the signed range for the saturating pack.
        return _mm_sub_epi32(_mm_unpacklo_epi64(lo, hi), _mm_set1_epi32(32768));
    };
    const __m128i a = four(_mm_loadu_si128(reinterpret_cast<const __m128i *>(src)));
    const __m128i b = four(_mm_loadu_si128(reinterpret_cast<const __m128i *>(src + 4)));
    const __m128i out =
        _mm_or_si128(_mm_xor_si128(_mm_packs_epi32(a, b), _mm_set1_epi16((short)0x8000)), _mm_set1_epi16((short)n.set));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), out);
}

#endif

Layout LayoutOf(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_R5G6B5: return Layout::R5G6B5;
    case D3DFMT_X1R5G5B5: return Layout::X1R5G5B5;
    case D3DFMT_A1R5G5B5: return Layout::A1R5G5B5;
    case D3DFMT_A4R4G4B4: return Layout::A4R4G4B4;
    default: return Layout::Other;
    }
}

// Whether the vector rows widen every stored value to the table's.
bool WidenMatches(const Narrow16 &t) {
    std::vector<uint32_t> wideRow(65536);
    std::vector<uint16_t> valueRow(65536);
    uint32_t *wide = wideRow.data();
    uint16_t *values = valueRow.data();
    for (uint32_t v = 0; v < 65536; ++v) values[v] = (uint16_t)v;
    t.Widen(values, wide, 65536);
    for (uint32_t v = 0; v < 65536; ++v)
        if (wide[v] != t.argb[v]) return false;
    return true;
}

// Whether the vector rows narrow to the table's values: every channel value alone and with the
// others equal (the fields do not overlap).
bool NarrowMatches(const Narrow16 &t) {
    uint16_t back[1024];
    uint32_t colours[1024];
    for (uint32_t c = 0; c < 256; ++c)
        for (int k = 0; k < 4; ++k) colours[c * 4 + k] = k < 3 ? c << (8 * k) : c * 0x01010101u;
    t.Narrow(colours, back, 1024);
    for (int i = 0; i < 1024; ++i)
        if (back[i] != t.Encode(colours[i])) return false;
    return true;
}

Narrow16 *BuildNarrow16(D3DFORMAT format) {
    Narrow16 *t = new Narrow16;
    for (uint32_t v = 0; v < 65536; ++v) {
        const uint8_t p[2] = {(uint8_t)v, (uint8_t)(v >> 8)};
        t->argb[v] = DecodePixel(format, p);
    }
    for (int k = 0; k < 4; ++k)
        for (uint32_t c = 0; c < 256; ++c) {
            uint8_t p[2] = {};
            EncodePixel(format, p, c << (8 * k));
            t->field[k][c] = (uint16_t)(p[0] | p[1] << 8);
        }
    t->exact = true;
    for (uint32_t v = 0; v < 65536 && t->exact; ++v) t->exact = t->Encode(t->argb[v]) == v;
    t->vector = false;
    t->vectorWiden = 0;
    t->set = 0;
#if D3D9_NARROW_X86
    const Layout layout = LayoutOf(format);
    if (layout == Layout::A1R5G5B5 || layout == Layout::A4R4G4B4) {
        t->vectorWiden = (int)layout;
        if (!WidenMatches(*t)) t->vectorWiden = 0;
    } else if (layout != Layout::Other) {
        const bool six = layout == Layout::R5G6B5;
        const uint16_t multiplier[4] = {31, (uint16_t)(six ? 63 : 31), 31, 0};
        const uint16_t weight[4] = {1, 32, (uint16_t)(six ? 2048 : 1024), 0};
        for (int k = 0; k < 4; ++k) {
            t->multiplier[k] = multiplier[k];
            t->weight[k] = weight[k];
        }
        t->set = six ? 0 : 0x8000;
        t->sixBitGreen = six;
        t->vector = true;
        t->vectorWiden = (int)layout;
        t->vector = WidenMatches(*t) && NarrowMatches(*t);
        if (!t->vector) t->vectorWiden = 0;
    }
#endif
    return t;
}

}  // namespace

void Narrow16::Widen(const uint16_t *src, uint32_t *dst, int count) const {
    int i = 0;
#if D3D9_NARROW_X86
    switch ((Layout)vectorWiden) {
    case Layout::R5G6B5: i = WidenRow<Layout::R5G6B5>(src, dst, count); break;
    case Layout::X1R5G5B5: i = WidenRow<Layout::X1R5G5B5>(src, dst, count); break;
    case Layout::A1R5G5B5: i = WidenRow<Layout::A1R5G5B5>(src, dst, count); break;
    case Layout::A4R4G4B4: i = WidenRow<Layout::A4R4G4B4>(src, dst, count); break;
    default: break;
    }
#endif
    for (; i < count; ++i) dst[i] = argb[src[i]];
}

void Narrow16::Narrow(const uint32_t *src, uint16_t *dst, int count) const {
    int i = 0;
#if D3D9_NARROW_X86
    if (vector)
        for (; i + 8 <= count; i += 8) NarrowEight(*this, src + i, dst + i);
#endif
    for (; i < count; ++i) dst[i] = Encode(src[i]);
}

const Narrow16 *Narrow16Of(D3DFORMAT format) {
    // Built on first use and kept for the process.
    switch (format) {
    // clang-format off
    case D3DFMT_R5G6B5: { static const Narrow16 *t = BuildNarrow16(D3DFMT_R5G6B5); return t; }
    case D3DFMT_X1R5G5B5: { static const Narrow16 *t = BuildNarrow16(D3DFMT_X1R5G5B5); return t; }
    case D3DFMT_A1R5G5B5: { static const Narrow16 *t = BuildNarrow16(D3DFMT_A1R5G5B5); return t; }
    case D3DFMT_A4R4G4B4: { static const Narrow16 *t = BuildNarrow16(D3DFMT_A4R4G4B4); return t; }
    case D3DFMT_X4R4G4B4: { static const Narrow16 *t = BuildNarrow16(D3DFMT_X4R4G4B4); return t; }
    case D3DFMT_A8R3G3B2: { static const Narrow16 *t = BuildNarrow16(D3DFMT_A8R3G3B2); return t; }
    // clang-format on
    default: return nullptr;
    }
}

}  // namespace d3d9
