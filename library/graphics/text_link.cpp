// The text link filled with its owners' entries: font records and cached glyphs in the text
// code's form, cache-graph draws through the public graph draws with transparency, and the
// software screen's images with the copy kernel.
#include "library/graphics/text_link.h"

#include "library/graphics/device.h"
#include "library/graphics/draw2d.h"
#include "library/graphics/font.h"
#include "library/graphics/graph.h"
#include "library/graphics/graphics_state.h"
#include "library/softrender/blit_memimg.h"

namespace {

// Copies the font record's fields into the text code's own struct, in the struct's field order. It
// gives -1 when the handle names no font record.
int FontInfo(int handle, TEXTFONTINFO *out) {
    const FONTREC *f = LookupFontRec(handle);
    if (f == nullptr) return -1;
    *out = TEXTFONTINFO{f->size,         f->fontType,   f->edgeSize,       f->cellHeight, f->charGap,    f->charSet,
                        f->textureCache, f->cacheGraph, f->edgeCacheGraph, f->cacheWidth, f->cacheHeight};
    return 0;
}

// Forwards the handle and the text with the argument order the font system takes, passing null for
// its two trailing parameters.
int CacheGlyphs(int handle, const char *text, int byteCount) {
    return CacheTextGlyphs(byteCount, text, handle, nullptr, nullptr);
}

int Glyph(int handle, const unsigned char *character, int length, TEXTGLYPH *out) {
    FONTREC *f = LookupFontRec(handle);
    if (f == nullptr) return -1;
    // The lookup key is three bytes: the lead byte, the second byte only for a two-byte character
    // (else 0), and a trailing zero.
    const unsigned char record[3] = {character[0], length == 2 ? character[1] : (unsigned char)0, 0};
    const FONTGLYPH *g = FetchFontGlyph(f, handle, record);
    if (g == nullptr) return -1;
    // The glyph's cache rectangle comes from its cell number through the font's cell layout, for
    // both cache kinds.
    int cellX = FontCellX(f, g->cell), cellY = FontCellY(f, g->cell);
    *out = TEXTGLYPH{g->xOffset, g->yOffset, g->advance, g->width, g->height, cellX, cellY, GLYPHBITS{}};
    // The bits stay empty for texture-cached fonts or when no memory cache exists. Otherwise rows
    // points at the cell: for example cellY 20, pitch 64, cellX 16 gives 1280 + 2 in a 1-bit
    // cache, or 1280 + 16 in an 8-bit cache.
    if (!f->textureCache && f->memCache != nullptr)
        out->bits = GLYPHBITS{f->memCache + (size_t)cellY * f->memCachePitch + (size_t)cellX * f->memCacheBits / 8,
                              f->memCachePitch, f->memCacheBits, g->width, g->height};
    return 0;
}

int PrepareTextureCache(int handle) { return SetupFontCacheTexture(handle); }

int DefaultFont() {
    // Syncs with the default settings before fetching, so the handle returned reflects the current
    // defaults.
    SyncDefaultFont();
    return FetchDefaultFont();
}

int CreateFont(const char *face, int size, int thickness, int fontType, int charSet, int edgeSize, int italic) {
    return CreateFontToHandle(face, size, thickness, fontType, charSet, edgeSize, italic);
}

int LeadByte(const unsigned char *p, int charSet) { return IsLeadByte((const char *)p, charSet); }

int DrawCachePart(int x, int y, int srcX, int srcY, int width, int height, int graph) {
    return DrawGraphPart(x, y, srcX, srcY, width, height, graph, 1, 0);
}

// The text code places corners on pixel centres (whole positions minus 0.5); the graph draw
// takes whole pixel positions and moves them to the centres itself.
int DrawCacheCorners(const float x[4], const float y[4], int graph) {
    // For example, a text corner at 9.5 reaches the graph draw as 10.
    return DrawGraphCorners(x[0] + 0.5f, y[0] + 0.5f, x[1] + 0.5f, y[1] + 0.5f, x[2] + 0.5f, y[2] + 0.5f, x[3] + 0.5f,
                            y[3] + 0.5f, graph, 1);
}

MEMIMG *ScreenImage() { return g_graphics.softScreen.drawTarget; }

// Any nonzero alpha selects the work image with alpha.
MEMIMG *WorkImage(int alpha) { return alpha ? &g_graphics.softScreen.workAlpha : &g_graphics.softScreen.work; }

MEMIMG *BlendImage() { return g_graphics.graphs.softBlendImage; }

}  // namespace

// Every member of TEXTLINK is given here, some directly as library functions whose signatures
// already match and the rest through the adapters above.
TEXTLINK g_textLink = {
    .fontInfo = FontInfo,
    .cacheGlyphs = CacheGlyphs,
    .glyph = Glyph,
    .prepareTextureCache = PrepareTextureCache,
    .defaultFont = DefaultFont,
    .createFont = CreateFont,
    .attachDeleteFlag = AttachFontDeleteFlag,
    .freeFont = FreeFontHandle,
    .isLeadByte = LeadByte,
    .drawGraphPart = DrawCachePart,
    .drawGraphCorners = DrawCacheCorners,
    .setBlendGraph = SetBlendGraph,
    .screenImage = ScreenImage,
    .workImage = WorkImage,
    .blendImage = BlendImage,
    .blitMemImg = BlitMemImg,
};
