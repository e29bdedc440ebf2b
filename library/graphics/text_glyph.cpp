// The memory path's glyph writer: the cache encodings of each font type become pixels.
#include "library/graphics/text_glyph.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace {

constexpr int kEdgeBit = 1;
constexpr int kAntialiasBit = 2;

int Channel(uint32_t rgb, int shift) { return (int)(rgb >> shift & 0xFF); }

uint32_t StoredValue(const GLYPHBITS &g, int x, int y) {
    const uint8_t *row = g.rows + (size_t)y * g.pitch;
    if (g.bits == 1) return row[x >> 3] >> (7 - (x & 7)) & 1;
    return row[x];
}

}  // namespace

GLYPHPIXEL GlyphPixelColour(int fontType, uint32_t stored, uint32_t textRGB, uint32_t edgeRGB) {
    if (stored == 0) return {0, 0};
    if (!(fontType & kAntialiasBit)) {
        // One bit, or 1 body and 2 edge.
        if (fontType & kEdgeBit) return {stored == 2 ? edgeRGB : textRGB, 255};
        return {textRGB, 255};
    }
    if (!(fontType & kEdgeBit)) return {textRGB, (int)(stored & 15) * 16};
    int body = (int)(stored & 15), edge = (int)(stored >> 4 & 15);
    if (body == 15) return {textRGB, 255};
    if (body == 0) return {edgeRGB, edge * 16};
    int alpha = body * 16 + edge * (15 - body);
    // From the edge colour toward the text colour by the body's share of the alpha.
    uint32_t rgb = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        int e = Channel(edgeRGB, shift), t = Channel(textRGB, shift);
        int c = e + (t - e) * body * 16 / alpha;
        rgb |= (uint32_t)c << shift;
    }
    return {rgb, alpha};
}

namespace {

// The pixel values of a glyph's stored values (0..255) for one font type, destination format and
// pair of colours, each made with the general encoder the first time a glyph meets it: glyphs then
// cost a look-up a pixel, and text in one colour makes each value once. Drawing runs on one
// thread, so one table serves every string while its key holds.
struct GLYPHCODES {
    uint8_t format[offsetof(COLOURFORMAT, palette)];  // the fields the encoder reads
    int32_t fontType;
    uint32_t textRGB, edgeRGB;
    uint8_t state[256];  // 0 not made yet, 1 nothing written, 2 codes[value] written
    uint32_t codes[256];
};

GLYPHCODES g_codes;
int64_t g_codesMade;

enum : uint8_t { kUnmade = 0, kEmpty = 1, kWritten = 2 };

void KeyGlyphCodes(const COLOURFORMAT *f, int fontType, uint32_t textRGB, uint32_t edgeRGB) {
    GLYPHCODES &c = g_codes;
    if (std::memcmp(c.format, f, sizeof c.format) == 0 && c.fontType == fontType && c.textRGB == textRGB &&
        c.edgeRGB == edgeRGB)
        return;
    std::memcpy(c.format, f, sizeof c.format);
    c.fontType = fontType;
    c.textRGB = textRGB;
    c.edgeRGB = edgeRGB;
    std::memset(c.state, kUnmade, sizeof c.state);
}

// The table's entry for a stored value, made as the writer would make it pixel by pixel.
uint8_t MakeGlyphCode(const COLOURFORMAT *f, uint32_t stored) {
    GLYPHCODES &c = g_codes;
    GLYPHPIXEL px = GlyphPixelColour(c.fontType, stored, c.textRGB, c.edgeRGB);
    if (px.alpha <= 0) return c.state[stored] = kEmpty;
    uint32_t rgb = px.rgb;
    int alpha = px.alpha;
    if (!(c.fontType & kAntialiasBit)) {
        // One-level fonts write the text or the edge colour whole.
        rgb = px.rgb == c.textRGB ? c.textRGB : c.edgeRGB;
        alpha = 255;
    }
    c.codes[stored] = MakeColourCode(f, Channel(rgb, 16), Channel(rgb, 8), Channel(rgb, 0), alpha);
    ++g_codesMade;
    return c.state[stored] = kWritten;
}

// The glyph's clipped pixels through the table: `Bits` 1 or 8 per stored value, `Bytes` 2 or 4
// per image pixel (0: any).
template <int Bits, int Bytes>
void WriteCodedGlyph(MEMIMG *image, const COLOURFORMAT *f, int bpp, int left, int top, int vertical,
                     const GLYPHBITS &glyph, int gx0, int gx1, int gy0, int gy1) {
    const GLYPHCODES &c = g_codes;
    const ptrdiff_t pitch = image->base->pitch;
    for (int gy = gy0; gy < gy1; ++gy) {
        const uint8_t *row = glyph.rows + (size_t)gy * glyph.pitch;
        // Horizontal: along the image row; vertical: down the image column of this glyph row.
        const int x = vertical ? left + glyph.height - 1 - gy : left + gx0, y = vertical ? top + gx0 : top + gy;
        uint8_t *p = image->pixels + (ptrdiff_t)y * pitch + (ptrdiff_t)x * bpp;
        const ptrdiff_t step = vertical ? pitch : bpp;
        for (int gx = gx0; gx < gx1; ++gx, p += step) {
            const uint32_t stored = Bits == 1 ? row[gx >> 3] >> (7 - (gx & 7)) & 1 : row[gx];
            uint8_t state = c.state[stored];
            if (state == kUnmade) state = MakeGlyphCode(f, stored);
            if (state == kEmpty) continue;
            const uint32_t value = c.codes[stored];
            if constexpr (Bytes == 4) {
                std::memcpy(p, &value, 4);
            } else if constexpr (Bytes == 2) {
                const uint16_t v16 = (uint16_t)value;
                std::memcpy(p, &v16, 2);
            } else {
                StorePixelValue(p, bpp, value);
            }
        }
    }
}

// Antialiased pixels over an image without alpha: blended with what is there, pixel by pixel.
void BlendGlyphOver(MEMIMG *image, const COLOURFORMAT *f, int bpp, int left, int top, int vertical,
                    const GLYPHBITS &glyph, int fontType, uint32_t textRGB, uint32_t edgeRGB, int gx0, int gx1, int gy0,
                    int gy1) {
    for (int gy = gy0; gy < gy1; ++gy) {
        for (int gx = gx0; gx < gx1; ++gx) {
            GLYPHPIXEL px = GlyphPixelColour(fontType, StoredValue(glyph, gx, gy), textRGB, edgeRGB);
            if (px.alpha <= 0) continue;
            int x = vertical ? left + glyph.height - 1 - gy : left + gx;
            int y = vertical ? top + gx : top + gy;
            uint8_t *p = image->pixels + (size_t)y * image->base->pitch + (size_t)x * bpp;
            int r, g, b;
            SplitColourCode(f, LoadPixelValue(p, bpp), &r, &g, &b, nullptr);
            int a = px.alpha;
            StorePixelValue(p, bpp,
                            MakeColourCode(f, (Channel(px.rgb, 16) * a + r * (255 - a)) / 255,
                                           (Channel(px.rgb, 8) * a + g * (255 - a)) / 255,
                                           (Channel(px.rgb, 0) * a + b * (255 - a)) / 255, 255));
        }
    }
}

}  // namespace

int64_t GlyphColourCodesMade() { return g_codesMade; }

void WriteGlyphToMemImg(MEMIMG *image, const RECT &area, int left, int top, int vertical, const GLYPHBITS &glyph,
                        int fontType, uint32_t textRGB, uint32_t edgeRGB) {
    if (!IsMemImgValid(image) || glyph.rows == nullptr || glyph.width <= 0 || glyph.height <= 0) return;
    MEMIMGBASE *base = image->base;
    if (base->paletteFlag || base->pixelType > MEMIMG_TYPE_RGB32) return;
    const COLOURFORMAT *f = base->colourFormat;
    int bpp = f->bytesPerPixel;
    int clipL = area.left > 0 ? area.left : 0, clipT = area.top > 0 ? area.top : 0;
    int clipR = area.right < image->width ? area.right : image->width;
    int clipB = area.bottom < image->height ? area.bottom : image->height;
    // The glyph's rows (gy) and columns (gx) that land inside the clip rectangle; a vertical
    // glyph's row gy is image column left + height - 1 - gy, its column gx image row top + gx.
    int gx0, gx1, gy0, gy1;
    if (vertical) {
        gx0 = std::max(0, clipT - top), gx1 = std::min(glyph.width, clipB - top);
        gy0 = std::max(0, left + glyph.height - clipR), gy1 = std::min(glyph.height, left + glyph.height - clipL);
    } else {
        gx0 = std::max(0, clipL - left), gx1 = std::min(glyph.width, clipR - left);
        gy0 = std::max(0, clipT - top), gy1 = std::min(glyph.height, clipB - top);
    }
    if (gx0 >= gx1 || gy0 >= gy1) return;
    if ((fontType & kAntialiasBit) && f->alphaWidth == 0) {
        BlendGlyphOver(image, f, bpp, left, top, vertical, glyph, fontType, textRGB, edgeRGB, gx0, gx1, gy0, gy1);
        return;
    }
    KeyGlyphCodes(f, fontType, textRGB, edgeRGB);
    auto write = [&](auto bits) {
        constexpr int B = decltype(bits)::value;
        if (bpp == 4) WriteCodedGlyph<B, 4>(image, f, bpp, left, top, vertical, glyph, gx0, gx1, gy0, gy1);
        else if (bpp == 2) WriteCodedGlyph<B, 2>(image, f, bpp, left, top, vertical, glyph, gx0, gx1, gy0, gy1);
        else WriteCodedGlyph<B, 0>(image, f, bpp, left, top, vertical, glyph, gx0, gx1, gy0, gy1);
    };
    if (glyph.bits == 1) write(std::integral_constant<int, 1>{});
    else write(std::integral_constant<int, 8>{});
}
