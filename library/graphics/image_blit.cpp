// Copies between BASEIMAGEs: clipped rectangle copy, scaling copy and 2:1 reduction.
#include <cstring>
#include <initializer_list>

#include "library/graphics/pixel_convert.h"

// Clips the rectangle against both images, then hands what is left to ConvertPixelBlock, which
// converts between the two colour formats. Returns -1 only when an image cannot be expanded; a
// rectangle clipped to nothing returns 0 and copies nothing.
int CopyBaseImageRect(int srcX, int srcY, int width, int height, int dstX, int dstY, BASEIMAGE *src, BASEIMAGE *dst) {
    if (ExpandCompressedImage(src) != 0 || ExpandCompressedImage(dst) != 0) return -1;
    // The 64-bit copies keep sums such as dstX + width from overflowing int in the comparisons
    // below.
    int64_t sx = srcX, sy = srcY, w = width, h = height, dx = dstX, dy = dstY;
    // A negative source origin shifts the destination by the same amount and shortens the width:
    // srcX -5, width 20, dstX 10 becomes srcX 0, width 15, dstX 15.
    if (sx < 0) {
        dx -= sx;
        w += sx;
        sx = 0;
    }
    if (sy < 0) {
        dy -= sy;
        h += sy;
        sy = 0;
    }
    // The destination side works the same way: dstX -3 moves the source origin on by 3 and
    // shortens the width by 3.
    if (dx < 0) {
        sx -= dx;
        w += dx;
        dx = 0;
    }
    if (dy < 0) {
        sy -= dy;
        h += dy;
        dy = 0;
    }
    // Once the origins are non-negative, each far edge trims the size to whichever image ends
    // first.
    if (dx + w > dst->width) w = dst->width - dx;
    if (dy + h > dst->height) h = dst->height - dy;
    if (sx + w > src->width) w = src->width - sx;
    if (sy + h > src->height) h = src->height - sy;
    if (w <= 0 || h <= 0 || src->pixels == nullptr || dst->pixels == nullptr) return 0;
    RECT r{(LONG)sx, (LONG)sy, (LONG)(sx + w), (LONG)(sy + h)};
    const PIXELTARGET to{.pixels = dst->pixels,
                         .pitch = dst->pitch,
                         .format = &dst->colourFormat,
                         .x = (int)dx,
                         .y = (int)dy,
                         .paletteRemap = 1};
    const PIXELSOURCE from{.pixels = src->pixels, .pitch = src->pitch, .format = &src->colourFormat, .rect = &r};
    ConvertPixelBlock(&to, &from);
    return 0;
}

namespace {

// True only for a non-empty rectangle lying wholly inside the image, with x2 and y2 exclusive.
bool InsideImage(const BASEIMAGE *image, int x1, int y1, int x2, int y2) {
    return x1 >= 0 && y1 >= 0 && x1 < x2 && y1 < y2 && x2 <= image->width && y2 <= image->height;
}

// Decides whether pixels can be copied byte for byte: the same pixel size and masks, or for 1-byte
// pixels the same palette.
bool SameLayout(const COLOURFORMAT &a, const COLOURFORMAT &b) {
    if (a.bytesPerPixel != b.bytesPerPixel) return false;
    if (a.bytesPerPixel == 1) return std::memcmp(a.palette, b.palette, sizeof(a.palette)) == 0;
    return a.redMask == b.redMask && a.greenMask == b.greenMask && a.blueMask == b.blueMask &&
           a.alphaMask == b.alphaMask && a.freeMask == b.freeMask;
}

}  // namespace

// Scales a source rectangle onto a destination rectangle, taking the nearest pixel or, with
// bilinear set, blending four neighbours. Both rectangles must lie inside their images or -1 is
// returned; equal sizes go straight to CopyBaseImageRect.
int StretchBaseImage(int sx1, int sy1, int sx2, int sy2, BASEIMAGE *src, int dx1, int dy1, int dx2, int dy2,
                     BASEIMAGE *dst, int bilinear) {
    if (ExpandCompressedImage(src) != 0 || ExpandCompressedImage(dst) != 0) return -1;
    if (!InsideImage(src, sx1, sy1, sx2, sy2) || !InsideImage(dst, dx1, dy1, dx2, dy2)) return -1;
    int sw = sx2 - sx1, sh = sy2 - sy1, dw = dx2 - dx1, dh = dy2 - dy1;
    if (sw == dw && sh == dh) return CopyBaseImageRect(sx1, sy1, sw, sh, dx1, dy1, src, dst);

    // The source step per destination pixel is in 16.16 fixed point: 100 source pixels over 200
    // gives 0x8000, so each source pixel is used twice.
    int64_t stepX = ((int64_t)sw << 16) / dw, stepY = ((int64_t)sh << 16) / dh;
    // A nearest-pixel copy between matching layouts skips the read and write conversion and moves
    // raw bytes.
    bool raw = !bilinear && SameLayout(src->colourFormat, dst->colourFormat);
    int bytes = src->colourFormat.bytesPerPixel;
    int64_t py = (int64_t)sy1 << 16;
    for (int y = dy1; y < dy2; ++y, py += stepY) {
        int64_t px = (int64_t)sx1 << 16;
        int iy = (int)(py >> 16);
        for (int x = dx1; x < dx2; ++x, px += stepX) {
            int ix = (int)(px >> 16);
            if (raw) {
                std::memcpy(dst->pixels + (size_t)y * dst->pitch + (size_t)x * bytes,
                            src->pixels + (size_t)iy * src->pitch + (size_t)ix * bytes, (size_t)bytes);
                continue;
            }
            int c[4][4] = {};
            if (!bilinear) {
                ReadBaseImagePixel(src, ix, iy, &c[0][0], &c[0][1], &c[0][2], &c[0][3]);
                WriteBaseImagePixel(dst, x, y, c[0][0], c[0][1], c[0][2], c[0][3]);
                continue;
            }
            // Neighbours past the right or bottom edge reuse the edge pixel.
            int ix1 = ix + 1 < src->width ? ix + 1 : ix, iy1 = iy + 1 < src->height ? iy + 1 : iy;
            ReadBaseImagePixel(src, ix, iy, &c[0][0], &c[0][1], &c[0][2], &c[0][3]);
            ReadBaseImagePixel(src, ix1, iy, &c[1][0], &c[1][1], &c[1][2], &c[1][3]);
            ReadBaseImagePixel(src, ix, iy1, &c[2][0], &c[2][1], &c[2][2], &c[2][3]);
            ReadBaseImagePixel(src, ix1, iy1, &c[3][0], &c[3][1], &c[3][2], &c[3][3]);
            // The fractions give the position inside the source pixel, from 0 to 0xFFFF; each
            // weight is the product of the two opposite distances, brought back to 16 bits.
            uint64_t fx = (uint64_t)(px & 0xFFFF), fy = (uint64_t)(py & 0xFFFF);
            uint64_t weight[4] = {((0xFFFF - fx) * (0xFFFF - fy)) >> 16, (fx * (0xFFFF - fy)) >> 16,
                                  ((0xFFFF - fx) * fy) >> 16, (fx * fy) >> 16};
            int out[4];
            // Each channel is the weighted sum of the four neighbours, shifted back down by 16
            // bits.
            for (int k = 0; k < 4; ++k) {
                uint64_t sum = 0;
                for (int n = 0; n < 4; ++n) sum += (uint64_t)c[n][k] * weight[n];
                out[k] = (int)(sum >> 16);
            }
            WriteBaseImagePixel(dst, x, y, out[0], out[1], out[2], out[3]);
        }
    }
    return 0;
}

namespace {

// Channel-wise mean of n pixels (2 or 4) within each mask; the free bits are set.
uint32_t MeanPixel(const COLOURFORMAT &f, const uint32_t *p, int n) {
    // Dividing by 2 or 4 is done as a shift; masking before summing keeps one channel from
    // carrying into the next, and the 64-bit sum holds four 32-bit values.
    int shift = n == 4 ? 2 : 1;
    uint32_t out = f.freeMask;
    for (uint32_t mask : {f.redMask, f.greenMask, f.blueMask, f.alphaMask}) {
        if (mask == 0) continue;
        uint64_t sum = 0;
        for (int i = 0; i < n; ++i) sum += p[i] & mask;
        out |= (uint32_t)(sum >> shift) & mask;
    }
    return out;
}

}  // namespace

// Halves an image in each dimension by averaging 2x2 blocks, while a dimension of 1 stays 1. Odd
// sizes other than 1 return -1; pixel sizes other than 2 or 4 bytes return 0 without writing.
int HalveBaseImageBlt(const COLOURFORMAT *format, void *dst, int dstPitch, const void *src, int srcPitch, int width,
                      int height) {
    if (width <= 0 || height <= 0) return -1;
    if ((width & 1 && width != 1) || (height & 1 && height != 1)) return -1;
    int bytes = format->bytesPerPixel;
    if (bytes != 2 && bytes != 4) return 0;
    const uint8_t *s = (const uint8_t *)src;
    uint8_t *d = (uint8_t *)dst;
    // Width 1 and height 8 give stepX 1 and stepY 2, so the output is 1 by 4 and each output pixel
    // comes from two pixels.
    int stepX = width == 1 ? 1 : 2, stepY = height == 1 ? 1 : 2;
    int outW = width == 1 ? 1 : width / 2, outH = height == 1 ? 1 : height / 2;
    for (int y = 0; y < outH; ++y) {
        for (int x = 0; x < outW; ++x) {
            uint32_t p[4];
            int n = 0;
            for (int j = 0; j < stepY; ++j)
                for (int i = 0; i < stepX; ++i)
                    p[n++] =
                        LoadPixelValue(s + (size_t)(y * stepY + j) * srcPitch + (size_t)(x * stepX + i) * bytes, bytes);
            // A 1x1 image is copied unchanged.
            uint32_t v = n == 1 ? p[0] : MeanPixel(*format, p, n);
            StorePixelValue(d + (size_t)y * dstPitch + (size_t)x * bytes, bytes, v);
        }
    }
    return 0;
}
