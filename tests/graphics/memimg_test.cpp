/*
 * Tests the in-memory image layer. SetupMemImg builds a shared body holding the pitch, flags,
 * palette, run table and alpha plane, and MakeSubMemImg adds views that point into that body and
 * raise its refCount. FillMemImg, CopyMemImg and CopyBaseImageToMemImg then write pixels through a
 * view. The helpers read and write raw pixel values using the body's pitch and bytes per pixel,
 * and Image releases its view when it leaves scope. Tests that read the global tables or screen
 * bits go through g_graphics, which every test shares.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "library/graphics/graphics_state.h"
#include "library/graphics/memimg.h"

namespace {

// Addresses a pixel as pixels + y × pitch + x × bytes-per-pixel. The pitch comes from the body, so
// on a sub-view the rows step by the parent's pitch from the view's own start.
uint32_t Pixel(const MEMIMG &m, int x, int y) {
    int bpp = MemImgBytesPerPixel(m.base);
    return LoadPixelValue(m.pixels + (size_t)y * m.base->pitch + (size_t)x * bpp, bpp);
}
void SetPixel(MEMIMG &m, int x, int y, uint32_t v) {
    int bpp = MemImgBytesPerPixel(m.base);
    StorePixelValue(m.pixels + (size_t)y * m.base->pitch + (size_t)x * bpp, bpp, v);
}

// One row of the run table, up to and with its end code.
std::vector<uint8_t> RunRow(const MEMIMGBASE *base, int row) {
    // Skips the earlier rows: each row ends at its first byte that is not below MEMIMG_RUN_END,
    // and the post-increment also steps past that byte.
    const uint8_t *p = base->runTable;
    for (int r = 0; r < row; ++r)
        while (*p++ < MEMIMG_RUN_END) {}
    std::vector<uint8_t> out;
    // A do-while pushes the byte before testing it, so the end byte is the last element of the
    // result.
    do out.push_back(*p);
    while (*p++ < MEMIMG_RUN_END);
    return out;
}

// Owns one view and releases it at scope end. Tests that must control the order of releases use
// plain MEMIMG variables instead.
struct Image {
    MEMIMG m{};
    ~Image() { ReleaseMemImg(&m); }
};

}  // namespace

// With a pitch of -1, the cases expect the row bytes rounded up to a multiple of 16 (100 × 2 = 200
// → 208, 3 → 16). They expect a pitchShift of log2(pitch) only when the pitch equals the row bytes
// rounded up to a power of two: 400 → 512 with pitch 512 gives 9, while pitch 400 gives -1.
TEST(MemImg, PitchAndPitchShift) {
    struct Case {
        int width, type, pitch, alpha, wantPitch, wantShift;
    } cases[] = {
        {100, MEMIMG_TYPE_RGB16, -1, 0, 208, -1},  {128, MEMIMG_TYPE_RGB16, -1, 0, 256, 8},
        {64, MEMIMG_TYPE_RGB16, -1, 1, 256, 8},  // 4 bytes with alpha
        {3, MEMIMG_TYPE_CHAN8, -1, 0, 16, -1},   // row data 3: 4 is not the pitch
        {16, MEMIMG_TYPE_CHAN8, -1, 0, 16, 4},     {100, MEMIMG_TYPE_RGB32, 512, 0, 512, 9},
        {100, MEMIMG_TYPE_RGB32, 400, 0, 400, -1},
    };
    for (const Case &c : cases) {
        Image img;
        // The width streamed after each expectation names the failing case.
        ASSERT_EQ(SetupMemImg(&img.m, c.width, 10, c.pitch, 0, c.type, 0, c.alpha, 0, nullptr), 0);
        EXPECT_EQ(img.m.base->pitch, c.wantPitch) << c.width;
        EXPECT_EQ(img.m.base->pitchShift, c.wantShift) << c.width;
        EXPECT_EQ(IsMemImgValid(&img.m), 1);
    }
}

TEST(MemImg, SetupRefusesValidViewAndBadPitch) {
    Image img;
    ASSERT_EQ(SetupMemImg(&img.m, 4, 4, -1, 0, MEMIMG_TYPE_RGB32, 0, 0, 0, nullptr), 0);
    MEMIMGBASE *base = img.m.base;
    // A second setup on a view that is still valid fails with -1 and must leave its body pointer
    // unchanged.
    EXPECT_EQ(SetupMemImg(&img.m, 4, 4, -1, 0, MEMIMG_TYPE_RGB32, 0, 0, 0, nullptr), -1);
    EXPECT_EQ(img.m.base, base);
    MEMIMG small{};
    // An explicit pitch of 8 is below the 4 × 4 = 16 row bytes, so setup fails and the view stays
    // invalid.
    EXPECT_EQ(SetupMemImg(&small, 4, 4, 8, 0, MEMIMG_TYPE_RGB32, 0, 0, 0, nullptr), -1);  // pitch < row
    EXPECT_EQ(IsMemImgValid(&small), 0);
}

TEST(MemImg, FlagsAndBuffersByType) {
    Image chan, pal, alpha;
    // With all three flags after the type set, a CHAN8 body keeps none of them: no palette, no
    // alpha and no run table.
    ASSERT_EQ(SetupMemImg(&chan.m, 8, 2, -1, 0, MEMIMG_TYPE_CHAN8, 1, 1, 1, nullptr), 0);
    EXPECT_EQ(chan.m.base->paletteFlag, 0);
    EXPECT_EQ(chan.m.base->alphaFlag, 0);
    EXPECT_EQ(chan.m.base->runTable, nullptr);
    // With the same flags, an RGB16 body takes the palette. Its pixels become one byte, alpha is
    // dropped, and the second palette begins 1024 bytes after the first.
    ASSERT_EQ(SetupMemImg(&pal.m, 8, 2, -1, 0, MEMIMG_TYPE_RGB16, 1, 1, 1, nullptr), 0);
    EXPECT_EQ(pal.m.base->alphaFlag, 0);
    EXPECT_EQ(pal.m.base->secondPalette, pal.m.base->palette + 1024);
    EXPECT_EQ(pal.m.base->colourFormat->bytesPerPixel, 1);
    EXPECT_NE(pal.m.base->runTable, nullptr);
    // Without the palette flag, alpha is kept. It adds an alpha plane and widens the RGB16 pixels
    // to 4 bytes, with the alpha in bits 16 to 23.
    ASSERT_EQ(SetupMemImg(&alpha.m, 8, 2, -1, 0, MEMIMG_TYPE_RGB16, 0, 1, 1, nullptr), 0);
    EXPECT_NE(alpha.m.alphaPlane, nullptr);
    EXPECT_EQ(alpha.m.base->colourFormat->bytesPerPixel, 4);
    EXPECT_EQ(alpha.m.base->colourFormat->alphaMask, 0xFF0000u);

    // memory is declared before borrowed, so the array is still alive when borrowed's destructor
    // releases the view. A pitch of 16 is exactly 4 pixels of 4 bytes, so the 16 words hold the
    // whole 4 × 4 image.
    uint32_t memory[16] = {};
    Image borrowed;
    ASSERT_EQ(SetupMemImg(&borrowed.m, 4, 4, 16, 0, MEMIMG_TYPE_RGB32, 0, 0, 0, memory), 0);
    EXPECT_EQ(borrowed.m.base->borrowed, 1);
    FillMemImg(&borrowed.m, nullptr, 0x123456);
    // memory[15] is the last pixel, so the fill reached the end of the caller's buffer.
    EXPECT_EQ(memory[15], 0x123456u);
}

// Each triple of arguments selects a fixed format: 16-bit 5-6-5, 32-bit with an alpha byte, 8-bit,
// and a 2-byte format whose red and alpha masks both cover all 16 bits.
TEST(MemImg, ColourFormatsOfPixelTypes) {
    const COLOURFORMAT *f = GetMemImgColourFormat(0, 0, 0);
    EXPECT_EQ(f->bitsPerPixel, 16);
    EXPECT_EQ(f->redMask, 0xF800u);
    f = GetMemImgColourFormat(1, 1, 0);
    EXPECT_EQ(f->bitsPerPixel, 32);
    EXPECT_EQ(f->alphaMask, 0xFF000000u);
    f = GetMemImgColourFormat(1, 0, 1);
    EXPECT_EQ(f->bitsPerPixel, 8);
    EXPECT_EQ(f->blueMask, 0xFFu);
    f = GetMemImgColourFormat(3, 0, 0);
    EXPECT_EQ(f->bytesPerPixel, 2);
    EXPECT_EQ(f->redMask, 0xFFFFu);
    EXPECT_EQ(f->alphaMask, 0xFFFFu);
    // Equal arguments return the same pointer, so callers may compare formats by address.
    EXPECT_EQ(GetMemImgColourFormat(0, 0, 0), GetMemImgColourFormat(0, 0, 0));  // built once
}

// These are plain MEMIMG variables, not Image wrappers, because the test releases the parent
// before its sub-views. The parent is 10 × 8. A view at x 5 with width 6 ends at 11, and one at y
// 1 with height 8 ends at 9, so each passes the edge by one and comes back invalid.
TEST(MemImg, SubViewsShareTheBodyAndStayInside) {
    MEMIMG parent{}, sub{}, outside{}, nested{};
    ASSERT_EQ(SetupMemImg(&parent, 10, 8, -1, 0, MEMIMG_TYPE_RGB16, 0, 0, 0, nullptr), 0);
    MakeSubMemImg(&outside, &parent, 5, 0, 6, 8);  // one past the right edge
    EXPECT_EQ(IsMemImgValid(&outside), 0);
    MakeSubMemImg(&outside, &parent, 0, 1, 10, 8);
    EXPECT_EQ(IsMemImgValid(&outside), 0);
    // This view (5, 2, 5, 6) ends exactly at the parent's right and bottom edges, so it is valid.
    // It starts 5 × 2 bytes and 2 rows into the parent's pixels.
    MakeSubMemImg(&sub, &parent, 5, 2, 5, 6);
    ASSERT_EQ(IsMemImgValid(&sub), 1);
    EXPECT_EQ(sub.pixels, parent.pixels + 5 * 2 + 2 * parent.base->pitch);
    EXPECT_EQ(sub.alphaPlane, nullptr);
    // Parent plus sub give 2. The nested view made next raises the count to 3, as the value after
    // the parent's release shows.
    EXPECT_EQ(parent.base->refCount, 2);
    MakeSubMemImg(&nested, &sub, 1, 1, 2, 2);
    // Offsets add up: (1, 1) inside the sub at (5, 2) is (6, 3) in the parent.
    EXPECT_EQ(nested.pixels, parent.pixels + 6 * 2 + 3 * parent.base->pitch);

    // The fill covers parent columns 5–9 and rows 2–7. The four checks take pixels inside its
    // corners and the neighbours just outside them.
    FillMemImg(&sub, nullptr, 0xF800);
    EXPECT_EQ(Pixel(parent, 4, 2), 0u);
    EXPECT_EQ(Pixel(parent, 5, 2), 0xF800u);
    EXPECT_EQ(Pixel(parent, 9, 7), 0xF800u);
    EXPECT_EQ(Pixel(parent, 5, 1), 0u);

    // The parent goes first; the body lives on for the sub-views (ASan checks the accesses).
    ReleaseMemImg(&parent);
    // The released parent view is invalid, but the count only drops to 2: sub and nested still
    // hold the body, and their writes still reach its memory.
    EXPECT_EQ(IsMemImgValid(&parent), 0);
    EXPECT_EQ(sub.base->refCount, 2);
    FillMemImg(&nested, nullptr, 0x1F);
    EXPECT_EQ(Pixel(sub, 1, 1), 0x1Fu);
    ReleaseMemImg(&sub);
    // Releasing an already released view leaves the count alone, so nested's release below brings
    // it from 1 to 0.
    ReleaseMemImg(&sub);  // invalid now: nothing
    EXPECT_EQ(nested.base->refCount, 1);
    ReleaseMemImg(&nested);
}

TEST(MemImg, FillClipsAndWritesEachWidth) {
    for (int type : {MEMIMG_TYPE_RGB16, MEMIMG_TYPE_RGB32, MEMIMG_TYPE_CHAN8}) {
        Image img;
        ASSERT_EQ(SetupMemImg(&img.m, 6, 4, -1, 0, type, 0, 0, 0, nullptr), 0);
        // The rectangle is clipped to columns 0–2 and rows 1–3 of the 6 × 4 image.
        RECT r{-2, 1, 3, 10};
        FillMemImg(&img.m, &r, 0xAABBCCDD);
        // The value is cut to the pixel width: the low 16 bits for RGB16, the low 8 for CHAN8, all
        // 32 bits for RGB32.
        uint32_t want = type == MEMIMG_TYPE_RGB16 ? 0xCCDD : type == MEMIMG_TYPE_CHAN8 ? 0xDD : 0xAABBCCDD;
        EXPECT_EQ(Pixel(img.m, 0, 1), want);
        EXPECT_EQ(Pixel(img.m, 2, 3), want);
        EXPECT_EQ(Pixel(img.m, 3, 1), 0u);
        EXPECT_EQ(Pixel(img.m, 0, 0), 0u);
    }
}

// Fills store many pixels at a time: every pixel of a wide rectangle, whatever its start and
// width, takes the value, and no pixel beside it changes.
TEST(MemImg, FillWritesEveryPixelOfWideRowsAndNoOther) {
    // The widths and starts vary (131, 129, 65, 1 and 83 pixels, from x 0, 1, 3, 17 and 64), so
    // rows begin and end at many different offsets. {64, 2, 65, 3} is a single pixel.
    const RECT rects[] = {{0, 0, 131, 5}, {1, 1, 130, 4}, {3, 0, 68, 2}, {64, 2, 65, 3}, {17, 4, 100, 5}};
    for (int type : {MEMIMG_TYPE_RGB16, MEMIMG_TYPE_RGB32})
        for (int alpha : {0, 1})
            for (uint32_t value : {0x12345678u, 0x00ABABABu, 0u, 0xFFFFFFFFu, 0x5A5Au})
                for (const RECT &r : rects) {
                    SCOPED_TRACE(testing::Message()
                                 << "type " << type << " alpha " << alpha << " value " << value << " rect " << r.left
                                 << "," << r.top << "," << r.right << "," << r.bottom);
                    Image img;
                    ASSERT_EQ(SetupMemImg(&img.m, 131, 5, -1, 0, type, 0, alpha, 0, nullptr), 0);
                    const int bpp = MemImgBytesPerPixel(img.m.base);
                    // Every pixel first gets a known non-zero value cut to the pixel width. A
                    // pixel left unwritten then differs from any value of 0 or all ones, and a
                    // stray write outside the rectangle shows as a change.
                    const uint32_t mask = bpp == 2 ? 0xFFFFu : 0xFFFFFFFFu, under = 0x9C3E71B5u & mask;
                    for (int y = 0; y < 5; ++y)
                        for (int x = 0; x < 131; ++x) SetPixel(img.m, x, y, under);
                    FillMemImg(&img.m, &r, value);
                    int wrong = 0;
                    for (int y = 0; y < 5; ++y)
                        for (int x = 0; x < 131; ++x) {
                            const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                            wrong += Pixel(img.m, x, y) != (inside ? value & mask : under);
                        }
                    EXPECT_EQ(wrong, 0);
                }
}

// Source pixel (x, y) holds 0x00FF8040 + x + 4y, so each pixel's low byte tells where it came
// from.
TEST(MemImg, CopyConvertsAndClips) {
    Image src32, dst16, dst32;
    ASSERT_EQ(SetupMemImg(&src32.m, 4, 3, -1, 0, MEMIMG_TYPE_RGB32, 0, 0, 0, nullptr), 0);
    ASSERT_EQ(SetupMemImg(&dst16.m, 3, 3, -1, 0, MEMIMG_TYPE_RGB16, 0, 0, 0, nullptr), 0);
    ASSERT_EQ(SetupMemImg(&dst32.m, 4, 3, -1, 0, MEMIMG_TYPE_RGB32, 0, 0, 0, nullptr), 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) SetPixel(src32.m, x, y, 0x00FF8040u + (uint32_t)(x + 4 * y));
    CopyMemImg(&dst16.m, &src32.m, nullptr, 1, -1);
    // Source row 1 lands on row 0, from x 1; only two columns fit.
    EXPECT_EQ(Pixel(dst16.m, 0, 0), 0u);
    // This is source (0, 1) = 0x00FF8044 in 5-6-5: 0xFF >> 3 = 31, 0x80 >> 2 = 32, 0x44 >> 3 = 8.
    EXPECT_EQ(Pixel(dst16.m, 1, 0), (31u << 11) | (32u << 5) | 8u);
    // Source (1, 2) = 0x00FF8049 gives blue 0x49 >> 3 = 9.
    EXPECT_EQ(Pixel(dst16.m, 2, 1), (31u << 11) | (32u << 5) | 9u);
    EXPECT_EQ(Pixel(dst16.m, 1, 2), 0u);

    // The part is the 2 × 2 block at (1, 1) placed at (0, 0), so dst (0, 0) is source (1, 1) = …45
    // and dst (1, 1) is source (2, 2) = …4A. Only the low 24 bits are compared.
    RECT part{1, 1, 3, 3};
    CopyMemImg(&dst32.m, &src32.m, &part, 0, 0);
    EXPECT_EQ(Pixel(dst32.m, 0, 0) & 0xFFFFFF, 0x00FF8045u);
    EXPECT_EQ(Pixel(dst32.m, 1, 1) & 0xFFFFFF, 0x00FF804Au);
    EXPECT_EQ(Pixel(dst32.m, 2, 0), 0u);
}

TEST(MemImg, PaletteBodiesTakeThePaletteInTheirForm) {
    BASEIMAGE src{};
    COLOURFORMAT pal{};
    MakeColourFormatPalette8(&pal);
    // Entries are stored as blue, green, red, so entry 1 reads back as 0x00FF8040 and entry 2 as
    // pure blue.
    pal.palette[1] = {0x40, 0x80, 0xFF, 0};  // blue, green, red
    pal.palette[2] = {0xFF, 0x00, 0x00, 0};
    ASSERT_EQ(AllocBaseImage(4, 2, &pal, &src), 0);
    src.pixels[0] = 1;
    src.pixels[1] = 2;
    for (int type : {MEMIMG_TYPE_RGB16, MEMIMG_TYPE_RGB32}) {
        Image img;
        // With the palette flag set, pixels hold indices, and the body keeps the palette already
        // converted to its own 4- or 2-byte form.
        ASSERT_EQ(SetupMemImg(&img.m, 4, 2, -1, 0, type, 1, 0, 1, nullptr), 0);
        ASSERT_EQ(CopyBaseImageToMemImg(&src, nullptr, &img.m, 0, 0, 4, 2, 0, 0, 0), 0);
        MEMIMGBASE *b = img.m.base;
        EXPECT_EQ(Pixel(img.m, 0, 0), 1u);
        EXPECT_EQ(Pixel(img.m, 1, 0), 2u);
        EXPECT_EQ(b->paletteCount, 256);
        if (type == MEMIMG_TYPE_RGB32) {
            // The palette and the second palette are both checked, at entry 1 (offset 4) and entry
            // 2 (offset 8) respectively.
            EXPECT_EQ(LoadPixelValue(b->palette + 4, 4), 0x00FF8040u);
            EXPECT_EQ(LoadPixelValue(b->secondPalette + 8, 4), 0x000000FFu);
        } else {
            EXPECT_EQ(LoadPixelValue(b->palette + 2, 2), (31u << 11) | (32u << 5) | 8u);
            EXPECT_EQ(LoadPixelValue(b->secondPalette + 4, 2), 0x1Fu);
        }
        // Index 0 is the transparent code: one clear pixel after 1, 2, then clear to the end.
        EXPECT_EQ(b->runTableValid, 1);
        EXPECT_EQ(RunRow(b, 0), (std::vector<uint8_t>{0x41, 0x01, MEMIMG_RUN_END}));
        EXPECT_EQ(RunRow(b, 1), (std::vector<uint8_t>{0x03, MEMIMG_RUN_END}));

        // Palette views copy onto plain images through their palette.
        Image plain;
        ASSERT_EQ(SetupMemImg(&plain.m, 4, 2, -1, 0, type, 0, 0, 0, nullptr), 0);
        // Index 2 at pixel (1, 0) comes out as the blue of entry 2 in the destination's form: 0xFF
        // in 32 bits, 0x1F in 5-6-5.
        CopyMemImg(&plain.m, &img.m, nullptr, 0, 0);
        EXPECT_EQ(Pixel(plain.m, 1, 0) & 0xFFFFFF, type == MEMIMG_TYPE_RGB32 ? 0xFFu : 0x1Fu);
    }
    FreeBaseImage(&src);
}

TEST(MemImg, RunTableOfKeyedRows) {
    BASEIMAGE src{};
    ASSERT_EQ(AllocBaseImageXRGB8(133, 2, &src), 0);
    // Every source pixel below gets 0xFF in its top byte while the key lacks it, so the match must
    // ignore that free byte.
    uint32_t key = MakeColourCode(&src.colourFormat, 255, 0, 255, 0);  // with its free byte
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 133; ++x) {
            // Row 0 is keyed at x 130–132 only, and row 1 at x 0 and x 70 only. Runs longer than
            // one code can hold are split across several codes.
            uint32_t v = (y == 0 ? x >= 130 : x % 70 == 0) ? key : 0x102030;
            StorePixelValue(src.pixels + y * src.pitch + x * 4, 4, v | 0xFF000000u);
        }
    Image img;
    ASSERT_EQ(SetupMemImg(&img.m, 133, 2, -1, key, MEMIMG_TYPE_RGB32, 0, 0, 1, nullptr), 0);
    ASSERT_EQ(CopyBaseImageToMemImg(&src, nullptr, &img.m, 0, 0, 133, 2, 0, 0, 0), 0);
    EXPECT_EQ(img.m.base->runTableValid, 1);
    EXPECT_EQ(RunRow(img.m.base, 0), (std::vector<uint8_t>{0x7F, 0x7F, 0x41, 0x02, MEMIMG_RUN_END}));
    EXPECT_EQ(RunRow(img.m.base, 1), (std::vector<uint8_t>{0x00, 0x7F, 0x44, 0x00, 0x7D, MEMIMG_RUN_END}));

    // A part of the image leaves the table invalid.
    ASSERT_EQ(CopyBaseImageToMemImg(&src, nullptr, &img.m, 0, 0, 10, 2, 0, 0, 0), 0);
    EXPECT_EQ(img.m.base->runTableValid, 0);
    FreeBaseImage(&src);
}

TEST(MemImg, AlphaImagesGetRunKindsAndThePremultipliedPlane) {
    BASEIMAGE src{};
    ASSERT_EQ(AllocBaseImageARGB8(4, 1, &src), 0);
    // The four pixels are fully transparent, opaque, and two with alpha 0x80.
    const uint32_t px[4] = {0x00FFFFFF, 0xFF204080, 0x80FF8040, 0x80FF8040};
    for (int x = 0; x < 4; ++x) StorePixelValue(src.pixels + x * 4, 4, px[x]);
    {
        Image img;
        ASSERT_EQ(SetupMemImg(&img.m, 4, 1, -1, 0, MEMIMG_TYPE_RGB32, 0, 1, 1, nullptr), 0);
        ASSERT_EQ(CopyBaseImageToMemImg(&src, nullptr, &img.m, 0, 0, 4, 1, 0, 0, 0), 0);
        EXPECT_EQ(Pixel(img.m, 2, 0), 0x80FF8040u);
        EXPECT_EQ(RunRow(img.m.base, 0), (std::vector<uint8_t>{0x00, 0x40, 0x81, MEMIMG_RUN_END}));
        EXPECT_EQ(img.m.base->premultipliedValid, 1);
        // (B, G, R) x A >> 8, alpha kept.
        EXPECT_EQ(LoadPixelValue(img.m.alphaPlane + 8, 4), 0x807F4020u);
        // Shifting by 8 is dividing by 256, not 255, so even full alpha lowers 0x80 to 0x7F and
        // 0x40 to 0x3F.
        EXPECT_EQ(LoadPixelValue(img.m.alphaPlane + 4, 4), 0xFF1F3F7Fu);
        EXPECT_EQ(LoadPixelValue(img.m.alphaPlane, 4), 0x00000000u);
    }
    {
        Image img;
        ASSERT_EQ(SetupMemImg(&img.m, 4, 1, -1, 0, MEMIMG_TYPE_RGB16, 0, 1, 1, nullptr), 0);
        ASSERT_EQ(CopyBaseImageToMemImg(&src, nullptr, &img.m, 0, 0, 4, 1, 0, 0, 0), 0);
        uint32_t v = Pixel(img.m, 2, 0);
        // The 16-bit alpha body keeps its alpha byte above the 5-6-5 colour in a 4-byte pixel.
        EXPECT_EQ(v & 0xFFFFFF, 0x80u << 16 | 31u << 11 | 32u << 5 | 8u);
        uint32_t pm = LoadPixelValue(img.m.alphaPlane + 8, 4);
        // Each 565 field times 128, shifted down and masked back into its field.
        EXPECT_EQ(pm & 0xFFFFFF, 0x80u << 16 | (((31u << 11) * 128 >> 8) & 0xF800) |
                                     (((32u << 5) * 128 >> 8) & 0x07E0) | (8u * 128 >> 8));
        // The run codes match the 32-bit body, so run kinds depend on alpha, not on pixel width.
        EXPECT_EQ(RunRow(img.m.base, 0), (std::vector<uint8_t>{0x00, 0x40, 0x81, MEMIMG_RUN_END}));
    }
    FreeBaseImage(&src);
}

TEST(MemImg, AlphaImageAndOwnAlphaKey) {
    BASEIMAGE colour{}, alpha{};
    ASSERT_EQ(AllocBaseImageXRGB8(2, 1, &colour), 0);
    ASSERT_EQ(AllocBaseImageXRGB8(2, 1, &alpha), 0);
    StorePixelValue(colour.pixels, 4, 0xFFFF00FF);
    StorePixelValue(colour.pixels + 4, 4, 0xFF123456);
    StorePixelValue(alpha.pixels, 4, 0xFF400000);
    StorePixelValue(alpha.pixels + 4, 4, 0xFFFF0000);
    Image img;
    // The body's key is 0xFF00FF, and pixel 0 of the colour image carries it.
    ASSERT_EQ(SetupMemImg(&img.m, 2, 1, -1, 0xFF00FF, MEMIMG_TYPE_RGB32, 0, 1, 0, nullptr), 0);
    ASSERT_EQ(CopyBaseImageToMemImg(&colour, &alpha, &img.m, 0, 0, 2, 1, 0, 0, 0), 0);
    // Alpha is taken from the red field of the alpha image: 0x40 and 0xFF.
    EXPECT_EQ(Pixel(img.m, 0, 0), 0x40FF00FFu);
    EXPECT_EQ(Pixel(img.m, 1, 0), 0xFF123456u);
    // With no alpha image and a final argument of 1, the pixel that matches the key gets alpha 0
    // and the other gets full alpha.
    ASSERT_EQ(CopyBaseImageToMemImg(&colour, nullptr, &img.m, 0, 0, 2, 1, 0, 0, 1), 0);
    EXPECT_EQ(Pixel(img.m, 0, 0), 0x00FF00FFu);
    EXPECT_EQ(Pixel(img.m, 1, 0), 0xFF123456u);
    FreeBaseImage(&colour);
    FreeBaseImage(&alpha);
}

TEST(MemImg, SingleChannelBodiesTakeTheRedField) {
    BASEIMAGE src{};
    ASSERT_EQ(AllocBaseImageXRGB8(3, 1, &src), 0);
    StorePixelValue(src.pixels, 4, 0xFF800000);
    StorePixelValue(src.pixels + 4, 4, 0xFFFF00FF);
    Image c8, c16;
    ASSERT_EQ(SetupMemImg(&c8.m, 3, 1, -1, 0, MEMIMG_TYPE_CHAN8, 0, 0, 1, nullptr), 0);
    ASSERT_EQ(SetupMemImg(&c16.m, 3, 1, -1, 0, MEMIMG_TYPE_CHAN16, 0, 0, 1, nullptr), 0);
    // Destination x 1 takes source x 0, so c8 pixel 0 stays 0.
    ASSERT_EQ(CopyBaseImageToMemImg(&src, nullptr, &c8.m, 1, 0, 2, 1, 0, 0, 0), 0);
    ASSERT_EQ(CopyBaseImageToMemImg(&src, nullptr, &c16.m, 0, 0, 3, 1, 0, 0, 0), 0);
    EXPECT_EQ(Pixel(c8.m, 0, 0), 0u);
    EXPECT_EQ(Pixel(c8.m, 1, 0), 0x80u);
    EXPECT_EQ(Pixel(c8.m, 2, 0), 0xFFu);
    // Red 0x80 becomes 0x8080 in 16 bits, the byte repeated in both halves, so 0xFF fills to
    // 0xFFFF.
    EXPECT_EQ(Pixel(c16.m, 0, 0), 0x8080u);
    EXPECT_EQ(Pixel(c16.m, 1, 0), 0xFFFFu);
    // CHAN16 asked for a run table, but this body reports none valid.
    EXPECT_EQ(c16.m.base->runTableValid, 0);
    FreeBaseImage(&src);
}

TEST(MemImg, CopyFromBaseImageClipsBothSides) {
    BASEIMAGE src{};
    ASSERT_EQ(AllocBaseImageXRGB8(4, 4, &src), 0);
    // Pixel i = 4y + x holds i in its low byte, so each read names its source position.
    for (int i = 0; i < 16; ++i) StorePixelValue(src.pixels + (i / 4) * src.pitch + (i % 4) * 4, 4, 0xFF000000u + i);
    Image img;
    ASSERT_EQ(SetupMemImg(&img.m, 3, 3, -1, 0, MEMIMG_TYPE_RGB32, 0, 0, 1, nullptr), 0);
    // The destination starts at (-1, 1) and the 10 × 10 size is clipped on both images. Dst (0, 1)
    // therefore takes source (1, 0), and dst (2, 2) takes source (3, 1) = 7.
    ASSERT_EQ(CopyBaseImageToMemImg(&src, nullptr, &img.m, -1, 1, 10, 10, 0, 0, 0), 0);
    EXPECT_EQ(Pixel(img.m, 0, 1) & 0xFF, 1u);  // source x 1: the destination started at -1
    EXPECT_EQ(Pixel(img.m, 2, 2) & 0xFF, 7u);
    EXPECT_EQ(Pixel(img.m, 0, 0), 0u);
    // A source x of 4 is past the 4-wide source, and the copy reports this with a negative value.
    EXPECT_LT(CopyBaseImageToMemImg(&src, nullptr, &img.m, 0, 0, 2, 2, 4, 0, 0), 0);  // nothing left
    FreeBaseImage(&src);
}

TEST(MemImgTables, ProductsBlendsAndThresholds) {
    // The tables must be built before they are read.
    InitMemImgTables();
    const MEMIMGSTATE &s = g_graphics.memImgState;
    EXPECT_EQ(sizeof s.signedProductTable[0], 512 * sizeof(int32_t));
    // Each row of signedProductTable holds 512 entries, and column 255 is the zero point. mid[k] =
    // 128 × k / 255 truncated toward zero, so -256/255 gives -1 and -128/255 gives 0.
    const int32_t *mid = &s.signedProductTable[128][255];
    EXPECT_EQ(mid[-255], -128);
    EXPECT_EQ(mid[-1], 0);  // -128 / 255 toward zero
    EXPECT_EQ(mid[-2], -1);
    EXPECT_EQ(mid[255], 128);
    EXPECT_EQ(s.signedProductTable[255][0], -255);
    // productTable[a][b] = a × b / 255 truncated: 128 × 254 / 255 = 127.5 → 127.
    EXPECT_EQ(s.productTable[255][255], 255);
    EXPECT_EQ(s.productTable[128][254], 127);
    // The first index is a 6-bit weight. At 63 it takes the second operand, at 0 the third, and at
    // 32 between 63 and 0 it gives 32.
    EXPECT_EQ(s.blendTable6[63][40][10], 40);
    EXPECT_EQ(s.blendTable6[0][40][10], 10);
    EXPECT_EQ(s.blendTable6[32][63][0], 32);

    // A border of 255 at threshold 128 leaves every value unchanged. Threshold 0 raises all to
    // 255, and threshold 255 lowers all but the top to 0.
    SetBlendGraphThreshold(128, 255);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(s.blendGraphTable[i], i);
    SetBlendGraphThreshold(0, 255);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(s.blendGraphTable[i], 255);
    SetBlendGraphThreshold(255, 255);
    for (int i = 0; i < 255; ++i) ASSERT_EQ(s.blendGraphTable[i], 0);
    EXPECT_EQ(s.blendGraphTable[255], 1);
    // A border of 0 turns the table into a step: values below the threshold become 0, values above
    // become 255.
    SetBlendGraphThreshold(128, 0);  // the narrowest border: a hard step
    EXPECT_EQ(s.blendGraphTable[127], 0);
    EXPECT_EQ(s.blendGraphTable[129], 255);
}

TEST(MemImg, ScreenImagesFollowTheScreenBits) {
    // g_graphics is shared by every test, so the screen bits are saved here and put back at the
    // end.
    int saved = g_graphics.memImgState.screenColourBits;
    g_graphics.memImgState.screenColourBits = 16;
    Image a, b;
    ASSERT_EQ(MakeScreenMemImg(&a.m, 8, 8, -1), 0);
    EXPECT_EQ(a.m.base->pixelType, MEMIMG_TYPE_RGB16);
    g_graphics.memImgState.screenColourBits = 32;
    ASSERT_EQ(MakeScreenMemImg(&b.m, 8, 8, -1), 0);
    EXPECT_EQ(b.m.base->pixelType, MEMIMG_TYPE_RGB32);
    // A 32-bit screen image gets no run table.
    EXPECT_EQ(b.m.base->runTable, nullptr);
    g_graphics.memImgState.screenColourBits = saved;
}
