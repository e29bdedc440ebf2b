// Text drawing over the real font system into software images: synthetic glyphs for exact
// pictures, and the packaged Japanese face compared with the bitmaps the GDI stand-in gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/gdi_glyphs.h"
#include "graphics/text_fixture.h"
#include "library/base/window.h"
#include "library/graphics/device.h"
#include "library/graphics/draw_area.h"
#include "library/graphics/draw_params.h"
#include "library/graphics/font.h"
#include "library/graphics/graphics_state.h"
#include "library/graphics/screen_log.h"
#include "library/graphics/text_draw.h"
#include "library/graphics/text_link.h"
#include "library/softrender/blit_memimg.h"
#include "platform/gdi32/gdi32.h"
#include "platform/testing.h"

namespace {

// Tests text drawing through the real font system into software images. The fixture turns on
// synthetic fonts, starts the font system, and points the text link's screen image at g_target and
// its blit at CaptureBlit, which keeps a copy of each work image and the draw area at that moment
// before drawing. Target builds the target and the software screen's work images at one size and
// type. ExpectSynthetic predicts each pixel as nothing, body or edge from the synthetic glyph
// metrics and levels, and Mismatches counts the image pixels that differ from that prediction.
MEMIMG g_target;
MEMIMG g_blitted;     // the last work image handed to the blit
DRAWAREA g_blitArea;  // and the draw area at that time
// Blit calls since the last reset; tests that expect text to go straight into the target check
// that it stays 0.
int g_blits = 0;

MEMIMG *TargetImage() { return &g_target; }
// Keeps what the copy kernel is given, then lets it draw.
void CaptureBlit(MEMIMG *dst, MEMIMG *src, int x, int y, int transparent, MEMIMG *blend) {
    // The copy is taken before BlitMemImg runs, so tests can read the work image the text was
    // built in. The old copy is released first so each blit replaces it.
    ++g_blits;
    g_blitArea = g_graphics.drawArea;
    ReleaseMemImg(&g_blitted);
    SetupMemImg(&g_blitted, src->width, src->height, -1, 0, src->base->pixelType, 0, src->base->alphaFlag, 0, nullptr);
    CopyMemImg(&g_blitted, src, nullptr, 0, 0);
    BlitMemImg(dst, src, x, y, transparent, blend);
}

// Shift-JIS lead bytes: 0x81 to 0x9F and 0xE0 to 0xFC.
bool Lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The characters of a Shift-JIS text as the codes the narrow glyph call takes.
std::vector<UINT> Codes(const char *text) {
    std::vector<UINT> codes;
    for (const auto *p = (const unsigned char *)text; *p;) {
        // A lead byte joins its trail byte high byte first, so 0x92 0x86 gives 0x9286. A lead byte
        // just before the terminator is taken as a one-byte code.
        if (Lead(p[0]) && p[1]) {
            codes.push_back((UINT)(p[0] << 8 | p[1]));
            p += 2;
        } else {
            codes.push_back(*p++);
        }
    }
    return codes;
}

// 0x20 and the full-width space 0x8140 leave no ink but still advance the pen.
bool IsSpaceCode(UINT code) { return code == 0x20 || code == 0x8140; }

// What a synthetic font of the height should draw: per pixel 0 nothing, 1 body, 2 edge.
struct Picture {
    int width, height;
    std::vector<int> kind;
    // Row-major with no bounds check; callers keep x and y inside width and height.
    int &At(int x, int y) { return kind[(size_t)y * width + x]; }
};

Picture ExpectSynthetic(int w, int h, int x, int y, const char *text, int fontHeight, int edge) {
    Picture pic{w, h, std::vector<int>((size_t)w * h, 0)};
    // The synthetic ascent is the height less an eighth: 16 - 2 = 14, the 14 the antialiased tests
    // use for their top row.
    int ascent = fontHeight - fontHeight / 8, pen = 0;
    for (UINT code : Codes(text)) {
        GLYPHMETRICS gm;
        PlatformTestSyntheticGlyphMetrics(fontHeight, code, &gm);
        if (!IsSpaceCode(code)) {
            // Glyph origin y counts up from the baseline, so rows go down from y + ascent -
            // origin.y.
            int left = x + pen + gm.gmptGlyphOrigin.x, top = y + ascent - gm.gmptGlyphOrigin.y;
            for (int gy = 0; gy < (int)gm.gmBlackBoxY; ++gy)
                for (int gx = 0; gx < (int)gm.gmBlackBoxX; ++gx) {
                    // Only levels 8 and above count as ink in this picture.
                    if (PlatformTestSyntheticGlyphLevel(code, gx, gy) < 8) continue;
                    // Each ink pixel moves right and down by the edge width and stamps a diamond
                    // around itself. With edge 1 that is the pixel as body plus its four
                    // neighbours as edge. Body is never downgraded to edge, but a later ink pixel
                    // can turn an edge pixel into body.
                    int bx = left + edge + gx, by = top + edge + gy;
                    for (int dy = -edge; dy <= edge; ++dy)
                        for (int dx = -edge; dx <= edge; ++dx) {
                            int px = bx + dx, py = by + dy;
                            if ((dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy) > edge) continue;
                            if (px < 0 || py < 0 || px >= w || py >= h) continue;
                            int &k = pic.At(px, py);
                            k = (dx == 0 && dy == 0) ? 1 : (k == 1 ? 1 : 2);
                        }
                }
        }
        // Edging widens every advance by twice the edge, so with edge 1 an advance of 8 becomes
        // 10.
        pen += (int)gm.gmCellIncX + 2 * edge;
    }
    return pic;
}

uint32_t PixelAt(const MEMIMG &m, int x, int y) {
    int bpp = MemImgBytesPerPixel(m.base);
    return LoadPixelValue(m.pixels + (size_t)y * m.base->pitch + (size_t)x * bpp, bpp);
}

// Differences between an image and the picture drawn in the colours over the background.
int Mismatches(const MEMIMG &m, Picture &pic, uint32_t background, uint32_t body, uint32_t edge) {
    // Walks the whole image, so the picture must be the image's size.
    int bad = 0;
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            int k = pic.At(x, y);
            uint32_t want = k == 0 ? background : k == 1 ? body : edge;
            if (PixelAt(m, x, y) != want) ++bad;
        }
    return bad;
}

class TextFont : public ::testing::Test {
protected:
    void SetUp() override {
        // Synthetic fonts are on before the font system starts and are switched off only after it
        // stops.
        PlatformTestUseSyntheticFonts(true);
        StartFontSystem();
        saved_ = g_textLink;
        g_textLink.screenImage = TargetImage;
        g_textLink.blitMemImg = CaptureBlit;
        ResetTextDrawState();
        g_blits = 0;
    }
    void TearDown() override {
        ReleaseMemImg(&g_target);
        ReleaseMemImg(&g_blitted);
        ReleaseMemImg(&g_graphics.softScreen.work);
        ReleaseMemImg(&g_graphics.softScreen.workAlpha);
        g_textLink = saved_;
        // One test sets a cache capacity of 20; it is cleared here so later font systems start
        // from 0.
        g_graphics.fontSystem.cacheCapacitySetting = 0;
        StopFontSystem();
        PlatformTestUseSyntheticFonts(false);
    }
    // The draw target, and the software screen's work images of its size and type.
    void Target(int type, int w, int h, uint32_t fill) {
        // The work images are rebuilt at the target's size and type; the second has the alpha
        // flag. The draw area covers the whole target.
        ReleaseMemImg(&g_target);
        ReleaseMemImg(&g_graphics.softScreen.work);
        ReleaseMemImg(&g_graphics.softScreen.workAlpha);
        ASSERT_EQ(SetupMemImg(&g_target, w, h, -1, 0, type, 0, 0, 0, nullptr), 0);
        ASSERT_EQ(SetupMemImg(&g_graphics.softScreen.work, w, h, -1, 0, type, 0, 0, 0, nullptr), 0);
        ASSERT_EQ(SetupMemImg(&g_graphics.softScreen.workAlpha, w, h, -1, 0, type, 0, 1, 0, nullptr), 0);
        FillMemImg(&g_target, nullptr, fill);
        g_graphics.drawArea = MakeDrawArea(0, 0, w, h);
    }
    TEXTLINK saved_{};
};

}  // namespace

TEST_F(TextFont, LoadingTextWithTheDefaultFontOnTheBackScreen) {
    Target(MEMIMG_TYPE_RGB32, 640, 480, 0xFF000000);
    // No font handle is given, so the default font draws; the prediction uses height 16 and no
    // edge.
    ASSERT_EQ(DrawFormattedText(560, 440, 0xFFFFFFFF, "%s", "ロード中"), 0);
    Picture pic = ExpectSynthetic(640, 480, 560, 440, "ロード中", 16, 0);
    int ink = 0;
    for (int k : pic.kind) ink += k == 1;
    // Demanding over 160 body pixels keeps a blank prediction from passing with zero mismatches.
    EXPECT_GT(ink, 4 * 40);
    EXPECT_EQ(Mismatches(g_target, pic, 0xFF000000, 0xFFFFFFFF, 0), 0);
}

TEST_F(TextFont, EdgedTextOn16And32BitTargets) {
    int font = CreateFontToHandle(nullptr, 16, 6, FONTTYPE_EDGE, 1, 1, 0);
    ASSERT_NE(font, -1);
    for (int type : {MEMIMG_TYPE_RGB16, MEMIMG_TYPE_RGB32}) {
        bool wide = type == MEMIMG_TYPE_RGB32;
        uint32_t grey = wide ? 0xFF808080 : 0x8410, white = wide ? 0xFFFFFFFF : 0xFFFF;
        uint32_t red = wide ? 0xFFFF0000 : 0xF800;
        Target(type, 80, 24, grey);
        // The full-width space 0x81 0x40 between A and 字 advances the pen without ink.
        ASSERT_EQ(DrawTextWithFont(3, 2, "中A\x81\x40字", white, font, red, 0), 0);
        Picture pic = ExpectSynthetic(80, 24, 3, 2, "中A\x81\x40字", 16, 1);
        EXPECT_EQ(Mismatches(g_target, pic, grey, white, red), 0) << "type " << type;
        EXPECT_EQ(g_blits, 0);  // straight into the target
    }
}

TEST_F(TextFont, AntialiasedLevelsReachTheWorkImage) {
    for (int fontType : {(int)FONTTYPE_ANTIALIAS, FONTTYPE_ANTIALIAS | FONTTYPE_EDGE}) {
        int font = CreateFontToHandle(nullptr, 16, 6, fontType, 1, 1, 0);
        ASSERT_NE(font, -1);
        Target(MEMIMG_TYPE_RGB32, 64, 24, 0xFF000000);
        g_blits = 0;
        ASSERT_EQ(DrawTextWithFont(4, 4, "中", 0xFFFFFFFF, font, 0xFF0000FF, 0), 0);
        ASSERT_EQ(g_blits, 1);
        const FONTREC *f = LookupFontRec(font);
        int edge = fontType & FONTTYPE_EDGE ? 1 : 0;
        GLYPHMETRICS gm;
        PlatformTestSyntheticGlyphMetrics(16, 0x9286, &gm);
        // The blit lands under an area of the text's size at its position.
        EXPECT_EQ(g_blitArea.left, 4);
        EXPECT_EQ(g_blitArea.top, 4);
        EXPECT_EQ(g_blitArea.right, 4 + (int)gm.gmCellIncX + 2 * edge);
        EXPECT_EQ(g_blitArea.bottom, 4 + f->cellHeight);
        // The work image has the target's size, and the glyph is drawn at its origin and then
        // blitted to (4, 4). That is why these coordinates leave out the draw position, unlike the
        // blended test's 4 + 14.
        int top = 14 - gm.gmptGlyphOrigin.y, left = gm.gmptGlyphOrigin.x;
        int checked = 0;
        for (int gy = 0; gy < (int)gm.gmBlackBoxY; ++gy)
            for (int gx = 0; gx < (int)gm.gmBlackBoxX; ++gx) {
                int level = PlatformTestSyntheticGlyphLevel(0x9286, gx, gy);
                uint32_t px = PixelAt(g_blitted, left + edge + gx, top + edge + gy);
                if (!edge) {
                    // Stored level - 1, alpha 16 a step, in the text colour.
                    uint32_t want = level >= 2 ? (uint32_t)(level - 1) * 16 << 24 | 0xFFFFFF : 0;
                    EXPECT_EQ(px, want) << gx << "," << gy;
                    ++checked;
                } else if (level == 16) {
                    EXPECT_EQ(px, 0xFFFFFFFFu);  // full body: opaque text colour
                    ++checked;
                } else if (level >= 2) {
                    int body = level - 1;
                    // The edge colour is blue, so a blend toward white keeps red and green equal.
                    EXPECT_GE(px >> 24, (uint32_t)body * 16);    // the edge adds to the body's cover
                    EXPECT_EQ(px >> 16 & 0xFF, px >> 8 & 0xFF);  // a mix of blue toward white
                    ++checked;
                }
            }
        EXPECT_GT(checked, 20);
        EXPECT_EQ(FreeFontHandle(font), 0);
    }
}

// d moved toward s by a / 256, field by field (5 / 6 / 5 bits, or bytes).
uint32_t Toward(int type, uint32_t d, uint32_t s, int a) {
    const int shifts16[3] = {0, 5, 11}, widths16[3] = {5, 6, 5};
    // 32-bit keeps the destination's alpha byte. 16-bit fields are blue at bit 0, green at bit 5
    // and red at bit 11.
    uint32_t out = type == MEMIMG_TYPE_RGB32 ? d & 0xFF000000u : 0;
    for (int i = 0; i < 3; ++i) {
        int shift = type == MEMIMG_TYPE_RGB32 ? 8 * i : shifts16[i];
        int mask = type == MEMIMG_TYPE_RGB32 ? 0xFF : (1 << widths16[i]) - 1;
        int dc = (int)(d >> shift) & mask, sc = (int)(s >> shift) & mask;
        // For a byte field with d 0x80, s 0xFF and a 128: (128 x 256 + 127 x 128) >> 8 = 191,
        // which is 0xBF.
        out |= (uint32_t)((dc * 256 + (sc - dc) * a) >> 8) << shift;
    }
    return out;
}

TEST_F(TextFont, BlendedAndAntialiasedTextOnTheSoftwareScreenOfBothDepths) {
    int edged = CreateFontToHandle(nullptr, 16, 6, FONTTYPE_EDGE, 1, 1, 0);
    int smooth = CreateFontToHandle(nullptr, 16, 6, FONTTYPE_ANTIALIAS, 1, -1, 0);
    ASSERT_NE(edged, -1);
    ASSERT_NE(smooth, -1);
    for (int type : {MEMIMG_TYPE_RGB16, MEMIMG_TYPE_RGB32}) {
        bool wide = type == MEMIMG_TYPE_RGB32;
        uint32_t grey = wide ? 0xFF808080 : 0x8410, white = wide ? 0xFFFFFFFF : 0xFFFF;
        uint32_t red = wide ? 0xFFFF0000 : 0xF800;
        // Half alpha: body and edge halve with the grey behind them.
        Target(type, 80, 24, grey);
        g_graphics.drawState.blendMode = BLENDMODE_ALPHA;
        g_graphics.drawState.blendParam = 128;
        g_blits = 0;
        ASSERT_EQ(DrawTextWithFont(3, 2, "中A", white, edged, red, 0), 0);
        EXPECT_EQ(g_blits, 1);
        Picture pic = ExpectSynthetic(80, 24, 3, 2, "中A", 16, 1);
        // These are Toward at 128 from grey. 32-bit body: 0x80 toward 0xFF gives 0xBF. The edge
        // channels move toward 0, 0x80 to 0x40. On 565 grey is r 16, g 32, b 16: r becomes 23 and
        // g becomes 47, giving 0xBDF7.
        uint32_t body = wide ? 0xFFBFBFBF : 0xBDF7, edge = wide ? 0xFFBF4040 : 0xBA08;
        EXPECT_EQ(Mismatches(g_target, pic, grey, body, edge), 0) << "type " << type;
        // After the blended draw the draw area and brightness must be back as they were.
        EXPECT_EQ(g_graphics.drawArea.right, 80);
        EXPECT_EQ(g_graphics.drawState.brightness, 0xFFFFFFu);

        // Antialiased, no blending: each level blends the text colour in by (level - 1) x 16.
        g_graphics.drawState.blendMode = BLENDMODE_NONE;
        g_graphics.drawState.blendParam = 255;
        Target(type, 64, 24, grey);
        ASSERT_EQ(DrawTextWithFont(4, 4, "中", white, smooth, 0, 0), 0);
        GLYPHMETRICS gm;
        PlatformTestSyntheticGlyphMetrics(16, 0x9286, &gm);
        int top = 4 + 14 - gm.gmptGlyphOrigin.y, left = 4 + gm.gmptGlyphOrigin.x, bad = 0, ink = 0;
        for (int gy = 0; gy < (int)gm.gmBlackBoxY; ++gy)
            for (int gx = 0; gx < (int)gm.gmBlackBoxX; ++gx) {
                int level = PlatformTestSyntheticGlyphLevel(0x9286, gx, gy);
                // Level 9 moves the grey toward white by 128 / 256.
                uint32_t want = level >= 2 ? Toward(type, grey, white, (level - 1) * 16) : grey;
                bad += PixelAt(g_target, left + gx, top + gy) != want;
                ink += level >= 2;
            }
        EXPECT_GT(ink, 20);
        EXPECT_EQ(bad, 0) << "type " << type;
        EXPECT_EQ(PixelAt(g_target, 0, 0), grey);
    }
}

TEST_F(TextFont, AStringLongerThanTheCacheDrawsWhole) {
    // The setting is read when the font is created, which the capacity check below confirms.
    g_graphics.fontSystem.cacheCapacitySetting = 20;
    int font = CreateFontToHandle(nullptr, 16, 6, 0, 1, -1, 0);
    ASSERT_NE(font, -1);
    ASSERT_EQ(LookupFontRec(font)->capacity, 20);
    // 36 distinct characters: the batch fills the cache, the rest are rendered one by one.
    std::string text;
    for (char c = 'A'; c <= 'Z'; ++c) text += c;
    text += "あいうえおかきくけこ";
    // 424 pixels wide, more than the 26 x 8 + 10 x 16 = 368 the text advances.
    Target(MEMIMG_TYPE_RGB32, 16 * 8 * 2 + 10 * 16 + 8, 20, 0);
    ASSERT_EQ(DrawTextWithFont(0, 0, text.c_str(), 0xFFFFFFFF, font, 0, 0), 0);
    Picture pic = ExpectSynthetic(g_target.width, 20, 0, 0, text.c_str(), 16, 0);
    EXPECT_EQ(Mismatches(g_target, pic, 0, 0xFFFFFFFF, 0), 0);
    // At size 16, letters advance 8 and kana 16.
    EXPECT_EQ(MeasureTextWithFont(text.c_str(), -1, font, 0), 26 * 8 + 10 * 16);
}

TEST_F(TextFont, PackagedFaceDrawsTheGlyphsTheGdiStandInRenders) {
    // This test uses the packaged face; TearDown switches synthetic fonts off again in any case.
    PlatformTestUseSyntheticFonts(false);
    int font = CreateFontToHandle(nullptr, 24, 6, 0, 1, -1, 0);
    ASSERT_NE(font, -1);
    const char *text = "ロード中";
    Target(MEMIMG_TYPE_RGB16, 120, 32, 0);
    ASSERT_EQ(DrawTextWithFont(4, 3, text, 0xFFFF, font, 0, 0), 0);

    // The same face straight from the stand-in, placed by its metrics.
    const std::vector<UINT> codes = Codes(text);
    const GdiText gdi = GdiGothicGlyphs(24, codes);
    ASSERT_EQ(gdi.glyphs.size(), codes.size());
    std::vector<uint8_t> want((size_t)120 * 32, 0);
    int pen = 0, glyphsWithInk = 0;
    for (const GdiGlyph &g : gdi.glyphs) {
        int ink = 0;
        for (int gy = 0; gy < (int)g.gm.gmBlackBoxY; ++gy)
            for (int gx = 0; gx < (int)g.gm.gmBlackBoxX; ++gx) {
                if (!g.Set(gx, gy)) continue;
                int x = 4 + pen + g.gm.gmptGlyphOrigin.x + gx, y = 3 + gdi.tm.tmAscent - g.gm.gmptGlyphOrigin.y + gy;
                ASSERT_TRUE(x >= 0 && x < 120 && y >= 0 && y < 32);
                want[(size_t)y * 120 + x] = 1;
                ++ink;
            }
        // Only glyphs with more than 20 set pixels count, so every character must really render.
        glyphsWithInk += ink > 20;
        pen += g.gm.gmCellIncX;
    }
    EXPECT_EQ(glyphsWithInk, 4);
    EXPECT_GT(pen, 4 * 20);  // four full-width cells
    EXPECT_EQ(MeasureTextWithFont(text, -1, font, 0), pen);
    int bad = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 120; ++x) bad += (PixelAt(g_target, x, y) == 0xFFFF) != (want[(size_t)y * 120 + x] == 1);
    EXPECT_EQ(bad, 0);
}

TEST_F(TextFont, ScreenLogLinesInWhiteWithABlackEdgeAcrossFontRecreation) {
    Target(MEMIMG_TYPE_RGB32, 96, 40, 0xFF808080);
    SCREENSETUP savedScreen = g_graphics.screenSetup;
    g_graphics.screenSetup.width = 96;
    g_graphics.screenSetup.height = 40;
    int dd = 0;
    g_graphics.deviceState.directDraw = (IDirectDraw7 *)&dd;
    HWND savedWindow = g_window.window;
    int savedActive = g_window.active;
    g_window.window = (HWND)&dd;
    g_window.active = 1;
    g_graphics.screenLog = SCREENLOG{};
    ASSERT_EQ(SetupScreenLog(), 0);
    PrintScreenLog("中A?\n字");
    // The stored line keeps 中A but not the '?'.
    EXPECT_STREQ(g_graphics.screenLog.lines[0], "中A");
    ASSERT_EQ(DrawScreenLog(), 0);
    // Size 16, edge 1: the second line starts 16 rows down and is drawn over the first.
    Picture pic = ExpectSynthetic(96, 40, 0, 0, "中A", 16, 1);
    Picture second = ExpectSynthetic(96, 40, 0, 16, "字", 16, 1);
    for (size_t i = 0; i < pic.kind.size(); ++i)
        if (second.kind[i]) pic.kind[i] = second.kind[i];
    EXPECT_EQ(Mismatches(g_target, pic, 0xFF808080, 0xFFFFFFFF, 0xFF000000), 0);

    // A lost device re-creates every font: the log keeps its handle and makes no second font.
    int font = g_graphics.screenLog.font;
    // Live font records are counted before recreation, so a second log font would show up as a
    // higher count.
    int used = 0;
    for (FONTREC *f : g_graphics.fontSystem.fonts) used += f != nullptr;
    ASSERT_EQ(RecreateAllFonts(), 0);
    EXPECT_EQ(g_graphics.screenLog.fontMissing, 0);
    EXPECT_EQ(IsValidFontHandle(font), 1);
    ASSERT_EQ(DrawScreenLog(), 0);
    EXPECT_EQ(g_graphics.screenLog.font, font);
    int after = 0;
    for (FONTREC *f : g_graphics.fontSystem.fonts) after += f != nullptr;
    EXPECT_EQ(after, used);
    EXPECT_EQ(Mismatches(g_target, pic, 0xFF808080, 0xFFFFFFFF, 0xFF000000), 0);

    // Deleting the font marks it missing; the next draw makes it again.
    ASSERT_EQ(FreeFontHandle(font), 0);
    EXPECT_EQ(g_graphics.screenLog.fontMissing, 1);
    ASSERT_EQ(DrawScreenLog(), 0);
    EXPECT_EQ(IsValidFontHandle(g_graphics.screenLog.font), 1);
    EXPECT_EQ(g_graphics.screenLog.fontMissing, 0);

    // Globals are restored by hand, since this test changes them outside the fixture.
    EndScreenLog();
    g_graphics.screenLog = SCREENLOG{};
    g_window.window = savedWindow;
    g_window.active = savedActive;
    g_graphics.deviceState.directDraw = nullptr;
    g_graphics.screenSetup = savedScreen;
}
