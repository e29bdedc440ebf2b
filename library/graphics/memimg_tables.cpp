// The software renderer's lookup tables and the colour formats of the image pixel types.
#include "library/graphics/memimg.h"
#include "library/graphics/graphics_state.h"

namespace {

// [type 0..1][alpha][palette], then the two single-channel types.
struct MEMIMGFORMATS {
    // One flag per slot: a slot's format is built on its first request and the flag stops it from
    // being built again. `g_formats` has static storage, so every flag starts false.
    bool made[2][2][2];
    COLOURFORMAT colour[2][2][2];
    bool channelMade[2];
    COLOURFORMAT channel[2];
};

MEMIMGFORMATS g_formats;

void MakeColourFormat(COLOURFORMAT *f, int type, int alpha, int palette) {
    if (type == MEMIMG_TYPE_RGB16) {
        // With alpha and no palette the 5-6-5 colour keeps the low 16 bits and alpha sits in
        // 0xFF0000, which makes the pixel 32 bits wide. Without alpha it stays 16 bits.
        MakeColourFormatFromMasks(f, alpha && !palette ? 32 : 16, 0xF800, 0x07E0, 0x001F, alpha ? 0xFF0000u : 0);
    } else {
        MakeColourFormatFromMasks(f, 32, 0xFF0000, 0xFF00, 0xFF, alpha ? 0xFF000000u : 0);
    }
    if (palette) {
        // Indices into a palette of the same channel layout.
        f->bitsPerPixel = 8;
        f->bytesPerPixel = 1;
        // A one-byte index has no unused bits, so the free field is cleared.
        f->freeMask = 0;
        f->freeShift = 0;
        f->freeWidth = 0;
    }
}

}  // namespace

const COLOURFORMAT *GetMemImgColourFormat(int pixelType, int alphaFlag, int paletteFlag) {
    if (pixelType == MEMIMG_TYPE_CHAN8 || pixelType == MEMIMG_TYPE_CHAN16) {
        int i = pixelType - MEMIMG_TYPE_CHAN8;
        if (!g_formats.channelMade[i]) {
            uint32_t m = i == 0 ? 0xFFu : 0xFFFFu;
            // All four masks are the same, so the single channel reads as red, green, blue and
            // alpha alike.
            MakeColourFormatFromMasks(&g_formats.channel[i], i == 0 ? 8 : 16, m, m, m, m);
            g_formats.channelMade[i] = true;
        }
        // The pointer refers to the shared slot, so it stays valid for the rest of the program.
        return &g_formats.channel[i];
    }
    // Any type other than RGB32 (the channel types have already returned) uses the first slot of
    // the type index.
    int t = pixelType == MEMIMG_TYPE_RGB32 ? 1 : 0;
    int a = alphaFlag ? 1 : 0;
    int p = paletteFlag ? 1 : 0;
    if (!g_formats.made[t][a][p]) {
        MakeColourFormat(&g_formats.colour[t][a][p], t, a, p);
        g_formats.made[t][a][p] = true;
    }
    return &g_formats.colour[t][a][p];
}

void InitMemImgTables() {
    MEMIMGSTATE &s = g_graphics.memImgState;
    if (s.built) return;
    for (int i = 0; i < 256; ++i) {
        // Integer division truncates toward zero, as the kernels expect for negative differences.
        for (int j = 0; j < 511; ++j) s.signedProductTable[i][j] = (j - 255) * i / 255;
        // Column 511 lies past the last difference and is set to 0.
        s.signedProductTable[i][511] = 0;
        // i * j / 255 scales j by i / 255. For example, 255 * 255 gives 255, and 128 * 128 gives
        // 16384 / 255 = 64.
        for (int j = 0; j < 256; ++j) s.productTable[i][j] = i * j / 255;
    }
    for (int n = 0; n < 64; ++n)
        for (int r = 0; r < 64; ++r)
            for (int c = 0; c < 64; ++c) s.blendTable6[n][r][c] = (uint8_t)((r * n + c * (63 - n)) / 63);
    // The flag is set only after every table is filled, so the early return above never sees
    // partly filled tables.
    s.built = 1;
}

void SetBlendGraphThreshold(int border, int range) {
    border = border < 0 ? 0 : border > 255 ? 255 : border;
    range = range < 0 ? 0 : range > 255 ? 255 : range;
    int r = range + 1;
    // Both inputs are clamped to 0..255 first. With range 255, r is 256 and a is 2 * border, so v
    // = i + 256 - 2 * border. Border 128 then gives the identity, and border 0 gives 255
    // everywhere. With border 128 and range 63, r is 64 and a is 640, so v = 4i - 384. That is 0
    // up to i = 96 and reaches 255 at i = 160.
    int a = (65536 / r + 256) * border / 256;
    for (int i = 0; i < 256; ++i) {
        int v = 256 * i / r + 256 - a;
        // Each entry is clamped to 0..255 before it is narrowed to a byte.
        g_graphics.memImgState.blendGraphTable[i] = (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v);
    }
}
