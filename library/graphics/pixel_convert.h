// Moving pixels between blocks of different colour formats, and the scaling blits.
#pragma once

#include <cstdint>

#include "library/graphics/base_image.h"
#include "platform/windef.h"

enum : int {
    DITHER_NONE = 0,
    DITHER_ORDERED = 1,  // 4 x 4 ordered dithering where a channel is narrowed
    DITHER_CARRY = 2,    // running sum of the dropped bits
};

// Where the conversion blit writes: a block of pixels in its format, the place the source
// rectangle's first pixel lands on, and how the colours are written.
struct PIXELTARGET {
    void *pixels = nullptr;
    int pitch = 0;
    const COLOURFORMAT *format = nullptr;
    int x = 0, y = 0;
    int ditherMode = DITHER_NONE;
    int colourOff = 0;     // 1: the colour channels are written 0, only the alpha counts
    int paletteRemap = 0;  // 1: index to index by the nearest colour of the target's palette
};

// What the conversion blit reads: a rectangle of a block in its format, an optional alpha image
// aligned with it (null format = none) whose red channel gives the alpha, and how pixels are
// taken.
struct PIXELSOURCE {
    const void *pixels = nullptr;
    int pitch = 0;
    const COLOURFORMAT *format = nullptr;
    const RECT *rect = nullptr;
    const void *alpha = nullptr;
    int alphaPitch = 0;
    const COLOURFORMAT *alphaFormat = nullptr;
    int mirror = 0;
    int transparentFlag = 0;  // 1: the key colour reads as alpha 0
    uint32_t transparentColour = 0;
    int redAsAlpha = 0;  // 1: the red channel is the alpha
    int skipFlag = 0;    // 1: pixels of the key colour are not written
};

// The conversion blit. 0, or -1 for an empty source rectangle or a missing block.
int ConvertPixelBlock(const PIXELTARGET *dst, const PIXELSOURCE *src);

int CopyBaseImageRect(int srcX, int srcY, int width, int height, int dstX, int dstY, BASEIMAGE *src, BASEIMAGE *dst);
int StretchBaseImage(int sx1, int sy1, int sx2, int sy2, BASEIMAGE *src, int dx1, int dy1, int dx2, int dy2,
                     BASEIMAGE *dst, int bilinear);
int HalveBaseImageBlt(const COLOURFORMAT *format, void *dst, int dstPitch, const void *src, int srcPitch, int width,
                      int height);
