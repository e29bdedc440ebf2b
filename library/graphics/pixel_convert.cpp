// The conversion blit: one general rule per pixel, and table-driven loops that give its results
// faster for the common pairs.
#include "library/graphics/pixel_convert.h"

#include <cstring>
#include <immintrin.h>

namespace {

// A colour field: the mask selects it in a pixel, `shift` moves it down to bit 0, and `width`
// counts its bits. A width of 0 marks a field the format lacks.
struct Field {
    uint32_t mask;
    int shift, width;
};

struct Channel {
    Field src, dst;
};

// A 4x4 ordered-dither pattern of the values 0..15, indexed by y & 3 and x & 3. Narrow scales each
// value to the count of dropped bits.
const int kDitherMatrix[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// The source of the destination's alpha bits, chosen once per blit by ChooseAlpha.
enum AlphaSource { ALPHA_NONE, ALPHA_FULL, ALPHA_SOURCE, ALPHA_IMAGE, ALPHA_KEY, ALPHA_RED };

// The conversion plan. PlanFields fills the fields, ChooseAlpha sets `alphaFrom` and may overwrite
// the destination fields, and PlaceKey adds the key. After that the loops only read it.
struct Plan {
    int srcBytes, dstBytes;
    const COLOURFORMAT *srcFormat;
    const COLOURFORMAT *dstFormat;
    bool srcPalette;
    Channel red, green, blue;
    Field srcAlpha, dstAlpha;
    AlphaSource alphaFrom;
    const COLOURFORMAT *alphaFormat;
    int alphaBytes;
    Field alphaRed;      // the alpha image's red field
    uint32_t keyFields;  // the transparent colour's red, green and blue in source format
    // The source's red, green and blue masks together. A pixel is compared with the key on these
    // bits only, so source alpha and free bits never stop a match.
    uint32_t srcRgbMask;
    // Free bits OR'd into every destination value. They are 0 for an index destination.
    uint32_t dstFree;
    int dither;
    // When set, the colour fields stay 0 and only the free and alpha bits are written.
    bool colourOff;
};

inline uint32_t Extract(uint32_t v, const Field &f) {
    // A missing field reads as 0. The check on width 32 below avoids `1u << 32`, which C++ leaves
    // undefined.
    if (f.width == 0) return 0;
    uint32_t x = (v & f.mask) >> f.shift;
    return f.width >= 32 ? x : x & ((1u << f.width) - 1);
}

// The largest value a field of this width holds. For example, width 5 gives 31. A width of 32 is
// handled apart to keep the shift defined.
inline uint32_t FieldMaxOf(int width) { return width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1; }

Field FieldOfFormat(uint32_t mask, int shift, int width) { return {mask, shift, width}; }

// Source fields of one pixel: palette colour for one-byte sources.
struct Fields {
    uint32_t r, g, b, a;
};

inline Fields SourceFields(const Plan &p, uint32_t v) {
    if (p.srcPalette) {
        // For a one-byte source the value is a palette index, so every channel comes out 8 bits
        // wide (see SourceWidth).
        const PALETTEENTRY_BGRA &e = p.srcFormat->palette[v & 0xFF];
        return {e.red, e.green, e.blue, e.alpha};
    }
    return {Extract(v, p.red.src), Extract(v, p.green.src), Extract(v, p.blue.src), Extract(v, p.srcAlpha)};
}

inline uint32_t AlphaImageField(const Plan &p, const uint8_t *pixel) {
    uint32_t v = LoadPixelValue(pixel, p.alphaBytes);
    // A one-byte alpha image is an index, and its alpha is the red of that palette entry.
    if (p.alphaBytes == 1) return p.alphaFormat->palette[v & 0xFF].red;
    return Extract(v, p.alphaRed);
}

// A field narrowed by dithering, never past its maximum.
inline uint32_t Narrow(const Plan &p, uint32_t v, int from, int to, int x, int y, uint32_t *sum) {
    // `d` counts the bits to drop. Fit calls this function only when `to < from`, so `d` is
    // positive there.
    int d = from - to;
    uint32_t kept = v >> d;
    if (p.dither == DITHER_NONE || d <= 0) return kept;
    uint32_t dropped = v & ((1u << d) - 1);
    bool raise;
    if (p.dither == DITHER_ORDERED) {
        // Take an 8-to-5 narrowing with v = 171. Here d = 3, kept = 21 and dropped = 3. A matrix
        // value of 8 gives a threshold of 8 * 8 >> 4 = 4, so the result stays 21. A matrix value
        // of 0 gives a threshold of 0, so the result becomes 22.
        uint32_t threshold = ((1u << d) * (uint32_t)kDitherMatrix[y & 3][x & 3]) >> 4;
        raise = dropped > threshold;
    } else {
        *sum += dropped;
        raise = *sum >= (1u << d);
        if (raise) *sum -= 1u << d;
    }
    // The raise is skipped at the field's maximum, so 255 narrowed to 5 bits stays 31 and does not
    // overflow into the next field.
    if (raise && kept < FieldMaxOf(to)) ++kept;
    return kept;
}

inline uint32_t Fit(const Plan &p, uint32_t v, int from, int to, int x, int y, uint32_t *sum) {
    // A field that is missing on either side yields 0. Widening and equal widths go through
    // FitColourField, so dithering only acts when bits are lost.
    if (from == 0 || to == 0) return 0;
    if (to < from) return Narrow(p, v, from, to, x, y, sum);
    return FitColourField(v, from, to);
}

int SourceWidth(const Plan &p, const Channel &c) { return p.srcPalette ? 8 : c.src.width; }

// The general rule for one pixel. `alphaPixel` is the alpha image's pixel or null.
uint32_t ConvertOne(const Plan &p, uint32_t v, const uint8_t *alphaPixel, int x, int y, uint32_t sums[3]) {
    Fields s = SourceFields(p, v);
    // The output starts with the destination's free bits, then gets the colour and alpha OR'd in.
    // Each part is masked to its field.
    uint32_t out = p.dstFree;
    if (!p.colourOff) {
        out |=
            (Fit(p, s.r, SourceWidth(p, p.red), p.red.dst.width, x, y, &sums[0]) << p.red.dst.shift) & p.red.dst.mask;
        out |= (Fit(p, s.g, SourceWidth(p, p.green), p.green.dst.width, x, y, &sums[1]) << p.green.dst.shift) &
               p.green.dst.mask;
        out |= (Fit(p, s.b, SourceWidth(p, p.blue), p.blue.dst.width, x, y, &sums[2]) << p.blue.dst.shift) &
               p.blue.dst.mask;
    }
    uint32_t a = 0;
    int aw = p.dstAlpha.width;
    switch (p.alphaFrom) {
    // No alpha is wanted, so the alpha bits are left as they are, which means 0 apart from any
    // free bits.
    case ALPHA_NONE: return out;
    case ALPHA_FULL: a = FieldMaxOf(aw); break;
    case ALPHA_SOURCE: a = FitColourField(s.a, p.srcPalette ? 8 : p.srcAlpha.width, aw); break;
    case ALPHA_IMAGE:
        a = FitColourField(AlphaImageField(p, alphaPixel), p.alphaBytes == 1 ? 8 : p.alphaRed.width, aw);
        break;
    case ALPHA_KEY: {
        // A palette source compares its 8-bit colour, packed the same way PlaceKey packs the key.
        // Other sources compare their raw RGB bits with the key placed in the source format. A
        // match gives alpha 0 and anything else gives full alpha.
        uint32_t rgb = p.srcPalette ? (s.r << 16 | s.g << 8 | s.b) : (v & p.srcRgbMask);
        a = rgb == p.keyFields ? 0 : FieldMaxOf(aw);
        break;
    }
    case ALPHA_RED: a = FitColourField(s.r, SourceWidth(p, p.red), aw); break;
    }
    return out | ((a << p.dstAlpha.shift) & p.dstAlpha.mask);
}

// Where the rectangle is read and written. The source rectangle starts at left and top in both the
// source and the alpha image, and the destination rectangle starts at dstX and dstY.
struct Walk {
    uint8_t *dst;
    int dstPitch;
    const uint8_t *src;
    int srcPitch;
    const uint8_t *alpha;
    int alphaPitch;
    int dstX, dstY;
    int left, top, width, height;
    // `mirror` flips each row within the destination rectangle. `skip` leaves the destination
    // pixel unchanged wherever the raw source value equals `skipValue`.
    bool mirror, skip;
    uint32_t skipValue;
};

inline uint8_t *DstPixel(const Walk &w, const Plan &p, int i, int row) {
    // With mirroring, source column 0 lands on `dstX + width - 1`.
    int x = w.mirror ? w.dstX + (w.width - 1 - i) : w.dstX + i;
    return w.dst + (size_t)(w.dstY + row) * w.dstPitch + (size_t)x * p.dstBytes;
}

void GeneralLoop(const Plan &p, const Walk &w) {
    for (int row = 0; row < w.height; ++row) {
        uint32_t sums[3] = {0, 0, 0};  // carry dithering starts again on every row
        const uint8_t *s = w.src + (size_t)(w.top + row) * w.srcPitch + (size_t)w.left * p.srcBytes;
        const uint8_t *a =
            w.alpha ? w.alpha + (size_t)(w.top + row) * w.alphaPitch + (size_t)w.left * p.alphaBytes : nullptr;
        for (int i = 0; i < w.width; ++i) {
            uint32_t v = LoadPixelValue(s + (size_t)i * p.srcBytes, p.srcBytes);
            // The skip test compares the raw source value before any conversion.
            if (w.skip && v == w.skipValue) continue;
            // Dithering uses destination coordinates, so the ordered pattern is tied to the target
            // and not to the source.
            int x = w.mirror ? w.dstX + (w.width - 1 - i) : w.dstX + i;
            uint32_t out = ConvertOne(p, v, a ? a + (size_t)i * p.alphaBytes : nullptr, x, w.dstY + row, sums);
            // For an index destination, ChooseAlpha makes ConvertOne produce 8-bit red, green and
            // blue at 16, 8 and 0. MakeColourCode then turns that colour into an index.
            if (p.dstBytes == 1)
                out =
                    MakeColourCode(p.dstFormat, (int)((out >> 16) & 255), (int)((out >> 8) & 255), (int)(out & 255), 0);
            StorePixelValue(DstPixel(w, p, i, row), p.dstBytes, out);
        }
    }
}

// Pixels copied as they are (same layout, or indices), with mirror and skip.
void RawLoop(int bytes, const Walk &w, const uint8_t *remap) {
    for (int row = 0; row < w.height; ++row) {
        const uint8_t *s = w.src + (size_t)(w.top + row) * w.srcPitch + (size_t)w.left * bytes;
        uint8_t *d = w.dst + (size_t)(w.dstY + row) * w.dstPitch + (size_t)w.dstX * bytes;
        // When there is no mirror, no skip and no remap, each row is a single memcpy.
        if (!w.mirror && !w.skip && remap == nullptr) {
            std::memcpy(d, s, (size_t)w.width * bytes);
            continue;
        }
        for (int i = 0; i < w.width; ++i) {
            uint32_t v = LoadPixelValue(s + (size_t)i * bytes, bytes);
            if (w.skip && v == w.skipValue) continue;
            // The remap is applied after the skip test, so skipping compares the source index and
            // not the remapped one.
            if (remap) v = remap[v & 0xFF];
            int x = w.mirror ? w.width - 1 - i : i;
            StorePixelValue(d + (size_t)x * bytes, bytes, v);
        }
    }
}

template <int B> inline uint32_t LoadPixel(const uint8_t *p) {
    if constexpr (B == 4) {
        uint32_t v;
        // memcpy reads the pixel without an alignment requirement and in host byte order. A width
        // of 3 goes through LoadPixelValue.
        std::memcpy(&v, p, 4);
        return v;
    } else if constexpr (B == 2) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    } else {
        return LoadPixelValue(p, B);
    }
}

template <int B> inline void StorePixel(uint8_t *p, uint32_t v) {
    if constexpr (B == 4) {
        std::memcpy(p, &v, 4);
    } else if constexpr (B == 2) {
        // Only the low 16 bits are stored.
        uint16_t h = (uint16_t)v;
        std::memcpy(p, &h, 2);
    } else {
        StorePixelValue(p, B, v);
    }
}

// One plain row. A function of its own: inlined into the rectangle walk, GCC gives up on the
// loop (or versions it on aliasing it cannot rule out) and leaves it scalar.
template <int SB, int DB, typename F>
[[gnu::noinline]] void TightRow(const uint8_t *__restrict s, uint8_t *__restrict d, size_t n, F pixel) {
    // The `__restrict` qualifiers promise the compiler that the source and destination rows do not
    // overlap.
    for (size_t i = 0; i < n; ++i) StorePixel<DB>(d + i * DB, pixel(LoadPixel<SB>(s + i * SB)));
}

// Runs `pixel` (source value -> destination value) over the rectangle: a tight loop for plain rows,
// the careful one for mirrored rows and skipped pixels.
template <int SB, int DB, typename F> void EachPixel(const Walk &w, F pixel) {
    // Locals: stores through byte pointers could otherwise alias the walk record.
    const int width = w.width, height = w.height;
    // A mirrored or skipping walk takes the per-pixel loop, and every other row goes to TightRow.
    const bool careful = w.mirror || w.skip, mirror = w.mirror, skip = w.skip;
    const uint32_t skipValue = w.skipValue;
    const uint8_t *srcRow = w.src + (size_t)w.top * w.srcPitch + (size_t)w.left * SB;
    uint8_t *dstRow = w.dst + (size_t)w.dstY * w.dstPitch + (size_t)w.dstX * DB;
    const size_t srcPitch = (size_t)w.srcPitch, dstPitch = (size_t)w.dstPitch;
    for (int row = 0; row < height; ++row, srcRow += srcPitch, dstRow += dstPitch) {
        const uint8_t *s = srcRow;
        uint8_t *d = dstRow;
        if (!careful) {
            TightRow<SB, DB>(s, d, (size_t)width, pixel);
            continue;
        }
        for (int i = 0; i < width; ++i) {
            uint32_t v = LoadPixel<SB>(s + (size_t)i * SB);
            if (skip && v == skipValue) continue;
            int x = mirror ? width - 1 - i : i;
            StorePixel<DB>(d + (size_t)x * DB, pixel(v));
        }
    }
}

// The common narrowing pairs with their shifts known to the compiler: 8-bit red, green and blue
// at 16, 8 and 0 into 5-6-5 or 5-5-5 with the top bit free.
template <int SB, bool G6> void Narrow888Loop(const Walk &w, uint32_t constant) {
    EachPixel<SB, 2>(w, [constant](uint32_t v) {
        // In 5-6-5 the top 5 bits of red go to bits 15..11, the top 6 of green to 10..5 and the
        // top 5 of blue to 4..0. Low bits are dropped without rounding, as in Narrow without
        // dithering. For example, 0xFF8040 gives 0xF800 | 0x0400 | 0x08 = 0xFC08.
        if constexpr (G6) return constant | (v >> 8 & 0xF800) | (v >> 5 & 0x07E0) | (v >> 3 & 0x001F);
        else return constant | (v >> 9 & 0x7C00) | (v >> 6 & 0x03E0) | (v >> 3 & 0x001F);
    });
}

// Table-driven loop: the colour part of each destination value is the OR of one table entry per
// source field (or one entry per palette index), which the general rule filled.
template <int SB, int DB>
void TableLoop(const Plan &p, const Walk &w, const uint32_t *tr, const uint32_t *tg, const uint32_t *tb,
               const uint32_t *alphaTable, uint32_t constant) {
    // `(v >> shift) & max` reads the same field value as Extract and is used as the table index.
    const Field rf = p.red.src, gf = p.green.src, bf = p.blue.src, af = p.srcAlpha;
    const uint32_t rm = FieldMaxOf(rf.width), gm = FieldMaxOf(gf.width), bm = FieldMaxOf(bf.width),
                   am = FieldMaxOf(af.width);
    const uint32_t fullAlpha = (FieldMaxOf(p.dstAlpha.width) << p.dstAlpha.shift) & p.dstAlpha.mask;
    if (w.alpha != nullptr) {
        // Alpha from the alpha image, pixel by pixel beside the source.
        for (int row = 0; row < w.height; ++row) {
            const uint8_t *s = w.src + (size_t)(w.top + row) * w.srcPitch + (size_t)w.left * SB;
            const uint8_t *a = w.alpha + (size_t)(w.top + row) * w.alphaPitch + (size_t)w.left * p.alphaBytes;
            uint8_t *d = w.dst + (size_t)(w.dstY + row) * w.dstPitch + (size_t)w.dstX * DB;
            for (int i = 0; i < w.width; ++i) {
                uint32_t v = LoadPixel<SB>(s + (size_t)i * SB);
                uint32_t out =
                    SB == 1 ? tr[v]
                            : tr[(v >> rf.shift) & rm] | tg[(v >> gf.shift) & gm] | tb[(v >> bf.shift) & bm] | constant;
                // The alpha image's field is 8 bits or narrower, which TryFastPath checks, so it
                // indexes the 256-entry table.
                out |= alphaTable[AlphaImageField(p, a + (size_t)i * p.alphaBytes)];
                // Skipping is off whenever an alpha image is in use (ConvertPixelBlock clears it
                // when alpha is written), so this loop only handles mirroring.
                int x = w.mirror ? w.width - 1 - i : i;
                StorePixel<DB>(d + (size_t)x * DB, out);
            }
        }
        return;
    }
    if (SB == 1) {
        // For an index source the table entry is the whole result, alpha included, since the
        // alpha-image case has already returned.
        EachPixel<SB, DB>(w, [tr](uint32_t v) { return tr[v & 0xFF]; });
        return;
    }
    auto colour = [=](uint32_t v) {
        return tr[(v >> rf.shift) & rm] | tg[(v >> gf.shift) & gm] | tb[(v >> bf.shift) & bm] | constant;
    };
    switch (p.alphaFrom) {
    case ALPHA_SOURCE:
        EachPixel<SB, DB>(w, [=](uint32_t v) { return colour(v) | alphaTable[(v >> af.shift) & am]; });
        break;
    case ALPHA_KEY: {
        const uint32_t rgbMask = p.srcRgbMask, key = p.keyFields;
        EachPixel<SB, DB>(w, [=](uint32_t v) { return colour(v) | ((v & rgbMask) == key ? 0 : fullAlpha); });
        break;
    }
    case ALPHA_RED:
        EachPixel<SB, DB>(w, [=](uint32_t v) { return colour(v) | alphaTable[(v >> rf.shift) & rm]; });
        break;
    // ALPHA_NONE and ALPHA_FULL land here. Full alpha is already part of `constant`.
    default: EachPixel<SB, DB>(w, colour); break;
    }
}

// Every channel kept or narrowed: each field is one shift and mask, no table.
template <int SB, int DB> void ShiftLoop(const Plan &p, const Walk &w, uint32_t constant) {
    // `down` moves the top `to.width` bits of the source field to bit 0, and `up` places them in
    // the destination. For example, green 8 bits at 8 into 6 bits at 5 gives down = 10, mask =
    // 0x3F and up = 5. A destination width of 0 gives mask 0, so that field adds nothing.
    auto place = [](const Field &from, const Field &to, int *down, uint32_t *mask, int *up) {
        *down = to.width == 0 ? 0 : from.shift + (from.width - to.width);
        *mask = to.width == 0 ? 0 : FieldMaxOf(to.width);
        *up = to.shift;
    };
    int rd, gd, bd, ad, ru, gu, bu, au;
    uint32_t rm, gm, bm, am;
    place(p.red.src, p.red.dst, &rd, &rm, &ru);
    place(p.green.src, p.green.dst, &gd, &gm, &gu);
    place(p.blue.src, p.blue.dst, &bd, &bm, &bu);
    // Alpha adds nothing unless it comes from the source. Full alpha is part of `constant`.
    ad = 0, am = 0, au = 0;
    if (p.alphaFrom == ALPHA_SOURCE) place(p.srcAlpha, p.dstAlpha, &ad, &am, &au);
    EachPixel<SB, DB>(w, [=](uint32_t v) {
        return constant | ((v >> rd) & rm) << ru | ((v >> gd) & gm) << gu | ((v >> bd) & bm) << bu |
               ((v >> ad) & am) << au;
    });
}

// RGB fields equal on both sides: only the constant bits and the alpha change.
template <int SB, int DB> void SameFieldsLoop(const Plan &p, const Walk &w, uint32_t constant) {
    // The fields are equal, so the destination masks select the same bits in the source. Source
    // alpha and free bits are dropped, and `constant` supplies the destination's own.
    const uint32_t keep = p.red.dst.mask | p.green.dst.mask | p.blue.dst.mask;
    EachPixel<SB, DB>(w, [=](uint32_t v) { return (v & keep) | constant; });
}

template <int SB>
bool DispatchTable(int db, const Plan &p, const Walk &w, const uint32_t *tr, const uint32_t *tg, const uint32_t *tb,
                   const uint32_t *ta, uint32_t constant) {
    // Only 2-, 3- and 4-byte destinations have a loop. False sends the blit back to the general
    // loop.
    switch (db) {
    case 2: TableLoop<SB, 2>(p, w, tr, tg, tb, ta, constant); return true;
    case 3: TableLoop<SB, 3>(p, w, tr, tg, tb, ta, constant); return true;
    case 4: TableLoop<SB, 4>(p, w, tr, tg, tb, ta, constant); return true;
    default: return false;
    }
}

template <int SB> bool DispatchShift(int db, const Plan &p, const Walk &w, uint32_t constant) {
    switch (db) {
    case 2: ShiftLoop<SB, 2>(p, w, constant); return true;
    case 3: ShiftLoop<SB, 3>(p, w, constant); return true;
    case 4: ShiftLoop<SB, 4>(p, w, constant); return true;
    default: return false;
    }
}

template <int SB> bool DispatchSame(int db, const Plan &p, const Walk &w, uint32_t constant) {
    switch (db) {
    case 2: SameFieldsLoop<SB, 2>(p, w, constant); return true;
    case 3: SameFieldsLoop<SB, 3>(p, w, constant); return true;
    case 4: SameFieldsLoop<SB, 4>(p, w, constant); return true;
    default: return false;
    }
}

// Eight 24-bit pixels from s into 32-bit words at d: the second load starts `upper` bytes in and
// `order` spreads both halves. Each word is the colour, the constant bits and, unless the colour
// is the key, the key's alpha bits.
__attribute__((target("avx2"))) inline void Rgb24To32Step(const uint8_t *s, uint8_t *d, int upper, __m256i order,
                                                          __m256i bits, bool keyed, __m256i keyWord, __m256i alpha) {
    // The low 128 bits come from `s` and the high 128 bits from `s + upper`. Each lane then holds
    // four 3-byte pixels in its first 12 bytes.
    const __m256i raw = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128((const __m128i *)s)),
                                                _mm_loadu_si128((const __m128i *)(s + upper)), 1);
    // The shuffle works within each 128-bit lane. Each -1 in `order` clears a byte, so the top
    // byte of every word is 0 before `bits` is OR'd in.
    const __m256i colour = _mm256_shuffle_epi8(raw, order);
    __m256i out = _mm256_or_si256(colour, bits);
    // Where the colour differs from the key, `andnot` keeps the alpha bits. Where it matches, it
    // yields 0, which leaves the pixel see-through.
    if (keyed) out = _mm256_or_si256(out, _mm256_andnot_si256(_mm256_cmpeq_epi32(colour, keyWord), alpha));
    _mm256_storeu_si256((__m256i *)d, out);
}

// 24-bit blue, green, red into 32-bit words of the same fields, eight pixels a step on AVX2 (two
// loads of sixteen bytes each take four pixels); the last eight of a row load their second half
// 4 bytes early, so that no load reaches past the row; the rest one by one.
__attribute__((target("avx2"))) size_t Rgb24To32Avx2(const uint8_t *s, uint8_t *d, size_t n, uint32_t constant,
                                                     bool keyed, uint32_t key, uint32_t keyAlpha) {
    const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1, 3, 4, 5,
                                            -1, 6, 7, 8, -1, 9, 10, 11, -1);
    // The upper lane reads bytes 4..15 because the last step's second load starts at 8 rather than
    // 12. Byte 4 of that load is pixel 4's first byte, at offset 12.
    const __m256i spreadLast = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 4, 5, 6, -1, 7, 8,
                                                9, -1, 10, 11, 12, -1, 13, 14, 15, -1);
    const __m256i bits = _mm256_set1_epi32((int)constant), keyWord = _mm256_set1_epi32((int)key);
    const __m256i alpha = _mm256_set1_epi32((int)keyAlpha);
    size_t i = 0;
    // A step reads up to byte `i * 3 + 28` of the row, so `(i + 8) * 3 + 4 <= n * 3` keeps it
    // inside. For n = 12, one step runs and four pixels are left to the scalar loop. For n = 8, no
    // step runs here and the last step below covers all eight pixels.
    for (; i + 8 <= n && (i + 8) * 3 + 4 <= n * 3; i += 8)
        Rgb24To32Step(s + i * 3, d + i * 4, 12, spread, bits, keyed, keyWord, alpha);
    if (i + 8 <= n) {
        Rgb24To32Step(s + i * 3, d + i * 4, 8, spreadLast, bits, keyed, keyWord, alpha);
        i += 8;
    }
    // Returns the count of pixels already written. The caller converts the rest one by one.
    return i;
}

void Rgb24To32Loop(const Walk &w, uint32_t constant, bool keyed, uint32_t key, uint32_t keyAlpha) {
    // The CPU check runs once, on the first call.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    const uint8_t *srcRow = w.src + (size_t)w.top * w.srcPitch + (size_t)w.left * 3;
    uint8_t *dstRow = w.dst + (size_t)w.dstY * w.dstPitch + (size_t)w.dstX * 4;
    for (int row = 0; row < w.height; ++row, srcRow += w.srcPitch, dstRow += w.dstPitch) {
        const size_t n = (size_t)w.width;
        size_t i = avx2 ? Rgb24To32Avx2(srcRow, dstRow, n, constant, keyed, key, keyAlpha) : 0;
        for (; i < n; ++i) {
            const uint32_t colour = LoadPixel<3>(srcRow + i * 3);
            // The scalar tail applies the same rule as the AVX2 step: colour, constant bits, and
            // the key's alpha unless the colour equals the key.
            StorePixel<4>(dstRow + i * 4, colour | constant | (keyed && colour != key ? keyAlpha : 0));
        }
    }
}

bool SameField(const Field &a, const Field &b) { return a.mask == b.mask && a.shift == b.shift && a.width == b.width; }

// Table loops need one entry per source field value, so a field of up to 12 bits fits in a
// 4096-entry table.
constexpr int kTableFieldLimit = 12;

// Fills the tables from the general rule and runs the fitting loop; false when it does not apply.
bool TryFastPath(const Plan &p, const Walk &w) {
    // Index destinations and dithering go to the general loop: a palette lookup or a
    // position-dependent result cannot be held in a per-field table.
    if (p.dstBytes < 2 || p.dither != DITHER_NONE) return false;
    // Wider alpha-image fields would overrun the 256-entry alpha table.
    if (p.alphaFrom == ALPHA_IMAGE && p.alphaBytes != 1 && p.alphaRed.width > 8) return false;
    uint32_t sums[3] = {0, 0, 0};  // unused without dithering
    // Alpha-image table: alpha field (8 bits at most) to destination alpha bits.
    static thread_local uint32_t alphaImageTable[256];
    if (p.alphaFrom == ALPHA_IMAGE) {
        int from = p.alphaBytes == 1 ? 8 : p.alphaRed.width;
        for (uint32_t i = 0; i < (1u << from); ++i)
            alphaImageTable[i] = (FitColourField(i, from, p.dstAlpha.width) << p.dstAlpha.shift) & p.dstAlpha.mask;
    }
    // Bits every destination value carries: the free bits, and the alpha when it is always full.
    const uint32_t fullAlpha = (FieldMaxOf(p.dstAlpha.width) << p.dstAlpha.shift) & p.dstAlpha.mask;
    // For example, with ALPHA_FULL into a 32-bit target with 8 alpha bits at 24, `constant` holds
    // 0xFF000000 plus any free bits.
    uint32_t constant = p.dstFree | (p.alphaFrom == ALPHA_FULL ? fullAlpha : 0);

    if (p.srcBytes == 1) {
        static thread_local uint32_t table[256];
        Plan t = p;
        // Alpha from the image varies per pixel, so the per-index entries leave it out. TableLoop
        // ORs in the alpha image's table.
        if (t.alphaFrom == ALPHA_IMAGE) t.alphaFrom = ALPHA_NONE;
        // Without dithering the position and the sums do not matter, so each entry is exactly what
        // the general loop would give for that index.
        for (uint32_t i = 0; i < 256; ++i) table[i] = ConvertOne(t, i, nullptr, 0, 0, sums);
        return DispatchTable<1>(p.dstBytes, p, w, table, table, table, alphaImageTable, 0);
    }

    const bool sameRgb = SameField(p.red.src, p.red.dst) && SameField(p.green.src, p.green.dst) &&
                         SameField(p.blue.src, p.blue.dst) && !p.colourOff;
    // The common 24- to 32-bit road (images into textures), the key's pixels see-through or not.
    if (sameRgb && p.srcBytes == 3 && p.dstBytes == 4 && !w.mirror && !w.skip && p.red.src.mask == 0xFF0000 &&
        p.green.src.mask == 0xFF00 && p.blue.src.mask == 0xFF &&
        (p.alphaFrom == ALPHA_NONE || p.alphaFrom == ALPHA_FULL || p.alphaFrom == ALPHA_KEY)) {
        const bool keyed = p.alphaFrom == ALPHA_KEY;
        // When keyed, full alpha is taken out of the constant bits and added back only for pixels
        // that are not the key.
        Rgb24To32Loop(w, constant & ~(keyed ? fullAlpha : 0u), keyed, p.keyFields, fullAlpha);
        return true;
    }
    // This route only handles alpha that is absent or always full. Alpha from the source, the red
    // channel or the image needs a shift or a table.
    bool sameFields = sameRgb && (p.alphaFrom == ALPHA_NONE || p.alphaFrom == ALPHA_FULL);
    if (sameFields) {
        switch (p.srcBytes) {
        case 2: return DispatchSame<2>(p.dstBytes, p, w, constant);
        case 3: return DispatchSame<3>(p.dstBytes, p, w, constant);
        case 4: return DispatchSame<4>(p.dstBytes, p, w, constant);
        default: return false;
        }
    }

    // A field kept or narrowed needs a single shift. A width under 32 keeps FieldMaxOf and the
    // shifts defined.
    auto narrowed = [](const Field &from, const Field &to) { return to.width <= from.width && from.width < 32; };
    bool shifts = narrowed(p.red.src, p.red.dst) && narrowed(p.green.src, p.green.dst) &&
                  narrowed(p.blue.src, p.blue.dst) && !p.colourOff &&
                  (p.alphaFrom == ALPHA_NONE || p.alphaFrom == ALPHA_FULL ||
                   (p.alphaFrom == ALPHA_SOURCE && narrowed(p.srcAlpha, p.dstAlpha)));
    if (shifts && (p.srcBytes == 3 || p.srcBytes == 4) && p.dstBytes == 2 && p.alphaFrom != ALPHA_SOURCE &&
        p.red.src.mask == 0xFF0000 && p.green.src.mask == 0xFF00 && p.blue.src.mask == 0xFF &&
        p.blue.dst.mask == 0x001F &&
        ((p.red.dst.mask == 0xF800 && p.green.dst.mask == 0x07E0) ||
         (p.red.dst.mask == 0x7C00 && p.green.dst.mask == 0x03E0))) {
        // Green's destination mask tells 5-6-5 apart from 5-5-5.
        bool g6 = p.green.dst.mask == 0x07E0;
        if (p.srcBytes == 3) g6 ? Narrow888Loop<3, true>(w, constant) : Narrow888Loop<3, false>(w, constant);
        else g6 ? Narrow888Loop<4, true>(w, constant) : Narrow888Loop<4, false>(w, constant);
        return true;
    }
    if (shifts) {
        switch (p.srcBytes) {
        case 2: return DispatchShift<2>(p.dstBytes, p, w, constant);
        case 3: return DispatchShift<3>(p.dstBytes, p, w, constant);
        case 4: return DispatchShift<4>(p.dstBytes, p, w, constant);
        default: return false;
        }
    }

    // Fields wider than the tables go to the general loop.
    if (p.red.src.width > kTableFieldLimit || p.green.src.width > kTableFieldLimit ||
        p.blue.src.width > kTableFieldLimit || p.srcAlpha.width > kTableFieldLimit)
        return false;
    static thread_local uint32_t tr[1 << kTableFieldLimit], tg[1 << kTableFieldLimit], tb[1 << kTableFieldLimit],
        ta[1 << kTableFieldLimit];
    auto fill = [&](uint32_t *table, const Channel &c) {
        // Every value of the source field gets its entry, from 0 to the field's maximum.
        for (uint32_t i = 0; i <= FieldMaxOf(c.src.width); ++i)
            table[i] = p.colourOff ? 0 : (FitColourField(i, c.src.width, c.dst.width) << c.dst.shift) & c.dst.mask;
    };
    fill(tr, p.red);
    fill(tg, p.green);
    fill(tb, p.blue);
    const uint32_t *alphaTable = ta;
    // Alpha from the red channel is indexed by the red field in TableLoop, so its table is built
    // from `p.red.src`.
    if (p.alphaFrom == ALPHA_SOURCE || p.alphaFrom == ALPHA_RED) {
        const Field &from = p.alphaFrom == ALPHA_SOURCE ? p.srcAlpha : p.red.src;
        for (uint32_t i = 0; i <= FieldMaxOf(from.width); ++i)
            ta[i] = (FitColourField(i, from.width, p.dstAlpha.width) << p.dstAlpha.shift) & p.dstAlpha.mask;
    } else if (p.alphaFrom == ALPHA_IMAGE) {
        alphaTable = alphaImageTable;
    }
    switch (p.srcBytes) {
    case 2: return DispatchTable<2>(p.dstBytes, p, w, tr, tg, tb, alphaTable, constant);
    case 3: return DispatchTable<3>(p.dstBytes, p, w, tr, tg, tb, alphaTable, constant);
    case 4: return DispatchTable<4>(p.dstBytes, p, w, tr, tg, tb, alphaTable, constant);
    default: return false;
    }
}

// The walk over the source rectangle onto the target.
Walk WalkOf(const PIXELTARGET *dst, const PIXELSOURCE *src, const COLOURFORMAT *alphaFormat) {
    const RECT *srcRect = src->rect;
    Walk w{};
    w.dst = (uint8_t *)dst->pixels;
    w.dstPitch = dst->pitch;
    w.src = (const uint8_t *)src->pixels;
    w.srcPitch = src->pitch;
    // The alpha image is walked only when its format was kept. `skip` is set by the caller.
    w.alpha = alphaFormat ? (const uint8_t *)src->alpha : nullptr;
    w.alphaPitch = src->alphaPitch;
    w.dstX = dst->x;
    w.dstY = dst->y;
    w.left = srcRect->left;
    w.top = srcRect->top;
    w.width = srcRect->right - srcRect->left;
    w.height = srcRect->bottom - srcRect->top;
    // Only a value of exactly 1 turns mirroring on.
    w.mirror = src->mirror == 1;
    w.skipValue = src->transparentColour;
    return w;
}

// Index to index: through a remap of the palettes when the target asks for one and they differ.
void CopyIndices(const PIXELTARGET *dst, const COLOURFORMAT *srcFormat, const Walk &w) {
    const COLOURFORMAT *dstFormat = dst->format;
    // The whole palette arrays are compared. A remap is built only when it is asked for and the
    // palettes differ, and otherwise indices are copied as they are.
    if (dst->paletteRemap == 1 &&
        std::memcmp(srcFormat->palette, dstFormat->palette, sizeof(srcFormat->palette)) != 0) {
        uint8_t remap[256];
        for (int i = 0; i < 256; ++i) {
            const PALETTEENTRY_BGRA &e = srcFormat->palette[i];
            // Each source entry's colour becomes a destination index through MakeColourCode.
            remap[i] = (uint8_t)MakeColourCode(dstFormat, e.red, e.green, e.blue, 0);
        }
        RawLoop(1, w, remap);
    } else {
        RawLoop(1, w, nullptr);
    }
}

// Each channel's source and target field, the alpha fields, dithering and the free bits.
Plan PlanFields(const COLOURFORMAT *srcFormat, const COLOURFORMAT *dstFormat, const COLOURFORMAT *alphaFormat,
                int ditherMode, int colourOff) {
    const int sb = srcFormat->bytesPerPixel, db = dstFormat->bytesPerPixel;
    Plan p{};
    p.srcBytes = sb;
    p.dstBytes = db;
    p.srcFormat = srcFormat;
    p.dstFormat = dstFormat;
    p.srcPalette = sb == 1;
    p.red = {FieldOfFormat(srcFormat->redMask, srcFormat->redShift, srcFormat->redWidth),
             FieldOfFormat(dstFormat->redMask, dstFormat->redShift, dstFormat->redWidth)};
    p.green = {FieldOfFormat(srcFormat->greenMask, srcFormat->greenShift, srcFormat->greenWidth),
               FieldOfFormat(dstFormat->greenMask, dstFormat->greenShift, dstFormat->greenWidth)};
    p.blue = {FieldOfFormat(srcFormat->blueMask, srcFormat->blueShift, srcFormat->blueWidth),
              FieldOfFormat(dstFormat->blueMask, dstFormat->blueShift, dstFormat->blueWidth)};
    p.srcAlpha = FieldOfFormat(srcFormat->alphaMask, srcFormat->alphaShift, srcFormat->alphaWidth);
    p.dstAlpha = FieldOfFormat(dstFormat->alphaMask, dstFormat->alphaShift, dstFormat->alphaWidth);
    p.alphaFormat = alphaFormat;
    p.alphaBytes = alphaFormat ? alphaFormat->bytesPerPixel : 0;
    if (alphaFormat) p.alphaRed = FieldOfFormat(alphaFormat->redMask, alphaFormat->redShift, alphaFormat->redWidth);
    // An index destination has no free bits.
    p.dstFree = db == 1 ? 0 : dstFormat->freeMask;
    // Any other mode value counts as no dithering.
    p.dither = ditherMode == DITHER_ORDERED || ditherMode == DITHER_CARRY ? ditherMode : DITHER_NONE;
    p.colourOff = colourOff == 1;
    return p;
}

// Where the target's alpha comes from, in this order: an index target and a target without
// alpha take none; then the red channel, the alpha image, the source's alpha, the key; else full.
void ChooseAlpha(Plan &p, bool dstAlpha, bool redAlpha, bool srcAlpha, bool key) {
    if (p.dstBytes == 1) {
        // Nearest palette entry of the colour widened to 8 bits per channel.
        p.dstFree = 0;
        // The destination fields become 8-bit red, green and blue at 16, 8 and 0. GeneralLoop
        // reads that packed colour and hands it to MakeColourCode.
        p.red.dst = {0xFF0000, 16, 8};
        p.green.dst = {0xFF00, 8, 8};
        p.blue.dst = {0xFF, 0, 8};
        p.dither = DITHER_NONE;
        p.colourOff = false;
        p.alphaFrom = ALPHA_NONE;
    } else if (!dstAlpha) {
        p.alphaFrom = ALPHA_NONE;
    } else if (redAlpha) {
        p.alphaFrom = ALPHA_RED;
    } else if (p.alphaFormat) {
        p.alphaFrom = ALPHA_IMAGE;
    } else if (srcAlpha) {
        p.alphaFrom = ALPHA_SOURCE;
    } else if (key) {
        p.alphaFrom = ALPHA_KEY;
    } else {
        p.alphaFrom = ALPHA_FULL;
    }
}

// The key colour in the source's fields (as is for an index source), and the bits it is compared on.
void PlaceKey(Plan &p, uint32_t transparentColour) {
    int kr = (int)((transparentColour >> 16) & 255), kg = (int)((transparentColour >> 8) & 255),
        kb = (int)(transparentColour & 255);
    if (p.srcPalette) {
        // An index source keeps the key as 8-bit red, green and blue, which ConvertOne compares
        // with the palette colour.
        p.keyFields = (uint32_t)kr << 16 | (uint32_t)kg << 8 | (uint32_t)kb;
    } else {
        auto place = [](int v, const Field &f) {
            // Each 8-bit key component is fitted to its source field's width and placed at that
            // field.
            return f.width == 0 ? 0u : ((FitColourField((uint32_t)v, 8, f.width) << f.shift) & f.mask);
        };
        p.keyFields = place(kr, p.red.src) | place(kg, p.green.src) | place(kb, p.blue.src);
    }
    p.srcRgbMask = p.srcFormat->redMask | p.srcFormat->greenMask | p.srcFormat->blueMask;
}

}  // namespace

int ConvertPixelBlock(const PIXELTARGET *dst, const PIXELSOURCE *src) {
    // Returns -1 for arguments it rejects and 0 once the block has been written.
    if (dst == nullptr || src == nullptr) return -1;
    const RECT *srcRect = src->rect;
    // An empty or inverted rectangle is rejected.
    if (srcRect == nullptr || srcRect->right <= srcRect->left || srcRect->bottom <= srcRect->top) return -1;
    const COLOURFORMAT *dstFormat = dst->format, *srcFormat = src->format, *alphaFormat = src->alphaFormat;
    if (dst->pixels == nullptr || src->pixels == nullptr || dstFormat == nullptr || srcFormat == nullptr) return -1;
    int sb = srcFormat->bytesPerPixel, db = dstFormat->bytesPerPixel;
    // Pixels of 1 to 4 bytes only. That keeps every width within the loads, stores and loop
    // templates.
    if (sb < 1 || sb > 4 || db < 1 || db > 4) return -1;
    // An alpha image without pixels or with an unsupported width is dropped, and the blit goes on
    // without it.
    if (alphaFormat != nullptr &&
        (src->alpha == nullptr || alphaFormat->bytesPerPixel < 1 || alphaFormat->bytesPerPixel > 4))
        alphaFormat = nullptr;
    const int ditherMode = dst->ditherMode, colourOff = dst->colourOff, redAsAlpha = src->redAsAlpha;

    Walk w = WalkOf(dst, src, alphaFormat);
    bool dstAlpha = dstFormat->alphaWidth != 0;
    bool srcAlpha = srcFormat->alphaWidth != 0;
    // True when the destination's alpha will come from the alpha image or from the source.
    bool alphaWritten = dstAlpha && (alphaFormat != nullptr || srcAlpha);
    bool redAlpha = redAsAlpha == 1 && dstAlpha;
    // The key only gives alpha when nothing else writes it, the destination has alpha, and red is
    // not taken as alpha.
    bool key = src->transparentFlag == 1 && !alphaWritten && dstAlpha && redAsAlpha != 1;
    // Skipping is off when alpha is written or the walk is mirrored.
    w.skip = src->skipFlag == 1 && !alphaWritten && !w.mirror;

    if (sb == 1 && db == 1) {
        CopyIndices(dst, srcFormat, w);
        return 0;
    }
    // Same layout of red, green and blue: rows move byte for byte.
    if (sb > 1 && srcFormat->bitsPerPixel == dstFormat->bitsPerPixel && srcFormat->redMask == dstFormat->redMask &&
        srcFormat->greenMask == dstFormat->greenMask && srcFormat->blueMask == dstFormat->blueMask &&
        alphaFormat == nullptr && !key && ditherMode == DITHER_NONE && colourOff != 1 && redAsAlpha != 1) {
        RawLoop(sb, w, nullptr);
        return 0;
    }

    Plan p = PlanFields(srcFormat, dstFormat, alphaFormat, ditherMode, colourOff);
    ChooseAlpha(p, dstAlpha, redAlpha, srcAlpha, key);
    // Dropping the alpha pointer here keeps TableLoop out of its alpha-image branch unless alpha
    // really comes from the image.
    if (p.alphaFrom != ALPHA_IMAGE) w.alpha = nullptr;
    if (p.alphaFrom == ALPHA_KEY) PlaceKey(p, src->transparentColour);

    // The fast paths give the same results as the general rule. Anything they do not cover falls
    // back to it.
    if (!TryFastPath(p, w)) GeneralLoop(p, w);
    return 0;
}
