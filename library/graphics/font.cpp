// Font handles: creation with the GDI fall-backs, cell and cache sizes, deletion, the default
// font and the re-creation after a lost device.
#include "library/graphics/font.h"

#include "library/base/log.h"
#include "library/base/memory.h"
#include "library/base/sjis.h"
#include "library/base/strings.h"
#include "library/base/window.h"
#include "library/graphics/graphics_state.h"
#include "platform/gdi32/gdi32.h"
#include "platform/kernel32/kernel32.h"

#include <algorithm>

namespace {

// Check ids wrap at 2048, which fills exactly the 11 bits (0x7FF) a handle reserves for them.
constexpr int kCheckIdLimit = 2048;
// The tallest line a font may have, its edges included, and the widest cache cell: past them the
// glyph cache alone would take hundreds of megabytes.
constexpr int64_t kMaxFontLine = 1024;
constexpr int64_t kMaxFontCell = 2048;

// The handle type sits at bit 27 upward, the check id at bits 16..26 and the slot in the low 16
// bits. Slot 3 with check id 5 gives (HTYPE_FONT << 27) | 0x50003.
int MakeFontHandle(int slot, int checkId) { return (HTYPE_FONT << 27) | (checkId << 16) | slot; }

int SlotOf(int handle) { return handle & 0xFFFF; }

// Index 0 maps to the default set and 2 to Hangeul; every other index, 1 included, maps to
// Shift-JIS.
int GdiCharSet(int index) {
    switch (index) {
    case 0: return DEFAULT_CHARSET;
    case 2: return HANGEUL_CHARSET;
    default: return SHIFTJIS_CHARSET;
    }
}

// The GDI weight is thickness × 100. The quality is non-antialiased and the pitch fixed.
HFONT MakeGdiFont(int size, int thickness, int italic, int charSet, const char *face) {
    return CreateFontA(size, 0, 0, 0, thickness * 100, italic ? TRUE : FALSE, FALSE, FALSE, (DWORD)charSet,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, FIXED_PITCH, face);
}

// Why the last CreateFontA failed, in the log's words.
const char *FontFailureReason() {
    // Reads the thread's last error, so it must run before any call that could overwrite it, such
    // as DestroyFont.
    switch (GetLastError()) {
    case ERROR_NOT_SUPPORTED: return "色付きの字形しか持たない書体です";
    case ERROR_INVALID_DATA: return "書体のファイルを読み込めません";
    case ERROR_FILE_NOT_FOUND: return "書体のファイルがありません";
    default: return "書体を作成できません";
    }
}

// Smallest power of two not below v, never less than 8: 100 gives 128 and 3 gives 8.
int NextPowerOfTwo(int v) {
    int p = 8;
    while (p < v) p <<= 1;
    return p;
}

// Integer square root found by counting up: 10 gives 3.
int IntSqrt(int n) {
    int r = 0;
    while ((r + 1) * (r + 1) <= n) ++r;
    return r;
}

int RefuseFontSize(int size, int edgeSize) {
    return WriteLogFmt("フォントのサイズ %d ( 縁 %d ) は大きすぎます：縁を含めて %d ピクセルまでです", size, edgeSize,
                       (int)kMaxFontLine);
}

// Frees what a font holds and its record, and clears the slot.
void DestroyFont(int slot) {
    FONTREC *font = g_graphics.fontSystem.fonts[slot];
    // An empty slot is a no-op, so callers can sweep every slot.
    if (!font) return;
    if (font->gdiFont) DeleteObject(font->gdiFont);
    MEM_FREE(font->memCache);
    if (g_fontTextureHooks.destroyGraph) {
        // Graph handles -1 and 0 both mean no graph.
        if (font->edgeCacheGraph != -1 && font->edgeCacheGraph != 0)
            g_fontTextureHooks.destroyGraph(font->edgeCacheGraph);
        if (font->cacheGraph != -1 && font->cacheGraph != 0) g_fontTextureHooks.destroyGraph(font->cacheGraph);
    }
    FreeBaseImage(&font->cacheImage);
    // Tells the owner of the flag that this record is gone.
    if (font->deleteFlag) *font->deleteFlag = 1;
    MEM_FREE(font);
    g_graphics.fontSystem.fonts[slot] = nullptr;
}

// With a capacity setting, the square side is the power of two covering (floor sqrt of the setting
// + 1) cells. Setting 100 with cell 16 gives 176, rounded to 256, holding 16 × 16 = 256 cells.
// Without a setting, the size starts at 512 square and doubles width, then height, until ten cells
// fit. Cell 256 goes 4, 8, 16.
int SetupTextureCache(FONTREC *font) {
    int cell = font->cellWidth;
    int w, h;
    if (g_graphics.fontSystem.cacheCapacitySetting > 0) {
        w = h = NextPowerOfTwo((IntSqrt(g_graphics.fontSystem.cacheCapacitySetting) + 1) * cell);
        font->capacity = (w / cell) * (w / cell);
    } else {
        w = h = 512;
        font->capacity = (512 / cell) * (512 / cell);
        while (font->capacity < 10) {
            if (w <= h) w *= 2;
            else h *= 2;
            font->capacity = (w / cell) * (h / cell);
        }
    }
    if (font->capacity > kMaxFontGlyphs) font->capacity = kMaxFontGlyphs;
    font->cacheWidth = w;
    font->cacheHeight = h;
    font->cellsPerColumn = h / cell;
    // Asks SetupFontCacheTexture to create the cache graphs.
    font->needsTexture = 1;
    return 0;
}

int SetupMemoryCache(FONTREC *font) {
    int cell = font->cellWidth;
    // 1 bit per pixel when neither low type bit is set, otherwise 8 bits.
    font->memCacheBits = (font->fontType & 3) == 0 ? 1 : 8;
    // Holds one column of cells. The default capacity is 327680 / cell², so cell 32 gives 320, and
    // the result is clamped to 20..kMaxFontGlyphs.
    int capacity = g_graphics.fontSystem.cacheCapacitySetting > 0 ? g_graphics.fontSystem.cacheCapacitySetting
                                                                  : 327680 / (cell * cell);
    if (capacity < 20) capacity = 20;
    if (capacity > kMaxFontGlyphs) capacity = kMaxFontGlyphs;
    font->capacity = capacity;
    font->cacheWidth = cell;
    font->cacheHeight = capacity * cell;
    font->cellsPerColumn = capacity;
    // Rounds the row up to whole bytes: a 20-pixel cell at 1 bit takes 3 bytes.
    font->memCachePitch = (cell * font->memCacheBits + 7) / 8;
    font->memCache = (uint8_t *)MEM_ALLOC_ZERO((size_t)font->memCachePitch * font->cacheHeight);
    if (!font->memCache) return WriteLog("フォントのキャッシュ用メモリの確保に失敗しました in CreateFontToHandle");
    return 0;
}

}  // namespace

int IsLeadByte(const char *p, int charSet) {
    unsigned char c = (unsigned char)*p;
    // Set 2 treats every byte from 0x80 up as a lead byte; the other sets use the Shift-JIS rule.
    if (charSet == 2) return c >= 0x80 ? 1 : 0;
    return IsShiftJisLeadByte(c) ? 1 : 0;
}

FONTREC *LookupFontRec(int handle) {
    // A handle must be non-negative, carry the font type, name an occupied slot in range and match
    // that record's check id. A handle to a freed and reused slot therefore fails.
    if (handle < 0 || ((handle >> 27) & 0xF) != HTYPE_FONT) return nullptr;
    int slot = SlotOf(handle);
    if (slot >= kMaxFontHandles) return nullptr;
    FONTREC *font = g_graphics.fontSystem.fonts[slot];
    if (!font || font->checkId != ((handle >> 16) & 0x7FF)) return nullptr;
    return font;
}

int IsValidFontHandle(int value) { return LookupFontRec(value) ? 1 : 0; }

int CreateFontToHandle(const char *face, int size, int thickness, int fontType, int charSet, int edgeSize, int italic,
                       int slot, int checkId) {
    // Before the graphics start there is no font system to hold it (the start clears the table).
    if (!g_graphics.fontSystem.started || g_window.destroyed) return -1;
    // -1 in any argument asks for its default.
    if (fontType == -1) fontType = 0;
    fontType &= FONTTYPE_EDGE | FONTTYPE_ANTIALIAS;  // higher bits have no meaning
    if (edgeSize > 1) fontType |= FONTTYPE_EDGE;
    if (size == -1) size = 16;
    if (thickness == -1) thickness = 6;
    // The GDI weight is thickness x 100: a thickness beyond 0..9 has no weight of its own.
    thickness = std::clamp(thickness, 0, 9);
    if (edgeSize == -1) edgeSize = 1;
    if (edgeSize < 0) edgeSize = 0;
    // Code page 949 picks set 2; any other code page picks set 1.
    if (charSet == -1) charSet = GetOEMCP() == 949 ? 2 : 1;
    if (charSet < 0 || charSet > 2) charSet = 1;
    const int64_t edges = (fontType & FONTTYPE_EDGE) ? 2 * (int64_t)edgeSize : 0;
    // The line height and both edges together must fit, and the size counts as its absolute value.
    // Size 1000 with edge 20 on an edged font gives 1040, which is refused.
    if ((size < 0 ? -(int64_t)size : size) + edges > kMaxFontLine) return RefuseFontSize(size, edgeSize);

    // -1 takes the first free slot. An explicit slot must be empty, which is how RecreateAllFonts
    // rebuilds in place.
    if (slot == -1) {
        for (slot = 0; slot < kMaxFontHandles && g_graphics.fontSystem.fonts[slot]; ++slot) {}
        if (slot == kMaxFontHandles)
            return WriteLogFmt("作成できるフォントハンドル数 %d の限界を超えました", kMaxFontHandles);
    } else if (slot < 0 || slot >= kMaxFontHandles || g_graphics.fontSystem.fonts[slot]) {
        return -1;
    }

    FONTREC *font = (FONTREC *)MEM_ALLOC_ZERO(sizeof(FONTREC));
    if (!font) return WriteLog("フォント管理用メモリ領域の確保に失敗しました\n");
    // The record is placed in the table before any GDI work, so each failure below can call
    // DestroyFont to free what exists so far.
    g_graphics.fontSystem.fonts[slot] = font;
    // -1 stops DestroyFont from releasing graphs that were never made.
    font->cacheGraph = font->edgeCacheGraph = -1;
    // 8-bit screens lose antialiasing.
    if (g_fontTextureHooks.screenColourBits && g_fontTextureHooks.screenColourBits() == 8)
        fontType &= ~FONTTYPE_ANTIALIAS;
    font->size = size;
    font->fontType = fontType;
    font->thickness = thickness;
    font->edgeSize = edgeSize;
    font->italic = italic;
    font->charGap = 0;
    font->charSet = charSet;
    // A check id comes from the rolling counter unless the caller supplies one.
    if (checkId == -1) {
        checkId = g_graphics.fontSystem.nextCheckId;
        g_graphics.fontSystem.nextCheckId = (g_graphics.fontSystem.nextCheckId + 1) % kCheckIdLimit;
    }
    font->checkId = checkId & 0x7FF;
    int handle = MakeFontHandle(slot, font->checkId);
    font->textureCache = g_fontTextureHooks.drawsOnDirect3D && g_fontTextureHooks.drawsOnDirect3D() ? 1 : 0;

    int gdiCharSet = GdiCharSet(charSet);
    // Tries the requested set, then the default set, then Shift-JIS.
    if (face && face[0]) {
        CopyStringN(font->faceName, face, 255);
        font->gdiFont = MakeGdiFont(size, thickness, italic, gdiCharSet, face);
        if (!font->gdiFont) font->gdiFont = MakeGdiFont(size, thickness, italic, DEFAULT_CHARSET, face);
        if (!font->gdiFont) font->gdiFont = MakeGdiFont(size, thickness, italic, SHIFTJIS_CHARSET, face);
        if (!font->gdiFont) {
            // The reason is read before DestroyFont can change the last error.
            const char *why = FontFailureReason();
            DestroyFont(slot);
            return WriteLogFmt("指定のフォントの作成に失敗しました：%s ( %s )", face, why);
        }
    } else {
        // The fallback face is tried with the mapped set, then without italic in the default set,
        // then with no face name at all.
        font->gdiFont = MakeGdiFont(size, thickness, italic, gdiCharSet, "ＭＳ ゴシック");
        if (!font->gdiFont) font->gdiFont = MakeGdiFont(size, thickness, 0, DEFAULT_CHARSET, "ＭＳ ゴシック");
        if (!font->gdiFont) font->gdiFont = MakeGdiFont(size, thickness, 0, DEFAULT_CHARSET, nullptr);
        if (!font->gdiFont) {
            const char *why = FontFailureReason();
            DestroyFont(slot);
            return WriteLogFmt("フォントの作成に失敗しました ( %s )", why);
        }
    }

    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) {
        DestroyFont(slot);
        return WriteLog("ＤＣの取得に失敗しました\n");
    }
    HGDIOBJ old = SelectObject(dc, font->gdiFont);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    DeleteDC(dc);
    int edged = (fontType & FONTTYPE_EDGE) != 0;
    // Width is the widest glyph plus 2 plus the edges, rounded up to 8; height is rounded up to
    // even, and width is raised to at least height. Widest 17 and height 21 with no edge give 24
    // by 22.
    int64_t cellWidth = (int64_t)tm.tmMaxCharWidth + 2 + edges;
    cellWidth = (cellWidth + 7) / 8 * 8;
    int64_t cellHeight = (int64_t)tm.tmHeight + edges;
    cellHeight = (cellHeight + 1) / 2 * 2;
    if (cellWidth < cellHeight) cellWidth = cellHeight;
    if (cellWidth > kMaxFontCell) {
        DestroyFont(slot);
        return RefuseFontSize(size, edgeSize);
    }
    font->cellWidth = (int32_t)cellWidth;
    font->cellHeight = (int32_t)cellHeight;
    font->textAscent = tm.tmAscent;

    // If the texture graphs cannot be made, the font falls back to the memory cache with a log
    // line. If the graphs exist but the cache image fails, the font is destroyed. An edged cache
    // is twice as wide.
    if (font->textureCache) {
        SetupTextureCache(font);
        if (SetupFontCacheTexture(handle) == 0) {
            COLOURFORMAT format{};
            int antialias = (fontType & FONTTYPE_ANTIALIAS) != 0;
            if (!g_fontTextureHooks.cacheImageFormat || g_fontTextureHooks.cacheImageFormat(antialias, &format) != 0 ||
                AllocBaseImage(font->cacheWidth * (edged ? 2 : 1), font->cacheHeight, &format, &font->cacheImage) !=
                    0) {
                DestroyFont(slot);
                return WriteLog("文字キャッシュ基本イメージ用のメモリの確保に失敗しました\n");
            }
        } else {
            WriteLog("テクスチャ文字キャッシュの作成に失敗しました\n");
            font->textureCache = 0;
        }
    }
    if (!font->textureCache && SetupMemoryCache(font) != 0) {
        DestroyFont(slot);
        return -1;
    }
    // Starts the glyph table empty for the chosen capacity.
    ResetFontCache(handle);
    font->deleteFlag = nullptr;
    return handle;
}

int FreeFontHandle(int handle) {
    if (!LookupFontRec(handle)) return -1;
    DestroyFont(SlotOf(handle));
    return 0;
}

int AttachFontDeleteFlag(int handle, int32_t *flag) {
    FONTREC *font = LookupFontRec(handle);
    if (!font) return -1;
    font->deleteFlag = flag;
    // The flag is cleared on attach and raised when the record is destroyed.
    if (flag) *flag = 0;
    return 0;
}

int SetFontCharGap(int gap, int handle) {
    FONTREC *font = LookupFontRec(handle);
    if (!font) return -1;
    font->charGap = gap;
    return 0;
}

int QueryFontHandle(char *face, int *size, int *thickness, int handle) {
    FONTREC *font = LookupFontRec(handle);
    if (!font) return -1;
    if (face) CopyString(face, font->faceName);
    if (size) *size = font->size;
    if (thickness) *thickness = font->thickness;
    return 0;
}

int FontHandleSize(int handle) {
    FONTREC *font = LookupFontRec(handle);
    return font ? font->size : -1;
}

int FetchDefaultFont() { return g_graphics.fontSystem.defaultFont; }

// Only acts while needsTexture is 1. The hook receives needsTexture's address.
int SetupFontCacheTexture(int handle) {
    FONTREC *font = LookupFontRec(handle);
    if (!font) return -1;
    if (font->needsTexture != 1) return 0;
    if (!g_fontTextureHooks.createCacheGraph) return -1;
    int edged = (font->fontType & FONTTYPE_EDGE) != 0;
    int antialias = (font->fontType & FONTTYPE_ANTIALIAS) != 0;
    // Deleting the old graphs raises the flag again, so it is cleared after them.
    if (g_fontTextureHooks.destroyGraph) {
        if (font->edgeCacheGraph > 0) g_fontTextureHooks.destroyGraph(font->edgeCacheGraph);
        if (font->cacheGraph > 0) g_fontTextureHooks.destroyGraph(font->cacheGraph);
    }
    font->cacheGraph = font->edgeCacheGraph = -1;
    font->needsTexture = 0;
    int edgeGraph = -1;
    int graph = g_fontTextureHooks.createCacheGraph(font->cacheWidth * (edged ? 2 : 1), font->cacheHeight, antialias,
                                                    edged, &font->needsTexture, &edgeGraph);
    // On failure both graphs stay -1 and needsTexture stays 0.
    if (graph < 0) return -1;
    font->cacheGraph = graph;
    font->edgeCacheGraph = edged ? edgeGraph : -1;
    ResetFontCache(handle);
    return 0;
}

int ResetFontCache(int handle) {
    FONTREC *font = LookupFontRec(handle);
    if (!font) return -1;
    // Only entries a glyph points at are ever set: clearing those leaves the whole map zero
    // without writing (and paging in) all of its megabyte.
    for (FONTGLYPH &g : font->glyphs)
        if (g.codeMap) *g.codeMap = FONTCODEMAP{};
    FillBytes(font->glyphs, 0, sizeof font->glyphs);
    // Cells are numbered 0..capacity-1 in order, and -1 after the last marks the end.
    for (int i = 0; i < font->capacity; ++i) font->glyphs[i].cell = i;
    font->glyphs[font->capacity].cell = -1;
    font->nextEntry = 0;
    return 0;
}

// Reads the default font's settings before every slot is destroyed, then rebuilds the default from
// them. With no default it uses size 16, thickness 6 and -1 for the rest.
int ResetFontSystem() {
    WriteLog("フォントの初期化を行います\n");
    RaiseLogIndent();
    FONTREC *def = LookupFontRec(g_graphics.fontSystem.defaultFont);
    char face[256] = "";
    int size = 16, thickness = 6, type = -1, charSet = -1, edge = -1, italic = 0;
    if (def) {
        CopyString(face, def->faceName);
        size = def->size;
        thickness = def->thickness;
        type = def->fontType;
        charSet = def->charSet;
        edge = def->edgeSize;
        italic = def->italic;
    }
    for (int slot = 0; slot < kMaxFontHandles; ++slot) DestroyFont(slot);
    g_graphics.fontSystem.defaultFont = CreateFontToHandle(face, size, thickness, type, charSet, edge, italic);
    LowerLogIndent();
    WriteLog("フォントの初期化は正常に終了しました\n");
    return 0;
}

int StartFontSystem() {
    // started is set before ResetFontSystem because CreateFontToHandle refuses to run without it.
    FillBytes(&g_graphics.fontSystem, 0, sizeof g_graphics.fontSystem);
    g_graphics.fontSystem.defaultFont = -1;
    g_graphics.fontSystem.defaultSize = 16;
    g_graphics.fontSystem.defaultThickness = 6;
    g_graphics.fontSystem.defaultType = 0;
    g_graphics.fontSystem.defaultCharSet = 1;
    g_graphics.fontSystem.defaultEdgeSize = 1;
    g_graphics.fontSystem.defaultItalic = 0;
    g_graphics.fontSystem.defaultCharGap = 0;
    g_graphics.fontSystem.started = 1;
    ResetFontSystem();
    return 0;
}

int StopFontSystem() {
    // The reset leaves only the default, and freeing it empties every slot.
    ResetFontSystem();
    FreeFontHandle(g_graphics.fontSystem.defaultFont);
    g_graphics.fontSystem.defaultFont = -1;
    g_graphics.fontSystem.started = 0;
    return 0;
}

int SyncDefaultFont() {
    FONTSYSTEM &fs = g_graphics.fontSystem;
    FONTREC *def = LookupFontRec(fs.defaultFont);
    // Rebuilds only when some stored default differs from the live font. An unedged type passes
    // edge size -1, and the gap is reapplied.
    if (def && CompareStrings(def->faceName, fs.defaultFace) == 0 && def->fontType == fs.defaultType &&
        def->size == fs.defaultSize && def->thickness == fs.defaultThickness && def->charSet == fs.defaultCharSet &&
        def->edgeSize == fs.defaultEdgeSize && def->italic == fs.defaultItalic)
        return 0;
    FreeFontHandle(fs.defaultFont);
    fs.defaultFont =
        CreateFontToHandle(fs.defaultFace, fs.defaultSize, fs.defaultThickness, fs.defaultType, fs.defaultCharSet,
                           (fs.defaultType & FONTTYPE_EDGE) ? fs.defaultEdgeSize : -1, fs.defaultItalic);
    SetFontCharGap(fs.defaultCharGap, fs.defaultFont);
    return 0;
}

int StoreDefaultFontSize(int, int size, int thickness) {
    // The first argument is ignored; -1 restores 16 and 6.
    g_graphics.fontSystem.defaultSize = size == -1 ? 16 : size;
    g_graphics.fontSystem.defaultThickness = thickness == -1 ? 6 : thickness;
    return SyncDefaultFont();
}

int RecreateAllFonts() {
    for (int slot = 0; slot < kMaxFontHandles; ++slot) {
        FONTREC *font = g_graphics.fontSystem.fonts[slot];
        if (!font) continue;
        char face[256];
        CopyString(face, font->faceName);
        int size = font->size, thickness = font->thickness, type = font->fontType, charSet = font->charSet;
        int edge = font->edgeSize, italic = font->italic, gap = font->charGap, checkId = font->checkId;
        // The owner's flag stays as it is: the handle lives on.
        int32_t *flag = font->deleteFlag;
        font->deleteFlag = nullptr;
        DestroyFont(slot);
        // Rebuilds in the same slot with the same check id, so the handles callers hold stay
        // valid. If -1 comes back, the owner's flag is raised instead.
        int handle = CreateFontToHandle(face, size, thickness, type, charSet, edge, italic, slot, checkId);
        if (handle == -1) {
            if (flag) *flag = 1;
            continue;
        }
        FONTREC *made = LookupFontRec(handle);
        made->charGap = gap;
        made->deleteFlag = flag;
    }
    return 0;
}
