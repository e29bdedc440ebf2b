// Moving image pixels into a graph's textures: converted per tile into the locked texture, through
// a staging surface for drawable textures, and level by level for mip chains; movie frames.
#include "library/graphics/graph.h"

#include <algorithm>
#include <cstring>

#include "library/base/log.h"
#include "library/base/memory.h"
#include "library/graphics/graphics_state.h"
#include "library/graphics/pixel_convert.h"
#include "library/graphics/vertex_batch.h"

namespace {

int BlockBytes(int kind) { return kind == 1 ? 8 : 16; }

int LevelSide(int side, int level) { return std::max(1, side >> level); }

// Level `level` of an image: its pixels, size and row pitch (block-row pitch for DXT).
const uint8_t *ImageLevel(const BASEIMAGE *image, int level, int *width, int *height, int *pitch) {
    const uint8_t *p = image->pixels;
    int kind = image->colourFormat.formatCode;
    int bytes = image->colourFormat.bytesPerPixel;
    for (int i = 0;; ++i) {
        int w = LevelSide(image->width, i), h = LevelSide(image->height, i);
        int rowPitch = kind ? (w + 3) / 4 * BlockBytes(kind) : i == 0 ? image->pitch : w * bytes;
        int rows = kind ? (h + 3) / 4 : h;
        if (i == level) {
            *width = w;
            *height = h;
            *pitch = rowPitch;
            return p;
        }
        p += (size_t)rowPitch * rows;
    }
}

D3DFORMAT DxtFormat(int kind) {
    static const D3DFORMAT kFormats[] = {D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5};
    return kind >= 1 && kind <= 5 ? kFormats[kind - 1] : 0;
}

int DxtKindOf(D3DFORMAT format) {
    for (int kind = 1; kind <= 5; ++kind)
        if (DxtFormat(kind) == format) return kind;
    return 0;
}

struct TRANSFER {
    BASEIMAGE *colour;
    BASEIMAGE *alpha;
    int transparent;
    uint32_t key;
    COLOURFORMAT format;  // the device format's layout
    D3DFORMAT d3dFormat;
};

// Converts the image rectangle (sx, sy, w, h) to (dx, dy) of a block in the device format.
int ConvertInto(const TRANSFER &t, void *dst, int dstPitch, int dx, int dy, int sx, int sy, int w, int h) {
    RECT rect{sx, sy, sx + w, sy + h};
    const BASEIMAGE *a = t.alpha;
    const PIXELTARGET to{.pixels = dst, .pitch = dstPitch, .format = &t.format, .x = dx, .y = dy};
    const PIXELSOURCE from{.pixels = t.colour->pixels,
                           .pitch = t.colour->pitch,
                           .format = &t.colour->colourFormat,
                           .rect = &rect,
                           .alpha = a ? a->pixels : nullptr,
                           .alphaPitch = a ? a->pitch : 0,
                           .alphaFormat = a ? &a->colourFormat : nullptr,
                           .transparentFlag = t.transparent,
                           .transparentColour = t.key};
    return ConvertPixelBlock(&to, &from);
}

// Block rows of every level of a DXT image straight into the texture levels, each with its own
// size and the lock's pitch.
int RawCopyLevels(IDirect3DTexture9 *texture, int levels, const BASEIMAGE *image, int sx, int sy, int tw, int th) {
    int blockBytes = BlockBytes(image->colourFormat.formatCode);
    for (int level = 0; level < levels; ++level) {
        int iw, ih, ipitch;
        const uint8_t *src = ImageLevel(image, level, &iw, &ih, &ipitch);
        int lw = LevelSide(tw, level), lh = LevelSide(th, level);
        int bx = (sx >> level) / 4, by = (sy >> level) / 4;
        int rowBytes = (lw + 3) / 4 * blockBytes, blockRows = (lh + 3) / 4;
        D3DLOCKED_RECT locked;
        if (texture->LockRect(level, &locked, nullptr, 0) != D3D_OK)
            return WriteLog("ミップマップテクスチャのロックに失敗しました\n");
        for (int r = 0; r < blockRows; ++r)
            std::memcpy((uint8_t *)locked.pBits + (size_t)r * locked.Pitch,
                        src + (size_t)(by + r) * ipitch + (size_t)bx * blockBytes, rowBytes);
        texture->UnlockRect(level);
    }
    return 0;
}

// A raw copy needs the image's blocks to line up with every texture level and to reach over it.
bool RawCopyFits(const BASEIMAGE *image, int levels, int sx, int sy, int tw, int th) {
    for (int level = 0; level < levels; ++level) {
        int iw, ih, ipitch;
        ImageLevel(image, level, &iw, &ih, &ipitch);
        int lx = sx >> level, ly = sy >> level, lw = LevelSide(tw, level), lh = LevelSide(th, level);
        if ((lx & 3) || (ly & 3)) return false;
        if ((lx + lw + 3) / 4 > (iw + 3) / 4 || (ly + lh + 3) / 4 > (ih + 3) / 4) return false;
    }
    return true;
}

// Level 0 converted into a work image of the whole tile, then each level from the halving of the
// one before; both work images round the texture's sides up to the tile size.
int ConvertMipChain(const TRANSFER &t, GRAPHTILE &tile, int levels, int sx, int sy, int ox, int oy, int w, int h) {
    int tw = tile.textureWidth, th = tile.textureHeight;
    int bytes = t.format.bytesPerPixel;
    int pitch = tw * bytes;
    auto *work = (uint8_t *)MEM_ALLOC_ZERO((size_t)pitch * th * 2);
    if (!work) return WriteLog("テクスチャへ転送する画像を一時的に格納するメモリ領域の確保に失敗しました\n");
    uint8_t *current = work, *next = work + (size_t)pitch * th;
    ConvertInto(t, current, pitch, ox, oy, sx, sy, w, h);
    int result = 0;
    int x1 = ox, y1 = oy, x2 = ox + w, y2 = oy + h;
    for (int level = 0; level < levels; ++level) {
        int lw = LevelSide(tw, level), lh = LevelSide(th, level);
        D3DLOCKED_RECT locked;
        if (tile.texture->LockRect(level, &locked, nullptr, 0) != D3D_OK) {
            result = WriteLog("ミップマップテクスチャのロックに失敗しました\n");
            break;
        }
        // Only the part the rectangle covers changes, rounded outwards on the smaller levels.
        int rx1 = std::min(x1, lw - 1), ry1 = std::min(y1, lh - 1);
        int rx2 = std::clamp(x2, rx1 + 1, lw), ry2 = std::clamp(y2, ry1 + 1, lh);
        for (int y = ry1; y < ry2; ++y)
            std::memcpy((uint8_t *)locked.pBits + (size_t)y * locked.Pitch + (size_t)rx1 * bytes,
                        current + (size_t)y * pitch + (size_t)rx1 * bytes, (size_t)(rx2 - rx1) * bytes);
        tile.texture->UnlockRect(level);
        if (level + 1 < levels) {
            HalveBaseImageBlt(&t.format, next, pitch, current, pitch, lw, lh);
            std::swap(current, next);
            x1 >>= 1;
            y1 >>= 1;
            x2 = (x2 + 1) >> 1;
            y2 = (y2 + 1) >> 1;
        }
    }
    MEM_FREE(work);
    return result;
}

// Each level converted from the image's own level of the same place.
int ConvertImageLevels(const TRANSFER &t, GRAPHTILE &tile, int levels, int sx, int sy) {
    for (int level = 0; level < levels; ++level) {
        int iw, ih, ipitch;
        const uint8_t *src = ImageLevel(t.colour, level, &iw, &ih, &ipitch);
        int lx = sx >> level, ly = sy >> level;
        int lw = std::min(LevelSide(tile.textureWidth, level), iw - lx);
        int lh = std::min(LevelSide(tile.textureHeight, level), ih - ly);
        if (lw <= 0 || lh <= 0) continue;
        D3DLOCKED_RECT locked;
        if (tile.texture->LockRect(level, &locked, nullptr, 0) != D3D_OK)
            return WriteLog("ミップマップテクスチャのロックに失敗しました\n");
        RECT rect{lx, ly, lx + lw, ly + lh};
        const PIXELTARGET to{.pixels = locked.pBits, .pitch = locked.Pitch, .format = &t.format};
        const PIXELSOURCE from{.pixels = src,
                               .pitch = ipitch,
                               .format = &t.colour->colourFormat,
                               .rect = &rect,
                               .transparentFlag = t.transparent,
                               .transparentColour = t.key};
        ConvertPixelBlock(&to, &from);
        tile.texture->UnlockRect(level);
    }
    return 0;
}

// Software source: the rectangle into the source image; a palette image takes as its
// transparent index the first palette entry of the key colour (0 when none is).
int TransferToMemImg(GRAPHSOURCE *source, BASEIMAGE *colour, BASEIMAGE *alpha, int x, int y, int w, int h, int sx,
                     int sy) {
    MEMIMG *image = &GraphSoftSource(source)->image;
    if (CopyBaseImageToMemImg(colour, alpha, image, x, y, w, h, sx, sy, 0) < 0) return -1;
    MEMIMGBASE *base = image->base;
    if (base->paletteFlag && base->palette) {
        uint32_t key = source->transparentKey;
        bool wide = base->pixelType == MEMIMG_TYPE_RGB32;
        uint32_t want = wide ? key & 0xFFFFFF : (key >> 19 & 0x1F) << 11 | (key >> 10 & 0x3F) << 5 | (key >> 3 & 0x1F);
        base->transparentCode = 0;
        for (int i = 0; i < 256; ++i) {
            uint32_t entry =
                wide ? LoadPixelValue(base->palette + i * 4, 4) & 0xFFFFFF : LoadPixelValue(base->palette + i * 2, 2);
            if (entry == want) {
                base->transparentCode = (uint32_t)i;
                break;
            }
        }
    }
    return 0;
}

// A movie's staging surface: the first tile's work surface, kept from one picture to the next
// while size and format stay; null when none can be made. A reference for the caller.
IDirect3DSurface9 *MovieStaging(GRAPHSOURCE *source, int w, int h, D3DFORMAT format) {
    IDirect3DSurface9 *&kept = GraphTiles(source)[0].workSurface;
    if (kept) {
        D3DSURFACE_DESC desc{};
        if (kept->GetDesc(&desc) == D3D_OK && (int)desc.Width == w && (int)desc.Height == h && desc.Format == format) {
            kept->AddRef();
            return kept;
        }
        kept->Release();
        kept = nullptr;
    }
    IDirect3DSurface9 *staging = nullptr;
    if (g_graphics.graphBridge.device->CreateOffscreenPlainSurface(w, h, format, D3DPOOL_SYSTEMMEM, &staging,
                                                                   nullptr) != D3D_OK)
        return nullptr;
    kept = staging;
    kept->AddRef();
    return staging;
}

// Rows a movie's picture is converted and moved on by: a run stays in the cache from its
// conversion to its copy onto the texture.
constexpr int kMovieStripRows = 32;

// A movie's picture converted by the movie layer straight into the staging surface of a one-tile
// 32-bit graph, a strip of rows at a time, each strip then onto the texture (a frame without a
// picture leaves the graph as it is); false when the movie or the graph cannot take this road.
bool MoviePictureStraight(GRAPHENTRY *entry, int movie) {
    GRAPHSOURCE *source = entry->source;
    if (!g_graphics.graphBridge.movieFrameHold || !g_graphics.graphBridge.device || !source->desc.drawable ||
        source->tileCount != 1 || entry->sourceX != 0 || entry->sourceY != 0)
        return false;
    GRAPHTILE &tile = GraphTiles(source)[0];
    const D3DFORMAT format = g_graphics.graphBridge.textureFormats[source->formatCode];
    if (!tile.surface || (format != D3DFMT_X8R8G8B8 && format != D3DFMT_A8R8G8B8)) return false;
    // Asked first: a movie without this road keeps the full staging surface of the image transfer.
    const int lent = g_graphics.graphBridge.movieFrameHold(movie, entry->width, entry->height);
    if (lent != 1) return lent == 0;
    FlushVertexBatch();
    const int stripRows = std::min(kMovieStripRows, entry->height);
    IDirect3DSurface9 *staging = MovieStaging(source, entry->width, stripRows, format);
    bool moved = staging != nullptr;
    for (int first = 0; moved && first < entry->height; first += stripRows) {
        const int rows = std::min(stripRows, entry->height - first);
        D3DLOCKED_RECT locked;
        moved = staging->LockRect(&locked, nullptr, 0) == D3D_OK;
        if (!moved) break;
        g_graphics.graphBridge.movieFrameRows(movie, first, rows, locked.pBits, locked.Pitch);
        staging->UnlockRect();
        RECT from{0, 0, entry->width, rows};
        POINT to{0, first};
        moved = g_graphics.graphBridge.device->UpdateSurface(staging, &from, tile.surface, &to) == D3D_OK;
    }
    g_graphics.graphBridge.movieFrameRelease(movie);
    if (staging) staging->Release();
    return moved;
}

// The rectangle a transfer writes: (x, y, w, h) in the graph's source, from (sx, sy) of the image.
struct TRANSFERAREA {
    int x, y, w, h;
    int sx, sy;
};

// The image rectangle cut to the image, then to the graph from (x, y); false where nothing is
// left of it.
bool CutTransferArea(const GRAPHENTRY *entry, RECT r, int x, int y, const BASEIMAGE *colour, TRANSFERAREA *a) {
    if (r.left < 0) x -= r.left, r.left = 0;
    if (r.top < 0) y -= r.top, r.top = 0;
    if (x < 0) r.left -= x, x = 0;
    if (y < 0) r.top -= y, y = 0;
    r.right = std::min<LONG>(r.right, colour->width);
    r.bottom = std::min<LONG>(r.bottom, colour->height);
    const int w = std::min<int>(r.right - r.left, entry->width - x);
    const int h = std::min<int>(r.bottom - r.top, entry->height - y);
    if (w <= 0 || h <= 0) return false;
    *a = TRANSFERAREA{x + entry->sourceX, y + entry->sourceY, w, h, (int)r.left, (int)r.top};
    return true;
}

// Overlap of the area with part p, in tile coordinates.
bool PartOverlap(const GRAPHENTRY *entry, const TEXPART &p, const TRANSFERAREA &a, int *tx, int *ty, int *ow, int *oh) {
    int px = entry->sourceX + p.graphX, py = entry->sourceY + p.graphY;
    int x1 = std::max(a.x, px), y1 = std::max(a.y, py);
    int x2 = std::min(a.x + a.w, px + p.width), y2 = std::min(a.y + a.h, py + p.height);
    if (x2 <= x1 || y2 <= y1) return false;
    *tx = x1 - p.tile->x;
    *ty = y1 - p.tile->y;
    *ow = x2 - x1;
    *oh = y2 - y1;
    return true;
}

// A drawable graph: the area converted once into a system-memory surface, then copied onto
// each tile it overlaps.
int TransferThroughStaging(GRAPHENTRY *entry, TRANSFER &t, bool plainTexture, bool moviePicture,
                           const TRANSFERAREA &a) {
    GRAPHSOURCE *source = entry->source;
    IDirect3DDevice9 *device = g_graphics.graphBridge.device;
    if (t.colour->colourFormat.formatCode != 0 && ExpandCompressedImage(t.colour) != 0)
        return WriteLog("標準イメージ用のメモリ確保に失敗しました\n");
    if (t.alpha && t.alpha->colourFormat.formatCode != 0 && ExpandCompressedImage(t.alpha) != 0) t.alpha = nullptr;
    IDirect3DSurface9 *staging = nullptr;
    if (plainTexture && moviePicture) staging = MovieStaging(source, a.w, a.h, t.d3dFormat);
    if (!plainTexture || (!staging && device->CreateOffscreenPlainSurface(a.w, a.h, t.d3dFormat, D3DPOOL_SYSTEMMEM,
                                                                          &staging, nullptr) != D3D_OK))
        return WriteLog("画像転送用のシステムメモリテクスチャの作成に失敗しました\n");
    D3DLOCKED_RECT locked;
    if (staging->LockRect(&locked, nullptr, D3DLOCK_DISCARD) != D3D_OK) {
        staging->Release();
        return WriteLog("画像転送用のシステムメモリテクスチャの作成に失敗しました\n");
    }
    ConvertInto(t, locked.pBits, locked.Pitch, 0, 0, a.sx, a.sy, a.w, a.h);
    staging->UnlockRect();
    TEXPART *parts = GraphTexParts(entry);
    for (int i = 0; i < entry->texPartCount; ++i) {
        int tx, ty, ow, oh;
        if (!PartOverlap(entry, parts[i], a, &tx, &ty, &ow, &oh)) continue;
        GRAPHTILE *tile = parts[i].tile;
        int sx = tile->x + tx - a.x, sy = tile->y + ty - a.y;
        RECT from{sx, sy, sx + ow, sy + oh};
        POINT to{tx, ty};
        if (tile->surface) device->UpdateSurface(staging, &from, tile->surface, &to);
    }
    staging->Release();
    return 0;
}

// A texture graph: each tile the area overlaps written in place, every mip level; a whole tile
// of an image in the texture's own block format copied as it is.
int TransferIntoTextures(GRAPHENTRY *entry, TRANSFER &t, bool dxtTexture, const TRANSFERAREA &a) {
    GRAPHSOURCE *source = entry->source;
    BASEIMAGE *colour = t.colour;
    TEXPART *parts = GraphTexParts(entry);
    int levels = std::max(1, source->mipLevelCount);
    int imageLevels = std::max(1, (int)colour->mipCount);
    int imageKind = colour->colourFormat.formatCode;
    for (int i = 0; i < entry->texPartCount; ++i) {
        int tx, ty, ow, oh;
        if (!PartOverlap(entry, parts[i], a, &tx, &ty, &ow, &oh)) continue;
        GRAPHTILE &tile = *parts[i].tile;
        if (!tile.texture) continue;
        // Image position of the overlap's top-left.
        int sx = a.sx + (tile.x + tx - a.x), sy = a.sy + (tile.y + ty - a.y);
        bool whole = tx == 0 && ty == 0 && ow == tile.textureWidth && oh == tile.textureHeight;
        bool raw = whole && imageLevels >= levels && imageKind != 0 && imageKind == DxtKindOf(t.d3dFormat) &&
                   RawCopyFits(colour, levels, sx, sy, tile.textureWidth, tile.textureHeight);
        if (raw) {
            if (RawCopyLevels(tile.texture, levels, colour, sx, sy, tile.textureWidth, tile.textureHeight) != 0)
                return -1;
            continue;
        }
        if (dxtTexture) {
            WriteLog("DXTフォーマットのテクスチャに標準形式のイメージを転送することはできません\n");
            continue;
        }
        if (imageKind != 0 && ExpandCompressedImage(colour) != 0)
            return WriteLog("標準イメージ用のメモリ確保に失敗しました\n");
        if (t.alpha && t.alpha->colourFormat.formatCode != 0 && ExpandCompressedImage(t.alpha) != 0) t.alpha = nullptr;
        imageLevels = std::max(1, (int)colour->mipCount);
        if (levels < 2) {
            RECT lockRect{tx, ty, tx + ow, ty + oh};
            D3DLOCKED_RECT locked;
            if (tile.texture->LockRect(0, &locked, whole ? nullptr : &lockRect, 0) != D3D_OK)
                return WriteLog("テクスチャのロックに失敗しました\n");
            ConvertInto(t, locked.pBits, locked.Pitch, 0, 0, sx, sy, ow, oh);
            tile.texture->UnlockRect(0);
        } else if (whole && imageLevels >= levels && !t.alpha) {
            if (ConvertImageLevels(t, tile, levels, sx, sy) != 0) return -1;
        } else {
            if (ConvertMipChain(t, tile, levels, sx, sy, tx, ty, ow, oh) != 0) return -1;
        }
    }
    return 0;
}

// The transfer; a movie's picture is staged in the first tile's work surface, kept for the next.
int TransferImage(int graph, const RECT *srcRect, int x, int y, BASEIMAGE *colour, BASEIMAGE *alpha,
                  int transparentFlag, bool moviePicture) {
    if (!g_graphics.graphBridge.started || !colour || !srcRect) return -1;
    GRAPHENTRY *entry = GetGraphEntry(graph);
    if (!entry) return -1;
    if (!moviePicture) entry->source->moviePictureHeld = 0;
    FlushVertexBatch();
    if (srcRect->right <= srcRect->left || srcRect->bottom <= srcRect->top) return 0;
    TRANSFERAREA a;
    if (!CutTransferArea(entry, *srcRect, x, y, colour, &a)) return -1;
    if (alpha && (alpha->width != colour->width || alpha->height != colour->height)) alpha = nullptr;

    GRAPHSOURCE *source = entry->source;
    if (!source->desc.hardware) return TransferToMemImg(source, colour, alpha, a.x, a.y, a.w, a.h, a.sx, a.sy);
    if (!g_graphics.graphBridge.device) return -1;
    TRANSFER t{};
    t.colour = colour;
    t.alpha = alpha;
    t.transparent = transparentFlag;
    t.key = source->transparentKey;
    t.d3dFormat = g_graphics.graphBridge.textureFormats[source->formatCode];
    bool dxtTexture = DxtKindOf(t.d3dFormat) != 0;
    bool plainTexture = ColourFormatOfD3DFormat(t.d3dFormat, &t.format) == 0;
    if (!dxtTexture && !plainTexture) return -1;
    if (source->desc.drawable) return TransferThroughStaging(entry, t, plainTexture, moviePicture, a);
    return TransferIntoTextures(entry, t, dxtTexture, a);
}

}  // namespace

int TransferImageToGraphTextures(int graph, const RECT *srcRect, int x, int y, BASEIMAGE *colour, BASEIMAGE *alpha,
                                 int transparentFlag) {
    return TransferImage(graph, srcRect, x, y, colour, alpha, transparentFlag, false);
}

void MovieFrameToGraph(int movie, int graph) {
    GRAPHENTRY *entry = GetGraphEntry(graph);
    if (!entry) return;
    GRAPHSOURCE *source = entry->source;
    if (source->desc.hardware && g_graphics.graphBridge.movieFrameSurface && g_graphics.graphBridge.device) {
        IDirect3DSurface9 *surface = g_graphics.graphBridge.movieFrameSurface(movie);
        GRAPHTILE &tile = GraphTiles(source)[0];
        if (surface) {
            // Draws still in the batch show the picture they were given.
            FlushVertexBatch();
            source->moviePictureHeld = 0;
            RECT used{0, 0, tile.usedWidth, tile.usedHeight};
            if (tile.surface)
                g_graphics.graphBridge.device->StretchRect(surface, nullptr, tile.surface, &used, D3DTEXF_NONE);
            return;
        }
    }
    // A picture the textures already hold (a Theora frame drawn twice) goes across once.
    const int64_t picture =
        g_graphics.graphBridge.moviePictureCount ? g_graphics.graphBridge.moviePictureCount(movie) : 0;
    if (source->desc.hardware) {
        if (picture != 0 && picture == source->moviePictureHeld) return;
        if (MoviePictureStraight(entry, movie)) {
            source->moviePictureHeld = picture;
            return;
        }
    }
    if (!g_graphics.graphBridge.movieFrameImage) return;
    BASEIMAGE *frame = g_graphics.graphBridge.movieFrameImage(movie);
    if (!frame) return;
    if (!entry->source->desc.hardware) {
        MEMIMG *image = GraphMemImg(entry);
        const int option = g_graphics.graphBridge.movieOption ? g_graphics.graphBridge.movieOption(movie) : 0;
        const COLOURFORMAT &from = frame->colourFormat;
        if (option != 2 && IsMemImgValid(image) && from.formatCode == 0 &&
            from.bitsPerPixel == image->base->colourFormat->bitsPerPixel) {
            // Same pixel size: the rows go across as they are.
            const size_t rowBytes = (size_t)std::min(frame->width, image->width) * from.bytesPerPixel;
            const int rows = std::min(frame->height, image->height);
            for (int y = 0; y < rows; y++)
                memcpy(image->pixels + (size_t)y * image->base->pitch, frame->pixels + (size_t)y * frame->pitch,
                       rowBytes);
            image->base->runTableValid = 0;
            image->base->premultipliedValid = 0;
            return;
        }
        CopyBaseImageToMemImg(frame, nullptr, image, 0, 0, frame->width, frame->height, 0, 0, 0);
        return;
    }
    RECT rect{0, 0, entry->width, entry->height};
    if (TransferImage(graph, &rect, 0, 0, frame, nullptr, 0, true) == 0) source->moviePictureHeld = picture;
}
