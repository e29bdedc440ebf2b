// Source rows of device-independent bitmaps into XRGB8888 (see dib_rows.h).
#include "platform/gdi32/dib_rows.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// shift counts the mask's trailing zero bits and width counts the run of ones after them: 0x07E0
// gives shift 5 and width 6. A zero mask gives width 0, which Take turns into 0.
CHANNEL MakeChannel(uint32_t mask) {
    CHANNEL c{mask, 0, 0};
    if (!mask) return c;
    while (!(mask & 1)) mask >>= 1, ++c.shift;
    while (mask & 1) mask >>= 1, ++c.width;
    return c;
}

uint32_t DibPixelToXrgb(const uint8_t *p, int bytes, const CHANNEL &r, const CHANNEL &g, const CHANNEL &b) {
    // Any byte count other than 2 or 3 is read as 4 bytes.
    const uint32_t v = bytes == 2   ? (uint32_t)(p[0] | p[1] << 8)
                       : bytes == 3 ? (uint32_t)(p[0] | p[1] << 8 | p[2] << 16)
                                    : (uint32_t)(p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24);
    return r.Take(v) << 16 | g.Take(v) << 8 | b.Take(v);
}

// 4 pixels at a time where the vector unit allows.
void XrgbRowToXrgb(const uint8_t *in, uint32_t *out, int n) {
    int x = 0;
#if defined(__SSE2__)
    // Each 32-bit lane keeps its low three bytes. Loads and stores are unaligned, and the pixels
    // left over after the fours go to the loop below.
    const __m128i mask = _mm_set1_epi32(0x00FFFFFF);
    for (; x + 4 <= n; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + (size_t)x * 4));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), _mm_and_si128(v, mask));
    }
#endif
    for (; x < n; ++x) {
        uint32_t v;
        std::memcpy(&v, in + (size_t)x * 4, 4);
        out[x] = v & 0x00FFFFFFu;
    }
}

// The products of Rgb565ToXrgb in 16-bit lanes: 8 pixels a step.
void Rgb565RowToXrgb(const uint8_t *in, uint32_t *out, int n) {
    int x = 0;
#if defined(__SSE2__)
    // These are the multipliers of Rgb565ToXrgb. No product exceeds 16 bits (31 × 1053 = 32,643
    // and 63 × 259 + 3 = 16,320), so the 16-bit multiplies are exact, and shifting right by 11
    // leaves red with no mask needed.
    const __m128i five = _mm_set1_epi16(1053), six = _mm_set1_epi16(259), three = _mm_set1_epi16(3);
    const __m128i low5 = _mm_set1_epi16(31), low6 = _mm_set1_epi16(63);
    for (; x + 8 <= n; x += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + (size_t)x * 2));
        const __m128i r = _mm_srli_epi16(_mm_mullo_epi16(_mm_srli_epi16(v, 11), five), 7);
        const __m128i g =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(v, 5), low6), six), three), 6);
        const __m128i b = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(v, low5), five), 7);
        // Each 16-bit lane now holds green in its high byte and blue in its low byte. Interleaving
        // these lanes with red gives 32-bit pixels of r << 16 | g << 8 | b, with the top byte zero
        // because red is at most 255.
        const __m128i gb = _mm_or_si128(_mm_slli_epi16(g, 8), b);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), _mm_unpacklo_epi16(gb, r));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x + 4), _mm_unpackhi_epi16(gb, r));
    }
#endif
    // Pixels left over after the groups of 8, or every pixel when there is no vector unit.
    for (; x < n; ++x) out[x] = Rgb565ToXrgb((uint16_t)(in[(size_t)x * 2] | in[(size_t)x * 2 + 1] << 8));
}
