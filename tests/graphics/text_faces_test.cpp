// Packaged faces through font handles: vertical text on both renderers (each glyph the GDI
// stand-in renders, turned a quarter clockwise, and nothing else of the glyph cache), and faces
// of other kinds than the Gothic one draw their glyphs.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/gdi_glyphs.h"
#include "graphics/screen_fixture.h"
#include "graphics/text_device_fixture.h"
#include "graphics/text_fixture.h"
#include "library/graphics/font.h"
#include "library/graphics/graphics_state.h"
#include "library/graphics/text_draw.h"
#include "library/graphics/text_link.h"

namespace {

constexpr int kW = 64, kH = 96, kX = 10, kY = 5;
const char *const kText = "あいう";

// Where the text's set pixels should land: the stand-in's bitmaps at the library's placing.
std::vector<uint8_t> ExpectedVertical(int size) {
    std::vector<uint8_t> want((size_t)kW * kH, 0);
    std::vector<UINT> codes;
    for (const auto *p = (const unsigned char *)kText; *p; p += 2) codes.push_back((UINT)(p[0] << 8 | p[1]));
    const GdiText gdi = GdiGothicGlyphs(size, codes);
    EXPECT_EQ(gdi.glyphs.size(), codes.size());
    const int cellHeight = (int)(gdi.tm.tmHeight + 1) / 2 * 2;
    int pen = 0;
    for (const GdiGlyph &g : gdi.glyphs) {
        int w = (int)g.gm.gmBlackBoxX, h = (int)g.gm.gmBlackBoxY;
        int left = kX + cellHeight - (int)(gdi.tm.tmAscent - g.gm.gmptGlyphOrigin.y) - h;
        int top = kY + pen + g.gm.gmptGlyphOrigin.x;
        for (int gy = 0; gy < h; ++gy)
            for (int gx = 0; gx < w; ++gx)
                if (g.Set(gx, gy)) {
                    int x = left + h - 1 - gy, y = top + gx;
                    if (x >= 0 && x < kW && y >= 0 && y < kH) want[(size_t)y * kW + x] = 1;
                }
        pen += g.gm.gmCellIncX;
    }
    return want;
}

// Pixels of the region that differ from the expected ones, and those lit.
struct Count {
    int wrong = 0, lit = 0;
};

class VerticalTextOnTheDevice : public TextOnTheDeviceTest {};

TEST_F(VerticalTextOnTheDevice, DrawsEachGlyphTurnedAndNothingOfTheCacheAroundIt) {
    int font = CreateFontToHandle(nullptr, 16, 6, 0, 1, -1, 0);
    ASSERT_NE(font, -1);
    ASSERT_EQ(LookupFontRec(font)->textureCache, 1);
    Clear();
    // Earlier glyphs in the cache, which a loose clip would bring along.
    ASSERT_EQ(DrawTextWithFont(200, 200, "かきくけこ", 0xFFFFFF, font, 0, 0), 0);
    ASSERT_EQ(DrawTextWithFont(kX, kY, kText, 0xFFFFFF, font, 0, 1), 0);
    LeaveDeviceScene();
    const std::vector<uint8_t> want = ExpectedVertical(16);
    Count c;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            bool lit = (D3D9TestReadPixel(back_, x, y) & 0xFFFFFF) == 0xFFFFFF;
            c.lit += lit;
            c.wrong += lit != (want[(size_t)y * kW + x] == 1);
        }
    EXPECT_GT(c.lit, 100);
    EXPECT_EQ(c.wrong, 0) << c.lit << " pixels lit";
}

MEMIMG g_target;
MEMIMG *TargetImage() { return &g_target; }

// Lit pixels of a text drawn on a fresh software image.
int LitPixels(int font, const char *text) {
    FillMemImg(&g_target, nullptr, 0);
    g_graphics.drawArea = MakeDrawArea(0, 0, kW, kH);
    if (DrawTextWithFont(2, 2, text, 0xFFFFFF, font, 0, 0) != 0) return -1;
    int lit = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            lit += (LoadPixelValue(g_target.pixels + (size_t)y * g_target.base->pitch + (size_t)x * 4, 4) & 0xFFFFFF) ==
                   0xFFFFFF;
    return lit;
}

TEST(PackagedFaces, BitmapOnlyAndCollectionFacesDraw) {
    StartFontSystem();
    const TEXTLINK saved = g_textLink;
    g_textLink.screenImage = TargetImage;
    ResetTextDrawState();
    ASSERT_EQ(SetupMemImg(&g_target, kW, kH, -1, 0, MEMIMG_TYPE_RGB32, 0, 0, 0, nullptr), 0);
    // A face of bitmap strikes only (its 16-pixel strike), and a collection's second face.
    int terminus = CreateFontToHandle("Terminus", 16, 4, 0, 0, -1, 0);
    ASSERT_NE(terminus, -1);
    EXPECT_EQ(MeasureTextWithFont("AB", -1, terminus, 0), 16);
    EXPECT_GT(LitPixels(terminus, "AB"), 30);
    int mono = CreateFontToHandle("WenQuanYi Micro Hei Mono", 20, 4, 0, 0, -1, 0);
    ASSERT_NE(mono, -1);
    EXPECT_EQ(MeasureTextWithFont("i", -1, mono, 0), MeasureTextWithFont("W", -1, mono, 0));
    EXPECT_GT(LitPixels(mono, "iW"), 30);
    ReleaseMemImg(&g_target);
    g_textLink = saved;
    StopFontSystem();
}

TEST(VerticalTextOnTheSoftwareScreen, DrawsTheSamePixels) {
    StartFontSystem();
    const TEXTLINK saved = g_textLink;
    g_textLink.screenImage = TargetImage;
    ResetTextDrawState();
    int font = CreateFontToHandle(nullptr, 16, 6, 0, 1, -1, 0);
    ASSERT_NE(font, -1);
    ASSERT_EQ(LookupFontRec(font)->textureCache, 0);
    ASSERT_EQ(SetupMemImg(&g_target, kW, kH, -1, 0, MEMIMG_TYPE_RGB32, 0, 0, 0, nullptr), 0);
    FillMemImg(&g_target, nullptr, 0);
    g_graphics.drawArea = MakeDrawArea(0, 0, kW, kH);
    ASSERT_EQ(DrawTextWithFont(kX, kY, kText, 0xFFFFFF, font, 0, 1), 0);
    const std::vector<uint8_t> want = ExpectedVertical(16);
    Count c;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint32_t v = LoadPixelValue(g_target.pixels + (size_t)y * g_target.base->pitch + (size_t)x * 4, 4);
            bool lit = (v & 0xFFFFFF) == 0xFFFFFF;
            c.lit += lit;
            c.wrong += lit != (want[(size_t)y * kW + x] == 1);
        }
    EXPECT_GT(c.lit, 100);
    EXPECT_EQ(c.wrong, 0) << c.lit << " pixels lit";
    ReleaseMemImg(&g_target);
    g_textLink = saved;
    StopFontSystem();
}

}  // namespace
