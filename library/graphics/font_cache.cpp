// The glyph cache: characters are rendered once with GetGlyphOutlineA into cells that are
// recycled in turn, a code map finds a character's entry in one step.
#include "library/graphics/font.h"

#include "library/base/library.h"
#include "library/base/log.h"
#include "library/base/memory.h"
#include "library/base/strings.h"
#include "platform/gdi32/gdi32.h"

#include <cstring>

namespace {

// Stack room for 256 records; CacheTextGlyphs makes at most one record per byte, so a byteCount
// above this takes a heap list.
constexpr int kFixedChars = 256;

// Whether offset (dx, dy) lies in the edge pen of the given size: size 1 is a five-point plus,
// size 2 a 5x5 square without its corners, sizes 3 and 4 rounder shapes, and any larger size a
// full square of side 2 x size + 1.
bool InEdgeMask(int size, int dx, int dy) {
    int ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
    switch (size) {
    case 1: return ax + ay <= 1;
    case 2: return ax <= 2 && ay <= 2 && !(ax == 2 && ay == 2);
    case 3: return (ax <= 2 && ay <= 2) || (ax == 0 && ay == 3) || (ay == 0 && ax == 3);
    case 4: return ax <= 4 && ay <= 4 && !(ax + ay >= 7);
    default: return ax <= size && ay <= size;
    }
}

// The single-byte space 0x20 or the double-byte space 0x81 0x40, as bytes of a record.
bool IsSpace(const unsigned char *ch) { return (ch[0] == 0x20 && ch[1] == 0) || (ch[0] == 0x81 && ch[1] == 0x40); }

// The code the narrow glyph call takes: lead x 256 + trail for a double-byte character.
UINT GlyphCallCode(const unsigned char *ch) { return ch[1] ? (UINT)(ch[0] << 8 | ch[1]) : ch[0]; }

// Body and edge planes of one cell, levels 0-16.
struct CellPlanes {
    // Equals cellWidth; body and edge are each side x side bytes, edge directly after body in one
    // allocation.
    int side;
    uint8_t *body;
    uint8_t *edge;
};

// Marks the edge plane around every body pixel of the box (x0, y0)-(x1, y1), where the ink lies.
void MarkEdges(const FONTREC *font, CellPlanes &p, int x0, int y0, int x1, int y1) {
    int e = font->edgeSize;
    int antialias = (font->fontType & FONTTYPE_ANTIALIAS) != 0;
    int side = p.side;
    // The mask's offsets, row by row as the mask is walked.
    struct Offset {
        int dx, dy;
    };
    // Room for a 9x9 mask, enough for edge sizes up to 4; larger sizes take a heap array of
    // (2e+1)^2 offsets, e.g. 121 for size 5, and a failed allocation leaves the glyph without an
    // edge.
    Offset fixed[81];
    Offset *mask = fixed;
    const size_t most = (size_t)(2 * e + 1) * (2 * e + 1);
    if (most > sizeof fixed / sizeof fixed[0]) {
        mask = (Offset *)MEM_ALLOC(most * sizeof(Offset));
        if (!mask) return;
    }
    int count = 0;
    for (int dy = -e; dy <= e; ++dy)
        for (int dx = -e; dx <= e; ++dx)
            if (InEdgeMask(e, dx, dy)) mask[count++] = {dx, dy};
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            int v = p.body[y * side + x];
            if (!v) continue;
            for (int i = 0; i < count; ++i) {
                int yy = y + mask[i].dy, xx = x + mask[i].dx;
                if (yy < 0 || yy >= side || xx < 0 || xx >= side) continue;
                uint8_t &level = p.edge[yy * side + xx];
                // Without antialias any stamp is full level 16; a texture cache blends coverage as
                // 16 - (16 - old)(16 - v)/16, e.g. old 8 and v 8 give (256 - 64)/16 = 12; a memory
                // cache keeps the larger level.
                if (!antialias) level = 16;
                else if (font->textureCache) level = (uint8_t)((256 - (16 - level) * (16 - v)) / 16);
                else if (v > level) level = (uint8_t)v;
            }
        }
    if (mask != fixed) MEM_FREE(mask);
}

// Encodes one cell by the low two fontType bits: 0 packs body ink one bit per pixel, high bit
// first; 1 stores 1 for body, 2 for edge, 0 for none; 2 stores body level minus 1; 3 puts body
// level minus 1 in the low nibble and edge level minus 1 in the high nibble.
void StoreMemoryCell(FONTREC *font, int cell, const CellPlanes &p) {
    int side = p.side;
    // Only the cell's y is used, since the memory cache is one column of cells; its rows are
    // cleared first because only inked pixels set bits.
    uint8_t *rows = font->memCache + (size_t)FontCellY(font, cell) * font->memCachePitch;
    FillBytes(rows, 0, (size_t)side * font->memCachePitch);
    int type = font->fontType & 3;
    for (int y = 0; y < side; ++y) {
        uint8_t *row = rows + (size_t)y * font->memCachePitch;
        for (int x = 0; x < side; ++x) {
            int b = p.body[y * side + x], e = p.edge[y * side + x];
            switch (type) {
            case 0:
                if (b) row[x >> 3] |= (uint8_t)(0x80 >> (x & 7));
                break;
            case 1: row[x] = (uint8_t)(b ? 1 : e ? 2 : 0); break;
            case 2: row[x] = (uint8_t)(b ? b - 1 : 0); break;
            default: row[x] = (uint8_t)((b ? b - 1 : 0) | (e ? (e - 1) << 4 : 0)); break;
            }
        }
    }
}

// Level 0 stays transparent; with antialias levels 1-15 become level x 16 (8 gives 128) and 16
// becomes 255, otherwise any ink is opaque.
int LevelAlpha(int level, int antialias) {
    if (!level) return 0;
    return antialias ? (level >= 16 ? 255 : level * 16) : 255;
}

// Writes the body plane at the cell's place in the staging image and, for edged fonts, the edge
// plane cacheWidth pixels to the right, then copies both rectangles into the cache graph; it does
// nothing when the image has no pixels or expanding it fails.
void StoreTextureCell(FONTREC *font, int cell, const CellPlanes &p) {
    BASEIMAGE &image = font->cacheImage;
    if (!image.pixels || ExpandCompressedImage(&image) != 0) return;
    int cx = FontCellX(font, cell), cy = FontCellY(font, cell);
    int side = p.side;
    int edged = (font->fontType & FONTTYPE_EDGE) != 0;
    int antialias = (font->fontType & FONTTYPE_ANTIALIAS) != 0;
    const COLOURFORMAT &f = image.colourFormat;
    const int bytes = f.bytesPerPixel;
    // White with each level's alpha, in the image's pixel format.
    uint32_t codes[17];
    // One colour code per level, so each pixel is a table lookup.
    for (int level = 0; level <= 16; ++level)
        codes[level] = MakeColourCode(&f, 255, 255, 255, LevelAlpha(level, antialias));
    for (int plane = 0; plane < (edged ? 2 : 1); ++plane) {
        const uint8_t *levels = plane ? p.edge : p.body;
        const int left = cx + (plane ? font->cacheWidth : 0);
        // Clips to the image, e.g. left 1000, side 32 and width 1024 leave 24 columns.
        const int w = left < 0 ? 0 : side < image.width - left ? side : image.width - left;
        const int h = cy < 0 ? 0 : side < image.height - cy ? side : image.height - cy;
        for (int y = 0; y < h; ++y) {
            uint8_t *row = image.pixels + (size_t)(cy + y) * image.pitch + (size_t)left * bytes;
            const uint8_t *src = levels + (size_t)y * side;
            // Two-byte pixels are stored with memcpy, which needs no alignment of the row.
            if (bytes == 2) {
                for (int x = 0; x < w; ++x) {
                    const uint16_t v = (uint16_t)codes[src[x]];
                    std::memcpy(row + (size_t)x * 2, &v, 2);
                }
            } else {
                for (int x = 0; x < w; ++x) StorePixelValue(row + (size_t)x * bytes, bytes, codes[src[x]]);
            }
        }
    }
    // Without a graph or a transfer slot only the staging image changes.
    if (font->cacheGraph != -1 && g_fontTextureHooks.transferCacheRect) {
        g_fontTextureHooks.transferCacheRect(font->cacheGraph, &font->cacheImage, cx, cy, side, side);
        if (edged)
            g_fontTextureHooks.transferCacheRect(font->cacheGraph, &font->cacheImage, font->cacheWidth + cx, cy, side,
                                                 side);
    }
}

// Fills the planes from the glyph call; false leaves an empty glyph (with the advance in gm).
bool FetchGlyphBitmap(HDC dc, const FONTREC *font, const unsigned char *ch, GLYPHMETRICS *gm, CellPlanes &p) {
    // Fixed-point 1 on the diagonal: glyphs come untransformed.
    static const MAT2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    // GGO_GRAY4_BITMAP gives levels 0-16 per byte, the planes' own range; GGO_BITMAP gives one bit
    // per pixel, widened to 0 or 16 below.
    UINT format = (font->fontType & FONTTYPE_ANTIALIAS) ? GGO_GRAY4_BITMAP : GGO_BITMAP;
    UINT code = GlyphCallCode(ch);
    // With a null buffer the call only returns the needed size and fills gm.
    DWORD size = GetGlyphOutlineA(dc, code, format, gm, 0, nullptr, &kIdentity);
    // A metrics-only call still recovers the advance; when that fails too the glyph gets zero
    // metrics.
    if (size == GDI_ERROR) {
        WriteLogFmt("GetGlyphOutline 関数が失敗しました 0x%04x", code);
        *gm = GLYPHMETRICS{};
        if (GetGlyphOutlineA(dc, code, GGO_METRICS, gm, 0, nullptr, &kIdentity) == GDI_ERROR) *gm = GLYPHMETRICS{};
        return false;
    }
    if (IsSpace(ch)) return false;
    if (size == 0) {
        // Empty single-byte control characters below 0x20 are not logged.
        if (ch[0] >= 0x20 || ch[1]) WriteLogFmt("文字 0x%04x のグリフは空です", code);
        return false;
    }
    uint8_t *buffer = (uint8_t *)MEM_ALLOC_ZERO(size);
    if (!buffer) {
        WriteLog("アンチエイリアス文字取得用バッファの確保に失敗しました\n");
        return false;
    }
    GLYPHMETRICS again;
    // The metrics go to `again`, so gm keeps those of the sizing call.
    if (GetGlyphOutlineA(dc, code, format, &again, size, buffer, &kIdentity) == GDI_ERROR) {
        MEM_FREE(buffer);
        WriteLogFmt("GetGlyphOutline 関数が失敗しました 0x%04x", code);
        return false;
    }
    int w = (int)gm->gmBlackBoxX, h = (int)gm->gmBlackBoxY;
    // Rows are DWORD aligned: bitmap width 20 gives 4 bytes, gray width 20 gives 20; a short
    // buffer cuts h to the full rows it holds.
    int pitch = format == GGO_BITMAP ? (w + 31) / 32 * 4 : (w + 3) / 4 * 4;
    if ((int64_t)pitch * h > (int64_t)size) h = (int)(size / (DWORD)(pitch ? pitch : 1));
    // An edged body sits edgeSize in from the cell's corner so the edge around it stays inside the
    // cell.
    int offset = (font->fontType & FONTTYPE_EDGE) ? font->edgeSize : 0;
    // A glyph larger than its cell is cut at the cell.
    for (int y = 0; y < h && y + offset < p.side; ++y)
        for (int x = 0; x < w && x + offset < p.side; ++x) {
            int v = format == GGO_BITMAP ? ((buffer[y * pitch + (x >> 3)] >> (7 - (x & 7))) & 1) * 16
                                         : buffer[y * pitch + x];
            p.body[(y + offset) * p.side + x + offset] = (uint8_t)(v > 16 ? 16 : v);
        }
    MEM_FREE(buffer);
    if (font->fontType & FONTTYPE_EDGE)
        MarkEdges(font, p, offset, offset, w + offset < p.side ? w + offset : p.side,
                  h + offset < p.side ? h + offset : p.side);
    return true;
}

}  // namespace

// Fills entries from nextEntry onward, wrapping at capacity, so each new character evicts the
// oldest entry after clearing that entry's code map link; returns the last entry filled, which for
// count 1 is the requested glyph, or null when arguments, the DC or plane memory fail.
FONTGLYPH *RenderGlyphsToCache(int handle, int count, const unsigned char *chars) {
    FONTREC *font = LookupFontRec(handle);
    if (!font || count <= 0 || !chars || font->capacity <= 0) return nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    // Without it (memory that ran out) this text draws without these characters.
    if (!dc) {
        WriteLog("テキストキャッシュサーフェスのＤＣの取得に失敗しました\n");
        return nullptr;
    }
    // GetGlyphOutlineA measures with the font selected in the DC; the old object is restored
    // before DeleteDC.
    HGDIOBJ old = SelectObject(dc, font->gdiFont);
    int side = font->cellWidth;
    uint8_t *planes = (uint8_t *)MEM_ALLOC((size_t)side * side * 2);
    if (!planes) {
        SelectObject(dc, old);
        DeleteDC(dc);
        return nullptr;
    }
    CellPlanes p{side, planes, planes + (size_t)side * side};
    // An edged font grows each glyph by both edges, e.g. edge 2 turns advance 10 into 14.
    int edge2 = (font->fontType & FONTTYPE_EDGE) ? 2 * font->edgeSize : 0;
    FONTGLYPH *last = nullptr;
    for (int i = 0; i < count; ++i) {
        const unsigned char *ch = chars + i * 3;
        FONTGLYPH *g = &font->glyphs[font->nextEntry];
        if (g->inUse && g->codeMap) {
            g->codeMap->used = 0;
            g->codeMap->glyph = nullptr;
        }
        FONTCODEMAP *map = &font->codeMap[FontCharCode(ch)];
        map->used = 1;
        map->glyph = g;
        g->codeMap = map;
        g->inUse = 1;
        // Planes are cleared per glyph because only ink is written.
        FillBytes(planes, 0, (size_t)side * side * 2);
        GLYPHMETRICS gm{};
        bool ink = FetchGlyphBitmap(dc, font, ch, &gm, p);
        g->advance = (int16_t)(gm.gmCellIncX + edge2);
        g->xOffset = (int16_t)gm.gmptGlyphOrigin.x;
        // Pixels from the line top to the bitmap top, e.g. ascent 14 and origin y 10 give 4.
        g->yOffset = (int16_t)(font->textAscent - gm.gmptGlyphOrigin.y);
        g->width = ink ? (int16_t)(gm.gmBlackBoxX + edge2) : 0;
        g->height = ink ? (int16_t)(gm.gmBlackBoxY + edge2) : 0;
        // An empty glyph keeps its advance but has no size or offsets.
        if (!ink) g->xOffset = g->yOffset = 0;
        // Matches the cut at the cell in FetchGlyphBitmap.
        if (g->width > side) g->width = (int16_t)side;
        if (g->height > side) g->height = (int16_t)side;
        // The entry owns g->cell for good, so this overwrites the evicted glyph's pixels.
        if (font->textureCache) StoreTextureCell(font, g->cell, p);
        else StoreMemoryCell(font, g->cell, p);
        last = g;
        if (++font->nextEntry >= font->capacity) font->nextEntry = 0;
    }
    MEM_FREE(planes);
    SelectObject(dc, old);
    DeleteDC(dc);
    return last;
}

// Uses the whole string when byteCount is negative or past the terminator; returns -1 without a
// font or text or when the heap list fails, else 0.
int CacheTextGlyphs(int byteCount, const char *text, int handle, unsigned char *chars, int *charCount) {
    FONTREC *font = LookupFontRec(handle);
    if (!font || !text) return -1;
    int length = 0;
    while (text[length]) ++length;
    if (byteCount < 0 || byteCount > length) byteCount = length;
    unsigned char fixed[kFixedChars * 3];
    unsigned char *list = fixed;
    if (byteCount > kFixedChars) {
        list = (unsigned char *)MEM_ALLOC((size_t)byteCount * 3);
        if (!list) return -1;
    }
    int total = 0, listed = 0;
    for (int i = 0; i < byteCount;) {
        unsigned char ch[3] = {(unsigned char)text[i], 0, 0};
        // A lead byte followed by the terminator stays a single-byte record.
        if (IsLeadByte(text + i, font->charSet) && text[i + 1]) {
            ch[1] = (unsigned char)text[i + 1];
            i += 2;
        } else {
            i += 1;
        }
        if (chars) CopyBytes(chars + total * 3, ch, 3);
        ++total;
        FONTCODEMAP &map = font->codeMap[FontCharCode(ch)];
        // Skips cached characters and those already listed (mark 2); capping the list at capacity
        // means no record of one batch evicts another of the same batch.
        if (map.used || listed >= font->capacity) continue;
        map.used = 2;  // listed in this call
        CopyBytes(list + listed * 3, ch, 3);
        ++listed;
    }
    // The marks are cleared before rendering, which sets 1 for each listed character.
    for (int i = 0; i < listed; ++i) font->codeMap[FontCharCode(list + i * 3)].used = 0;
    if (listed) RenderGlyphsToCache(handle, listed, list);
    if (list != fixed) MEM_FREE(list);
    // total counts every character, cached or not, the same records written to chars.
    if (charCount) *charCount = total;
    return 0;
}

// A hit costs one map lookup; a miss renders only this character, evicting the entry at nextEntry.
FONTGLYPH *FetchFontGlyph(FONTREC *font, int handle, const unsigned char *ch) {
    if (!font) return nullptr;
    FONTCODEMAP &map = font->codeMap[FontCharCode(ch)];
    if (map.used && map.glyph) return map.glyph;
    return RenderGlyphsToCache(handle, 1, ch);
}
