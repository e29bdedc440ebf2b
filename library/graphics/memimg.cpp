// Software images: making, deriving, releasing, filling and copying views and their bodies.
#include "library/graphics/memimg.h"

#include <cstring>

#include "library/base/memory.h"
#include "library/graphics/graphics_state.h"
#include "library/graphics/pixel_convert.h"

namespace {

// Two halves of 1,024 bytes: 256 entries of up to 4 bytes each, with the second half holding a
// copy of the first.
constexpr int kPaletteBlockBytes = 2048;

// Palette images store one index byte per pixel. A 16-bit image with alpha takes 4 bytes. Any
// unknown type falls back to 2.
int BytesPerPixel(int type, int paletteFlag, int alphaFlag) {
    if (paletteFlag) return 1;
    switch (type) {
    case MEMIMG_TYPE_RGB16: return alphaFlag ? 4 : 2;
    case MEMIMG_TYPE_RGB32: return 4;
    case MEMIMG_TYPE_CHAN8: return 1;
    default: return 2;
    }
}

// Frees the body and every buffer it owns, but leaves borrowed pixel memory to the caller. It is
// also called on a partly built body, whose unallocated buffers are still null from the zeroed
// allocation.
void FreeBody(MEMIMGBASE *base) {
    if (!base->borrowed) MEM_FREE(base->pixels);
    MEM_FREE(base->alphaPlane);
    MEM_FREE(base->runTable);
    MEM_FREE(base->palette);
    MEM_FREE(base);
}

// The rectangle cut to 0..width x 0..height; false when nothing is left.
bool ClipRect(RECT *r, int width, int height) {
    // Example: {-3, 2, 50, 9} on a 40 × 8 image becomes {0, 2, 40, 8}.
    if (r->left < 0) r->left = 0;
    if (r->top < 0) r->top = 0;
    if (r->right > width) r->right = width;
    if (r->bottom > height) r->bottom = height;
    return r->left < r->right && r->top < r->bottom;
}

// The body's format with the body's palette in it, for conversions that read colours.
void FormatWithPalette(const MEMIMGBASE *base, COLOURFORMAT *out) {
    *out = *base->colourFormat;
    // Non-palette bodies, and palette bodies without a palette block, keep the format's own
    // palette.
    if (!base->paletteFlag || base->palette == nullptr) return;
    for (int i = 0; i < 256; ++i) {
        uint32_t v;
        PALETTEENTRY_BGRA &e = out->palette[i];
        // 16-bit entries are 565 words whose fields are widened to 8 bits each; 32-bit entries are
        // stored as 0x00RRGGBB.
        if (base->pixelType == MEMIMG_TYPE_RGB16) {
            v = LoadPixelValue(base->palette + i * 2, 2);
            e.red = (uint8_t)FitColourField(v >> 11 & 31, 5, 8);
            e.green = (uint8_t)FitColourField(v >> 5 & 63, 6, 8);
            e.blue = (uint8_t)FitColourField(v & 31, 5, 8);
        } else {
            v = LoadPixelValue(base->palette + i * 4, 4);
            e.red = (uint8_t)(v >> 16);
            e.green = (uint8_t)(v >> 8);
            e.blue = (uint8_t)v;
        }
        e.alpha = 0;
    }
}

// Single-channel bodies take the source's red field, widened or narrowed to their own width.
void ConvertToChannel(uint8_t *dst, int dstPitch, int dstBytes, const BASEIMAGE *src, const RECT &r) {
    const COLOURFORMAT &f = src->colourFormat;
    int sb = f.bytesPerPixel;
    // The destination's bit width: 8 for a 1-byte channel, 16 for a 2-byte one.
    int toWidth = dstBytes * 8;
    for (int y = r.top; y < r.bottom; ++y) {
        const uint8_t *s = src->pixels + (size_t)y * src->pitch + (size_t)r.left * sb;
        uint8_t *d = dst + (size_t)(y - r.top) * dstPitch;
        for (int x = r.left; x < r.right; ++x, s += sb, d += dstBytes) {
            uint32_t v;
            if (sb == 1) {
                // Palette sources take the red of the indexed entry, scaled from 8 bits.
                v = FitColourField(f.palette[*s].red, 8, toWidth);
            } else {
                uint32_t raw = LoadPixelValue(s, sb);
                // Other sources take the red field by mask and shift, then scale it from its own
                // width.
                v = FitColourField((raw & f.redMask) >> f.redShift, f.redWidth, toWidth);
            }
            StorePixelValue(d, dstBytes, v);
        }
    }
}

// Classifies one pixel for the run table. Palette and plain pixels are clear when they equal the
// transparent code. Pixels with alpha are clear at alpha 0, opaque at 255 and partial in between.
int RunKind(const MEMIMGBASE *base, const uint8_t *p, int bytes) {
    if (base->paletteFlag) return *p == base->transparentCode ? MEMIMG_RUN_CLEAR : MEMIMG_RUN_OPAQUE;
    uint32_t v = LoadPixelValue(p, bytes);
    if (base->alphaFlag) {
        uint32_t a = (v & base->colourFormat->alphaMask) >> base->colourFormat->alphaShift;
        return a == 0 ? MEMIMG_RUN_CLEAR : a == 255 ? MEMIMG_RUN_OPAQUE : MEMIMG_RUN_PARTIAL;
    }
    return v == base->transparentCode ? MEMIMG_RUN_CLEAR : MEMIMG_RUN_OPAQUE;
}

// One axis of a copy: its start in one image and in the other moved on together until
// neither is negative.
void MoveStartsInside(int &a, int &b) {
    // Example: a = -3, b = 10 gives a = 0, b = 13; a = 2, b = -5 gives a = 7, b = 0. Both starts
    // move by the same amount, so the copied pixels stay paired.
    if (a < 0) {
        b -= a;
        a = 0;
    }
    if (b < 0) {
        a -= b;
        b = 0;
    }
}

}  // namespace

// Uses the body's stored type and flags, which SetupMemImg has already normalised.
int MemImgBytesPerPixel(const MEMIMGBASE *base) {
    return BytesPerPixel(base->pixelType, base->paletteFlag, base->alphaFlag);
}

int SetupMemImg(MEMIMG *image, int width, int height, int pitch, uint32_t transparentCode, int pixelType,
                int paletteFlag, int alphaFlag, int workBuffersFlag, void *pixelMemory) {
    // A view already marked valid is refused, so its live body is not replaced.
    if (image == nullptr || image->marker == kMemImgMarker) return -1;
    if (width <= 0 || height <= 0 || pixelType < MEMIMG_TYPE_RGB16 || pixelType > MEMIMG_TYPE_CHAN16) return -1;
    // Channel types take neither a palette nor alpha, and the palette wins over alpha: palette 1
    // with alpha 1 gives alpha 0.
    if (pixelType >= MEMIMG_TYPE_CHAN8) paletteFlag = alphaFlag = 0;
    paletteFlag = paletteFlag ? 1 : 0;
    alphaFlag = alphaFlag && !paletteFlag ? 1 : 0;
    int bpp = BytesPerPixel(pixelType, paletteFlag, alphaFlag);
    int64_t rowBytes = (int64_t)width * bpp;
    // A negative pitch pads the row to a multiple of 16: width 10 at 2 bytes is 20 bytes, giving a
    // stride of 32.
    int64_t stride = pitch >= 0 ? pitch : (rowBytes + 15) / 16 * 16;
    // A given pitch shorter than a row, or a block that ImageBlockBytes rejects, is refused before
    // anything is allocated.
    if (stride < rowBytes || ImageBlockBytes(stride, height) < 0) return -1;

    auto *base = (MEMIMGBASE *)MEM_ALLOC_ZERO(sizeof(MEMIMGBASE));
    if (base == nullptr) return -1;
    // The creating view holds the first reference.
    base->refCount = 1;
    base->width = width;
    base->height = height;
    base->transparentCode = transparentCode;
    base->pixelType = pixelType;
    base->paletteFlag = paletteFlag;
    base->alphaFlag = alphaFlag;
    base->pitch = (int32_t)stride;
    // The row data size rounded up to a power of two addresses rows by shifting only when the
    // pitch is exactly that power.
    int64_t data = pitch >= 0 ? pitch : rowBytes;
    // Example: width 10 at 4 bytes padded gives data 40, so k = 6 (64) against a stride of 48, and
    // the shift is -1. Width 16 gives data 64 and stride 64, so the shift is 6.
    int k = 0;
    while (((int64_t)1 << k) < data) ++k;
    base->pitchShift = ((int64_t)1 << k) == stride ? k : -1;
    base->colourFormat = GetMemImgColourFormat(pixelType, alphaFlag, paletteFlag);

    bool ok = true;
    if (paletteFlag) {
        base->palette = (uint8_t *)MEM_ALLOC_ZERO(kPaletteBlockBytes);
        // The second palette is the upper half of the same block and is never freed on its own.
        base->secondPalette = base->palette ? base->palette + kPaletteBlockBytes / 2 : nullptr;
        ok = base->palette != nullptr;
    }
    if (ok) {
        if (pixelMemory != nullptr) {
            // The caller's memory becomes the pixels; the borrowed flag keeps FreeBody from
            // freeing it.
            base->pixels = (uint8_t *)pixelMemory;
            base->borrowed = 1;
        } else {
            // Zeroed, so a new image starts as all zero bytes.
            base->pixels = (uint8_t *)MEM_ALLOC_ZERO((size_t)stride * height);
            ok = base->pixels != nullptr;
        }
    }
    if (ok && workBuffersFlag) {
        if (alphaFlag) {
            // The premultiplied plane has the pixel block's size and pitch, so one offset finds a
            // pixel in both.
            base->alphaPlane = (uint8_t *)MEM_ALLOC_ZERO((size_t)stride * height);
            ok = base->alphaPlane != nullptr;
        }
        if (ok && pixelType != MEMIMG_TYPE_CHAN8) {
            // A row needs at most width + 1 codes (one per pixel plus the end code); width + 5
            // bytes per row are allocated.
            int64_t bytes = ImageBlockBytes((int64_t)width + 5, height);
            base->runTable = bytes < 0 ? nullptr : (uint8_t *)MEM_ALLOC_ZERO((size_t)bytes);
            ok = base->runTable != nullptr;
        }
    }
    if (!ok) {
        // Nothing half-made stays behind.
        FreeBody(base);
        return -1;
    }

    // The view is marked valid only once the body is complete, and it covers the whole body.
    image->marker = kMemImgMarker;
    image->width = width;
    image->height = height;
    image->pixels = base->pixels;
    image->alphaPlane = base->alphaPlane;
    image->base = base;
    return 0;
}

int MakeScreenMemImg(MEMIMG *image, int width, int height, int pixelType) {
    if (image == nullptr) return -1;
    std::memset(image, 0, sizeof *image);
    // Any screen depth other than 16 bits gets 32-bit pixels.
    if (pixelType == -1)
        pixelType = g_graphics.memImgState.screenColourBits != 16 ? MEMIMG_TYPE_RGB32 : MEMIMG_TYPE_RGB16;
    // No transparent code, palette, alpha or work buffers, and the pitch is padded to 16.
    return SetupMemImg(image, width, height, -1, 0, pixelType, 0, 0, 0, nullptr);
}

void MakeSubMemImg(MEMIMG *image, const MEMIMG *parent, int x, int y, int width, int height) {
    if (image == nullptr || !IsMemImgValid(parent)) return;
    // The rectangle must lie wholly inside the parent view; otherwise `image` is left untouched.
    if (x < 0 || y < 0 || width < 0 || height < 0 || x + width > parent->width || y + height > parent->height) return;
    MEMIMGBASE *base = parent->base;
    // The offset is added to the parent view's pixels, so a view of a view is placed relative to
    // its parent, not the body's origin.
    size_t offset = (size_t)x * MemImgBytesPerPixel(base) + (size_t)y * base->pitch;
    image->marker = kMemImgMarker;
    image->width = width;
    image->height = height;
    image->pixels = parent->pixels + offset;
    image->alphaPlane = parent->alphaPlane ? parent->alphaPlane + offset : nullptr;
    image->base = base;
    // Each derived view holds a reference, and the body is freed when the last view is released.
    base->refCount += 1;
}

void ReleaseMemImg(MEMIMG *image) {
    if (image == nullptr || image->marker != kMemImgMarker || image->base == nullptr) return;
    MEMIMGBASE *base = image->base;
    // The marker is cleared, so a second release of the same view stops at the first check.
    if (--base->refCount <= 0) FreeBody(base);
    image->base = nullptr;
    image->marker = 0;
}

int IsMemImgValid(const MEMIMG *image) {
    return image != nullptr && image->marker == kMemImgMarker && image->base != nullptr ? 1 : 0;
}

namespace {

// Bytes filled from a pixel's start with a pixel of 2 or 4 bytes repeated: a block of 64 bytes of
// it copied whole (vector stores) as long as one fits, then its first bytes.
void RepeatPixelBytes(uint8_t *p, size_t n, uint32_t value, int bpp) {
    // For 2-byte pixels, the low half of the value is the pattern.
    const uint16_t half = (uint16_t)value;
    uint8_t block[64];
    // The block holds 32 or 16 whole copies starting at byte 0, so every 64-byte store begins on a
    // pixel boundary.
    for (int at = 0; at < 64; at += bpp) std::memcpy(block + at, bpp == 2 ? (const void *)&half : &value, (size_t)bpp);
    for (; n >= 64; n -= 64, p += 64) std::memcpy(p, block, 64);
    // The tail copies the first n bytes of the block; n is whole pixels, since the run is width ×
    // bpp.
    std::memcpy(p, block, n);
}

}  // namespace

void FillMemImg(MEMIMG *image, const RECT *rect, uint32_t value) {
    if (!IsMemImgValid(image)) return;
    RECT r = rect ? *rect : RECT{0, 0, image->width, image->height};
    if (!ClipRect(&r, image->width, image->height)) return;
    MEMIMGBASE *base = image->base;
    int bpp = MemImgBytesPerPixel(base);
    // 16-bit pixels use only the low 16 bits of the value.
    if (bpp == 2) value &= 0xFFFF;
    const size_t run = (size_t)(r.right - r.left) * (size_t)bpp;
    // A value whose bytes are all alike is a memset.
    const bool sameBytes =
        bpp == 1 || (bpp == 2 && (value & 0xFF) == value >> 8) || (bpp == 4 && value % 0x01010101u == 0);
    for (int y = r.top; y < r.bottom; ++y) {
        uint8_t *p = image->pixels + (size_t)y * base->pitch + (size_t)r.left * bpp;
        if (sameBytes) std::memset(p, (int)(value & 0xFF), run);
        else RepeatPixelBytes(p, run, value, bpp);
    }
    // The derived buffers no longer describe the pixels.
    base->runTableValid = 0;
    base->premultipliedValid = 0;
}

void CopyMemImg(MEMIMG *dst, const MEMIMG *src, const RECT *srcRect, int x, int y) {
    if (!IsMemImgValid(dst) || !IsMemImgValid(src)) return;
    RECT r = srcRect ? *srcRect : RECT{0, 0, src->width, src->height};
    // Source rectangle inside the source, then moved with the destination start.
    MoveStartsInside(r.left, x);
    MoveStartsInside(r.top, y);
    if (r.right > src->width) r.right = src->width;
    if (r.bottom > src->height) r.bottom = src->height;
    // The size is then cut to what fits from x and y in the destination: copying 100 pixels to x =
    // 50 in an 80-wide target keeps 30. A start past the edge leaves nothing, and the copy returns
    // below.
    if (r.right - r.left > dst->width - x) r.right = r.left + dst->width - x;
    if (r.bottom - r.top > dst->height - y) r.bottom = r.top + dst->height - y;
    if (r.right <= r.left || r.bottom <= r.top) return;
    COLOURFORMAT srcFormat, dstFormat;
    // Both formats carry their body's palette as 8-bit entries, so the converter can turn indices
    // into colours on either side.
    FormatWithPalette(src->base, &srcFormat);
    FormatWithPalette(dst->base, &dstFormat);
    const PIXELTARGET to{.pixels = dst->pixels, .pitch = dst->base->pitch, .format = &dstFormat, .x = x, .y = y};
    const PIXELSOURCE from{.pixels = src->pixels, .pitch = src->base->pitch, .format = &srcFormat, .rect = &r};
    // The destination's derived buffers are marked stale whatever the conversion returns.
    ConvertPixelBlock(&to, &from);
    dst->base->runTableValid = 0;
    dst->base->premultipliedValid = 0;
}

int CopyBaseImageToMemImg(BASEIMAGE *colour, BASEIMAGE *alpha, MEMIMG *image, int x, int y, int width, int height,
                          int srcX, int srcY, int ownAlphaFlag) {
    if (colour == nullptr || colour->pixels == nullptr || !IsMemImgValid(image)) return -1;
    // Compressed sources are expanded in place first; a failed expansion ends the copy.
    if (colour->colourFormat.formatCode != COLOURCODE_PLAIN && ExpandCompressedImage(colour) != 0) return -1;
    // An alpha image with no pixels, or one that fails to expand, is dropped, and the copy goes on
    // without it.
    if (alpha != nullptr && (alpha->pixels == nullptr ||
                             (alpha->colourFormat.formatCode != COLOURCODE_PLAIN && ExpandCompressedImage(alpha) != 0)))
        alpha = nullptr;
    MEMIMGBASE *base = image->base;
    int bpp = MemImgBytesPerPixel(base);
    // Marked stale up front, because every converting path below changes the pixels.
    base->runTableValid = 0;
    base->premultipliedValid = 0;

    // Destination rectangle, cut to the view and the source (and the alpha image).
    RECT dst{x, y, x + width, y + height};
    // Here the destination start is moved inside the view, and the source start moves with it.
    MoveStartsInside(dst.left, srcX);
    MoveStartsInside(dst.top, srcY);
    // Example: x = -4, width 20 and srcX 0 on a 10-wide view give dst.left 0 and srcX 4. Then w =
    // 10, which is cut again to colour->width - 4 if that is smaller.
    int w = (int)(dst.right < image->width ? dst.right : image->width) - dst.left;
    int h = (int)(dst.bottom < image->height ? dst.bottom : image->height) - dst.top;
    if (w > colour->width - srcX) w = colour->width - srcX;
    if (h > colour->height - srcY) h = colour->height - srcY;
    if (alpha != nullptr) {
        if (w > alpha->width - srcX) w = alpha->width - srcX;
        if (h > alpha->height - srcY) h = alpha->height - srcY;
    }
    RECT src{srcX, srcY, srcX + w, srcY + h};
    int result;
    if (w <= 0 || h <= 0) {
        result = -1;
    } else if (base->pixelType >= MEMIMG_TYPE_CHAN8) {
        // Channel bodies go through ConvertToChannel, which reads only the red field, so alpha and
        // transparency play no part.
        ConvertToChannel(image->pixels + (size_t)dst.top * base->pitch + (size_t)dst.left * bpp, base->pitch, bpp,
                         colour, src);
        result = 0;
    } else {
        COLOURFORMAT dstFormat = *base->colourFormat;
        // A palette body keeps the source's indices, matched against the source's palette.
        if (base->paletteFlag) std::memcpy(dstFormat.palette, colour->colourFormat.palette, sizeof dstFormat.palette);
        const PIXELTARGET to{
            .pixels = image->pixels, .pitch = base->pitch, .format = &dstFormat, .x = (int)dst.left, .y = (int)dst.top};
        PIXELSOURCE from{
            .pixels = colour->pixels, .pitch = colour->pitch, .format = &colour->colourFormat, .rect = &src};
        if (alpha != nullptr) {
            // With an alpha image, the alpha comes from it. Otherwise ownAlphaFlag and the body's
            // transparent code are handed to the converter.
            from.alpha = alpha->pixels;
            from.alphaPitch = alpha->pitch;
            from.alphaFormat = &alpha->colourFormat;
        } else {
            from.transparentFlag = ownAlphaFlag ? 1 : 0;
            from.transparentColour = base->transparentCode;
        }
        result = ConvertPixelBlock(&to, &from);
        // Every entry of the palette block is filled below, so all 256 are in use.
        if (base->paletteFlag && alpha == nullptr && result >= 0) base->paletteCount = 256;
    }

    // The palette block is rewritten from the source palette even when the conversion failed.
    // 32-bit bodies store 0x00RRGGBB; 16-bit bodies store 565 by dropping the low bits, so red
    // 0xFF gives 31.
    if (base->paletteFlag && base->palette != nullptr) {
        for (int i = 0; i < 256; ++i) {
            const PALETTEENTRY_BGRA &e = colour->colourFormat.palette[i];
            if (base->pixelType == MEMIMG_TYPE_RGB32) {
                StorePixelValue(base->palette + i * 4, 4, (uint32_t)e.red << 16 | (uint32_t)e.green << 8 | e.blue);
            } else {
                StorePixelValue(base->palette + i * 2, 2,
                                (uint32_t)(e.red >> 3) << 11 | (uint32_t)(e.green >> 2) << 5 | (e.blue >> 3));
            }
        }
        // The upper half mirrors the lower half.
        std::memcpy(base->secondPalette, base->palette, kPaletteBlockBytes / 2);
    }
    if (result < 0) return result;

    // The run table and premultiplied plane are rebuilt only when the copy covered the whole body
    // from its own first pixel; a partial copy leaves them marked stale.
    bool whole =
        image->pixels == base->pixels && dst.left == 0 && dst.top == 0 && w == base->width && h == base->height;
    // Channel types, and bodies made without work buffers, stop here.
    if (!whole || base->pixelType > MEMIMG_TYPE_RGB32 || base->runTable == nullptr) return 0;
    base->runTableValid = 1;
    if (base->alphaFlag && base->alphaPlane != nullptr) {
        // A premultiplied plane exists only for bodies with alpha that were made with work
        // buffers.
        BuildMemImgPremultiplied(base);
        base->premultipliedValid = 1;
    }
    BuildMemImgRunTable(base);
    return 0;
}

void BuildMemImgRunTable(MEMIMGBASE *base) {
    if (base->runTable == nullptr) return;
    int bpp = MemImgBytesPerPixel(base);
    uint8_t *out = base->runTable;
    for (int y = 0; y < base->height; ++y) {
        const uint8_t *p = base->pixels + (size_t)y * base->pitch;
        int x = 0;
        // Example: 70 opaque pixels then 3 clear give 127 (1 × 64 + 63), 69 (1 × 64 + 5), 2 (0 ×
        // 64 + 2), then the end code.
        while (x < base->width) {
            int kind = RunKind(base, p + (size_t)x * bpp, bpp);
            int n = 1;
            while (n < 64 && x + n < base->width && RunKind(base, p + (size_t)(x + n) * bpp, bpp) == kind) ++n;
            *out++ = (uint8_t)(kind * 64 + n - 1);
            x += n;
        }
        *out++ = MEMIMG_RUN_END;
    }
}

void BuildMemImgPremultiplied(MEMIMGBASE *base) {
    // Only bodies with alpha get past this check, and both of their types are 4 bytes per pixel,
    // which the loop below relies on.
    if (base->alphaPlane == nullptr || !base->alphaFlag) return;
    for (int y = 0; y < base->height; ++y) {
        const uint8_t *s = base->pixels + (size_t)y * base->pitch;
        uint8_t *d = base->alphaPlane + (size_t)y * base->pitch;
        for (int x = 0; x < base->width; ++x, s += 4, d += 4) {
            uint32_t v = LoadPixelValue(s, 4);
            uint32_t out;
            if (base->pixelType == MEMIMG_TYPE_RGB32) {
                // Each channel is multiplied by alpha and shifted right by 8, so 200 at alpha 128
                // gives 100; alpha itself is kept.
                uint32_t a = v >> 24;
                out = ((v & 0xFF) * a >> 8) | (((v >> 8) & 0xFF) * a >> 8) << 8 | (((v >> 16) & 0xFF) * a >> 8) << 16 |
                      a << 24;
            } else {
                // The 16-bit type keeps alpha in the third byte. Each 565 field is scaled in place
                // and masked back to its own bits, and the alpha byte is copied through.
                uint32_t a = (v >> 16) & 0xFF;
                out = (((v & 0xF800) * a >> 8) & 0xF800) | (((v & 0x07E0) * a >> 8) & 0x07E0) |
                      (((v & 0x001F) * a >> 8) & 0x001F) | (v & 0xFF0000);
            }
            StorePixelValue(d, 4, out);
        }
    }
}
