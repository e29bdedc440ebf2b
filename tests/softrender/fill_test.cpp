// The rectangle fill against the reference model over modes, parameters, bright colours and
// rectangles, with the values its description pins.
#include <cstring>

#include "oracle.h"
#include "soft_fixture.h"

#include "library/graphics/graphics_state.h"
#include "library/softrender/fill_memimg_rectangle.h"

using namespace softtest;

namespace {
class Fill : public KernelTest {};
}  // namespace

// Sweeps both depths, eleven modes, six parameters, three bright colours and five rectangles (null
// for the whole image, plus the four below), comparing every byte after the fill with the model's
// prediction.
TEST_F(Fill, MatchesTheModel) {
    std::mt19937 rng(99);
    // Corners given in reverse order, one overhanging every edge, and one starting at x 20, past
    // the 17-pixel width.
    const RECT rects[] = {{3, 2, 14, 9}, {14, 9, 3, 2}, {-5, -5, 40, 40}, {20, 1, 30, 5}};
    int failures = 0;
    for (int type : {0, 1})
        for (int mode : {-1, 0, 1, 2, 3, 4, 5, 9, 10, 11, 12})
            for (int p : {0, 1, 127, 128, 254, 255})
                for (uint32_t bright : {0xFFFFFFu, 0x80C8FFu, 0xFFFFFEu})
                    for (int r = -1; r < 4; ++r) {
                        TestImage dst(type, 17, 11, 2);
                        dst.Randomise(rng);
                        // A 32-bit colour keeps a random top byte so modes that write or keep it
                        // are told apart; a 16-bit one is masked to its word.
                        const uint32_t colour = type == 1 ? (uint32_t)rng() : (uint32_t)rng() & 0xFFFF;
                        Settings(mode, p, bright);
                        // The area stops one pixel short of each edge of the 17 by 11 image, so
                        // every rectangle is also clipped.
                        g_graphics.drawArea = MakeDrawArea(1, 1, 16, 10);
                        const RECT *rect = r < 0 ? nullptr : &rects[r];
                        // The model reads the destination before the fill overwrites it in place,
                        // so this order is required.
                        const std::vector<uint8_t> want = OracleFill(dst.m(), rect, colour);
                        FillMemImgRectangle(dst.img(), rect, colour);
                        // Every mismatch is counted, but only the first ten are reported so one
                        // fault does not flood the log.
                        if (want != dst.Bytes() && ++failures <= 10)
                            ADD_FAILURE() << "type " << type << " mode " << mode << " p " << p << " bright " << std::hex
                                          << bright << " rect " << std::dec << r;
                    }
    EXPECT_EQ(failures, 0);
}

TEST_F(Fill, AFillUnderAnAreaIsTheFullFillKeptInsideIt) {
    std::mt19937 rng(12);
    TestImage base(1, 24, 16, 1);
    base.Randomise(rng);
    Settings(BLENDMODE_SUB, 200, 0xC0FFFF);
    const RECT rect{2, 3, 21, 14};
    ExpectDrawsKeptInsideAreas(base, {{5, 5, 9, 9}, {0, 10, 24, 16}, {20, 0, 24, 4}},
                               [&](MEMIMG *d) { FillMemImgRectangle(d, &rect, 0x00805020); });
}

// Each case fills a three-pixel row and checks only the middle pixel.
TEST_F(Fill, PinnedValues) {
    struct Case {
        const char *name;
        int type, mode, p;
        uint32_t bright, colour, dst, want;
    } cases[] = {
        {"bright 128 halves 255 to 127", 1, 0, 255, 0x808080, 0xFFFFFFFF, 0, 0xFF7F7F7F},
        {"bright 128 halves red 31 to 15", 0, 0, 255, 0x808080, 0xF800, 0, 0x7800},
        {"near-white bright still modulates", 1, 0, 255, 0xFFFFFE, 0x00FFFFFF, 0, 0x00FEFEFD},
        {"mode 0 writes the colour's top byte", 1, 0, 0, 0xFFFFFF, 0xAB010203, 0x11223344, 0xAB010203},
        {"mode 1 keeps the top byte", 1, 1, 128, 0xFFFFFF, 0x00FF0000, 0x55000000, 0x557F0000},
        {"add leaves red's carry on top", 1, 2, 255, 0xFFFFFF, 0x00F00000, 0x77200000, 0x01FF0000},
        {"subtract clears the top byte", 1, 3, 255, 0xFFFFFF, 0x00101010, 0x77808080, 0x00717170},
        {"16-bit multiply by white is not the identity", 0, 4, 0, 0xFFFFFF, 0xFFFF, 0xFFFF, 30u << 11 | 62u << 5 | 30},
        {"16-bit mode 10 at p 255 turns black into white", 0, 10, 255, 0xFFFFFF, 0x0000, 0x0000, 0xFFFF},
        {"modes 10 and 11 at p 0 change nothing", 1, 11, 0, 0xFFFFFF, 0x00123456, 0x00ABCDEF, 0x00ABCDEF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestImage dst(c.type, 3, 1, 1);
        for (int x = 0; x < 3; ++x) dst.Set(x, 0, c.dst);
        Settings(c.mode, c.p, c.bright);
        g_graphics.drawArea = MakeDrawArea(0, 0, 3, 1);
        FillMemImgRectangle(dst.img(), nullptr, c.colour);
        EXPECT_EQ(dst.Get(1, 0), c.want);
    }
}

// The start leaves the tables for the first draw that reads them.
TEST_F(Fill, TheFirstFillBuildsTheTablesItReads) {
    // Zeroing both product tables and clearing the flag means a fill that skipped the build would
    // read zeros instead of tables left by earlier tests.
    MEMIMGSTATE &t = g_graphics.memImgState;
    std::memset(t.signedProductTable, 0, sizeof t.signedProductTable);
    std::memset(t.productTable, 0, sizeof t.productTable);
    t.built = 0;
    TestImage dst(1, 3, 1, 1);
    Settings(BLENDMODE_NONE, 255, 0x808080);
    g_graphics.drawArea = MakeDrawArea(0, 0, 3, 1);
    FillMemImgRectangle(dst.img(), nullptr, 0xFFFFFFFF);
    EXPECT_EQ(t.built, 1);
    // Each channel 0xFF at bright 0x80 gives 0xFF * 0x80 >> 8 = 0x7F; the top byte stays 0xFF.
    EXPECT_EQ(dst.Get(1, 0), 0xFF7F7F7Fu);
}

TEST_F(Fill, EdgesRefusalsAndTheRunTable) {
    // An odd 16-bit row ends on its own pixel; the next one is untouched.
    TestImage row(0, 6, 1, 1);
    g_graphics.drawArea = MakeDrawArea(0, 0, 6, 1);
    const RECT three{0, 0, 3, 1};
    // A three-pixel 16-bit span ends on an odd pixel; the check on pixel 3 catches a write of a
    // whole two-pixel word.
    FillMemImgRectangle(row.img(), &three, 0xFFFF);
    EXPECT_EQ(row.Get(2, 0), 0xFFFFu);
    EXPECT_EQ(row.Get(3, 0), 0u);
    // Palette and alpha images are not filled; a filled image drops its run table.
    std::mt19937 rng(5);
    // The fourth argument is 1 for all three images; the fifth and sixth mark the alpha image and
    // the palette image.
    TestImage alpha(1, 4, 4, 1, 1), palette(0, 4, 4, 1, 0, 1), plain(1, 4, 4, 1);
    for (TestImage *img : {&alpha, &palette}) {
        img->Randomise(rng);
        const std::vector<uint8_t> before = img->Bytes();
        // The bytes must match the pre-fill copy exactly, so the image is left untouched.
        FillMemImgRectangle(img->img(), nullptr, 0x123456);
        EXPECT_EQ(img->Bytes(), before);
    }
    for (int type : {MEMIMG_TYPE_CHAN8, MEMIMG_TYPE_CHAN16}) {
        TestImage channel(type, 4, 4, 1);
        channel.Randomise(rng);
        const std::vector<uint8_t> before = channel.Bytes();
        // Images of both channel types are also left untouched.
        FillMemImgRectangle(channel.img(), nullptr, 0x1234);
        EXPECT_EQ(channel.Bytes(), before) << type;
    }
    // Both derived-data flags are set by hand so the test shows the fill clears each of them.
    plain.base()->runTableValid = 1;
    plain.base()->premultipliedValid = 1;
    g_graphics.drawArea = MakeDrawArea(0, 0, 4, 4);
    FillMemImgRectangle(plain.img(), nullptr, 0x123456);
    EXPECT_EQ(plain.Get(3, 3), 0x123456u);
    EXPECT_EQ(plain.base()->runTableValid, 0);
    EXPECT_EQ(plain.base()->premultipliedValid, 0);
}
