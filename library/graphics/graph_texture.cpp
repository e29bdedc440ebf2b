// Graph textures: the colour formats of the texture codes, the power-of-two split of a side,
// creating, clearing, releasing and recreating a source's tiles, and each graph's TEXPARTs.
#include "library/graphics/graph.h"

#include <cstring>

#include "library/base/log.h"
#include "library/base/memory.h"
#include "library/base/strings.h"
#include "library/graphics/graphics_state.h"

namespace {

// Filled on the first GetGraphColourFormat call; the global starts zeroed, so built starts false.
struct GRAPHFORMATS {
    int built;
    COLOURFORMAT formats[GRAPHFMT_COUNT];
};
GRAPHFORMATS g_graphFormats;

void BuildGraphFormats() {
    COLOURFORMAT *f = g_graphFormats.formats;
    // Entries 0 to 5 use the same masks ColourFormatOfD3DFormat gives for R5G6B5, X8R8G8B8,
    // A4R4G4B4, A8R8G8B8, A1R5G5B5 and A8R8G8B8 again.
    MakeColourFormatFromMasks(&f[0], 16, 0xF800, 0x07E0, 0x001F, 0);
    MakeColourFormatFromMasks(&f[1], 32, 0xFF0000, 0xFF00, 0xFF, 0);
    MakeColourFormatFromMasks(&f[2], 16, 0x0F00, 0x00F0, 0x000F, 0xF000);
    MakeColourFormatFromMasks(&f[3], 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
    MakeColourFormatFromMasks(&f[4], 16, 0x7C00, 0x03E0, 0x001F, 0x8000);
    MakeColourFormatFromMasks(&f[5], 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
    for (int kind = 1; kind <= 5; ++kind) {
        COLOURFORMAT &dxt = f[GRAPHFMT_DXT1 + kind - 1];
        MakeColourFormatARGB8(&dxt);
        // The DXT entries keep the ARGB8 layout but record 4 bits per pixel for kind 1 and 8 for
        // the others, with the kind as formatCode.
        dxt.bitsPerPixel = kind == 1 ? 4 : 8;
        dxt.formatCode = kind;
    }
    f[11] = f[0];
    f[12] = f[1];
    f[13] = f[3];
    g_graphFormats.built = 1;
}

// The level's height is halved per level and never drops below one row: 100 gives 12 at level 3
// and 1 at level 7.
int MipLevelRows(int height, int level) {
    int h = height >> level;
    return h < 1 ? 1 : h;
}

// Block formats are not cleared row by row, because their locked rows are rows of blocks rather
// than pixels.
bool IsBlockFormat(D3DFORMAT format) {
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 || format == D3DFMT_DXT4 ||
           format == D3DFMT_DXT5;
}

// Zero bytes in a locked level: every row, or with `usedBytes` / `usedRows` set only what lies
// right of and below that part (the row tails out to the pitch included).
void ClearLockedLevel(const D3DLOCKED_RECT &locked, int rows, size_t usedBytes, int usedRows) {
    auto *bits = (uint8_t *)locked.pBits;
    const size_t pitch = (size_t)locked.Pitch;
    // Both limits are clamped so every memset stays inside the locked rows and pitch.
    if (usedBytes > pitch) usedBytes = pitch;
    if (usedRows > rows) usedRows = rows;
    // With pitch 1024, usedBytes 400, usedRows 30 and rows 64, rows 0 to 29 are cleared from byte
    // 400 on and rows 30 to 63 in full; with usedBytes 0 only the whole-row clear runs.
    if (usedBytes < pitch)
        for (int y = 0; y < usedRows; ++y) std::memset(bits + (size_t)y * pitch + usedBytes, 0, pitch - usedBytes);
    // A new texture's memory is often fresh from the system, zero and not yet resident.
    ZeroBytesLeavingZeroPages(bits + (size_t)usedRows * pitch, pitch * (size_t)(rows - usedRows));
}

}  // namespace

// Codes outside the table give null.
const COLOURFORMAT *GetGraphColourFormat(int code) {
    if (code < 0 || code >= GRAPHFMT_COUNT) return nullptr;
    if (!g_graphFormats.built) BuildGraphFormats();
    return &g_graphFormats.formats[code];
}

const COLOURFORMAT *GetSourceColourFormat(const GRAPHDESC *desc) { return GetGraphColourFormat(GraphFormatCode(desc)); }

const COLOURFORMAT *ColourFormatForGraphKind(int alpha, int alphaTest, int bits32, int drawable) {
    GRAPHDESC desc{};
    desc.alpha = (uint8_t)(alpha != 0);
    desc.alphaTest = (uint8_t)(alphaTest != 0);
    desc.drawable = (uint8_t)(drawable != 0);
    desc.colourBits = bits32 ? 32 : 16;
    return GetSourceColourFormat(&desc);
}

// A result of 0 marks a plain, lockable layout; TransferImage and CreateGraphTextures rely on that
// test, and any other format returns -1.
int ColourFormatOfD3DFormat(D3DFORMAT format, COLOURFORMAT *out) {
    switch (format) {
    case D3DFMT_R5G6B5: return MakeColourFormatFromMasks(out, 16, 0xF800, 0x07E0, 0x001F, 0);
    case D3DFMT_X1R5G5B5: return MakeColourFormatFromMasks(out, 16, 0x7C00, 0x03E0, 0x001F, 0);
    case D3DFMT_A1R5G5B5: return MakeColourFormatFromMasks(out, 16, 0x7C00, 0x03E0, 0x001F, 0x8000);
    case D3DFMT_A4R4G4B4: return MakeColourFormatFromMasks(out, 16, 0x0F00, 0x00F0, 0x000F, 0xF000);
    case D3DFMT_X4R4G4B4: return MakeColourFormatFromMasks(out, 16, 0x0F00, 0x00F0, 0x000F, 0);
    case D3DFMT_R8G8B8: return MakeColourFormatFromMasks(out, 24, 0xFF0000, 0xFF00, 0xFF, 0);
    case D3DFMT_X8R8G8B8: return MakeColourFormatFromMasks(out, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    case D3DFMT_A8R8G8B8: return MakeColourFormatFromMasks(out, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
    case D3DFMT_X8B8G8R8: return MakeColourFormatFromMasks(out, 32, 0xFF, 0xFF00, 0xFF0000, 0);
    case D3DFMT_A8B8G8R8: return MakeColourFormatFromMasks(out, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
    default: return -1;
    }
}

// Splits a side into texture lengths and returns how many; e starts as the largest halving of
// maxSide not above the length (8 at least).
int SplitTextureLength(int length, int *out, int one) {
    if (length <= 8) {
        out[0] = 8;
        return 1;
    }
    int deviceMax = g_graphics.graphBridge.maxTextureSize > 0 ? g_graphics.graphBridge.maxTextureSize : 256;
    int maxSide = g_graphics.graphs.userMaxTexture > 0 ? g_graphics.graphs.userMaxTexture : deviceMax;
    int e = maxSide;
    while (e > 8 && e > length) e >>= 1;
    if (g_graphics.graphs.oneTexturePerSide || one == 1 ||
        (g_graphics.graphs.userMaxTexture <= 0 && length < g_graphics.graphBridge.screenWidth)) {
        if (2 * e <= maxSide) {
            out[0] = e < length ? 2 * e : e;
            return 1;
        }
    }
    int i = 0;
    int rest = length;
    for (;;) {
        out[i] = e;
        rest -= e;
        if (rest <= 0) break;
        // When the remainder is over three quarters of the texture just used, that texture is
        // doubled and the split ends: 480 with e 256 leaves 224 > 192, so one 512 replaces 256 +
        // 128 + 64 + 32.
        if (rest > e * 3 / 4 && e < maxSide) {
            out[i] = 2 * e;
            break;
        }
        while (rest < e && e > 8) e >>= 1;
        ++i;
    }
    // Two equal trailing lengths are merged into one of twice the size when that still fits
    // maxSide.
    if (i > 0 && out[i - 1] == out[i] && 2 * out[i - 1] <= maxSide) {
        out[i - 1] *= 2;
        --i;
    }
    return i + 1;
}

// Only tiles without a texture are created, so the same call rebuilds tiles after
// ReleaseGraphTextures; a failure returns at once and keeps the tiles made so far.
int CreateGraphTextures(GRAPHSOURCE *source, bool usedPartFilled) {
    if (!source->desc.hardware) return 0;
    IDirect3DDevice9 *device = g_graphics.graphBridge.device;
    if (!device) return -1;
    D3DFORMAT format = g_graphics.graphBridge.textureFormats[source->formatCode];
    if (format == 0) return WriteLog("指定のフォーマットで作成できるテクスチャフォーマットがありませんでした\n");
    int levels = source->mipLevelCount > 0 ? source->mipLevelCount : 1;
    COLOURFORMAT layout;
    // pixelBytes is 0 for formats without a plain layout, which turns off keeping the used part.
    const int pixelBytes = ColourFormatOfD3DFormat(format, &layout) == 0 ? layout.bytesPerPixel : 0;
    // Resetting the held picture makes the next movie frame be transferred again into the fresh
    // textures.
    source->moviePictureHeld = 0;
    GRAPHTILE *tiles = GraphTiles(source);
    for (int t = 0; t < source->tileCount; ++t) {
        GRAPHTILE &tile = tiles[t];
        if (tile.texture) continue;
        DWORD usage = source->desc.drawable ? D3DUSAGE_RENDERTARGET : 0;
        D3DPOOL pool = source->desc.defaultPool ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
        if (device->CreateTexture(tile.textureWidth, tile.textureHeight, levels, usage, format, pool, &tile.texture,
                                  nullptr) != D3D_OK) {
            tile.texture = nullptr;
            return WriteLog("テクスチャの作成に失敗しました\n");
        }
        if (tile.texture->GetSurfaceLevel(0, &tile.surface) != D3D_OK) {
            tile.surface = nullptr;
            return WriteLog("テクスチャのサーフェスアドレスの取得に失敗しました\n");
        }
        // Render targets are filled with zero; default-pool and block-format textures are left
        // uncleared.
        if (source->desc.drawable) {
            device->ColorFill(tile.surface, nullptr, 0);
        } else if (!source->desc.defaultPool && !IsBlockFormat(format)) {
            for (int level = 0; level < levels; ++level) {
                D3DLOCKED_RECT locked;
                if (tile.texture->LockRect(level, &locked, nullptr, 0) != D3D_OK) continue;
                // The picture moved in next covers the used part of the top level: only the rest is cleared.
                const bool keepUsed = usedPartFilled && level == 0 && pixelBytes > 0;
                ClearLockedLevel(locked, MipLevelRows(tile.textureHeight, level),
                                 keepUsed ? (size_t)tile.usedWidth * pixelBytes : 0, keepUsed ? tile.usedHeight : 0);
                tile.texture->UnlockRect(level);
            }
        }
    }
    return 0;
}

// Pointers are nulled so a second call releases nothing twice and CreateGraphTextures knows to
// remake the tiles.
void ReleaseGraphTextures(GRAPHSOURCE *source) {
    if (!source->desc.hardware) return;
    GRAPHTILE *tiles = GraphTiles(source);
    for (int t = 0; t < source->tileCount; ++t) {
        if (tiles[t].surface) tiles[t].surface->Release();
        if (tiles[t].texture) tiles[t].texture->Release();
        tiles[t].surface = nullptr;
        tiles[t].texture = nullptr;
    }
}

void ReleaseGraphWorkSurfaces(GRAPHSOURCE *source) {
    // Only drawable sources have work surfaces; a software one holds a drawImage instead.
    if (!source->desc.drawable) return;
    if (!source->desc.hardware) {
        GRAPHSOFTSOURCE *soft = GraphSoftSource(source);
        if (soft->drawImage) {
            ReleaseMemImg(soft->drawImage);
            MEM_FREE(soft->drawImage);
            soft->drawImage = nullptr;
        }
        return;
    }
    GRAPHTILE *tiles = GraphTiles(source);
    for (int t = 0; t < source->tileCount; ++t) {
        if (tiles[t].workSurface) tiles[t].workSurface->Release();
        tiles[t].workSurface = nullptr;
    }
}

// A source shared by sub-graphs is met once per graph; after the first pass its pointers are null
// and later passes do nothing.
void ReleaseAllGraphTextures() {
    for (int slot = 0; slot < g_graphics.graphs.usedEnd; ++slot) {
        GRAPHENTRY *entry = g_graphics.graphs.slots[slot];
        // Software images do not live on the device.
        if (!entry || !entry->source || !entry->source->desc.hardware) continue;
        ReleaseGraphWorkSurfaces(entry->source);
        ReleaseGraphTextures(entry->source);
    }
}

// A software source returns 0 from CreateGraphTextures, and a shared source's second visit finds
// its textures already made.
void RecreateAllGraphTextures() {
    for (int slot = 0; slot < g_graphics.graphs.usedEnd; ++slot) {
        GRAPHENTRY *entry = g_graphics.graphs.slots[slot];
        if (entry && entry->source) CreateGraphTextures(entry->source);
    }
}

namespace {

// One axis of a part: where it starts in the graph and in the tile, and its length.
void PartSpan(int g, int size, int t, int used, int32_t *graphPos, int32_t *tilePos, int32_t *length) {
    // Graph span 100 to 150 against tile span 128 to 256 gives graphPos 28, tilePos 0, length 22;
    // starting at 130 instead gives graphPos 0, tilePos 2, length 50.
    if (g < t) {
        *graphPos = t - g;
        *tilePos = 0;
        *length = g + size < t + used ? g + size - t : used;
    } else {
        *graphPos = 0;
        *tilePos = g - t;
        *length = g + size < t + used ? size : t + used - g;
    }
}

}  // namespace

// Sizes follow the used extents of each tile, not the texture sizes; the entry may move in the
// reallocation, so an entry pointer taken before this call must be fetched again through
// GetGraphEntry.
int BuildTexParts(int graph) {
    GRAPHENTRY *entry = GetGraphEntry(graph);
    if (!entry || !entry->source) return -1;
    GRAPHSOURCE *source = entry->source;
    if (!source->desc.hardware) {
        // The view is what the software draws read; a rebuilt graph drops its old one first.
        MEMIMG *view = GraphMemImg(entry);
        // A rebuilt software graph releases its old view before a new sub-image is made; software
        // graphs have no parts.
        if (IsMemImgValid(view)) ReleaseMemImg(view);
        MakeSubMemImg(view, &GraphSoftSource(source)->image, entry->sourceX, entry->sourceY, entry->width,
                      entry->height);
        entry->texPartCount = 0;
        return IsMemImgValid(view) ? 0 : -1;
    }
    int gx = entry->sourceX, gy = entry->sourceY, W = entry->width, H = entry->height;
    GRAPHTILE *tiles = GraphTiles(source);
    auto overlaps = [&](const GRAPHTILE &t) {
        return gx < t.x + t.usedWidth && t.x < gx + W && gy < t.y + t.usedHeight && t.y < gy + H;
    };
    int count = 0;
    for (int t = 0; t < source->tileCount; ++t) count += overlaps(tiles[t]) ? 1 : 0;
    // A graph overlapping no tile fails here and the entry keeps its old parts.
    if (count == 0) return WriteLog("テクスチャ描画情報の作成に失敗しました\n");
    auto *resized = (GRAPHENTRY *)MEM_REALLOC(entry, sizeof(GRAPHENTRY) + (size_t)count * sizeof(TEXPART));
    if (!resized) return WriteLog("画像描画情報格納用メモリの確保に失敗しました\n");
    entry = resized;
    // The slot is updated at once so GetGraphEntry returns the moved entry.
    g_graphics.graphs.slots[graph & 0xFFFF] = entry;
    entry->texPartCount = count;
    TEXPART *part = GraphTexParts(entry);
    for (int t = 0; t < source->tileCount; ++t) {
        GRAPHTILE &tile = tiles[t];
        if (!overlaps(tile)) continue;
        PartSpan(gx, W, tile.x, tile.usedWidth, &part->graphX, &part->tileX, &part->width);
        PartSpan(gy, H, tile.y, tile.usedHeight, &part->graphY, &part->tileY, &part->height);
        // Bit 0 of c marks a right corner and bit 1 a bottom one; u and v divide by the full
        // texture size, so a part 100 wide in a 128 texture ends at u = 0.78125.
        for (int c = 0; c < 4; ++c) {
            bool right = c & 1, bottom = c & 2;
            TEXCORNER &corner = part->corners[c];
            corner.x = (float)(part->graphX + (right ? part->width : 0));
            corner.y = (float)(part->graphY + (bottom ? part->height : 0));
            corner.u = (float)(part->tileX + (right ? part->width : 0)) / (float)tile.textureWidth;
            corner.v = (float)(part->tileY + (bottom ? part->height : 0)) / (float)tile.textureHeight;
            // The flag is 1 for a corner on or above the line from (0, H) to (W, 0): in a 100 x
            // 100 graph, (0, 0) and (100, 0) give 1 and (100, 100) gives 0.
            double diagonal = (double)H - (double)corner.x * ((double)H / (double)W);
            part->cornerFlags[c] = (double)corner.y <= diagonal ? 1 : 0;
        }
        // The part points into the source's tile array, so it stays valid only while the source
        // does.
        part->tile = &tile;
        ++part;
    }
    return 0;
}
