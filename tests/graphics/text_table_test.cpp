// Text of every font type on both renderers: lines across a patterned backdrop, horizontal and
// vertical, in colours under a brightness tint, blended and plain, running past the screen's
// edges and cut by a narrowed draw area; one checksum of the screen per renderer, screen bits and
// font type, so that faster glyph writers provably keep every picture.
#include "fixtures/start_dir.h"
#include "tests/graphics/blend_scene.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using namespace blend_scene;

uint32_t Backdrop(int x, int y) {
    return (uint32_t)((x * 5 + y * 2) & 0xFF) << 16 | (uint32_t)((y * 3) & 0xFF) << 8 |
           (uint32_t)((x ^ (y * 7)) & 0xFF);
}

// Shift-JIS in the binary: kana, kanji and narrow characters.
const char kLine[] = "文字の表ABC かなカナ123漢字";

// Rows: the default device at 16 and 32 bits, the software renderer at 16 and 32 bits; in each
// the font types 0 to 3.
constexpr uint64_t kGolden[4][4] = {
    {0x8885b66c598b99adull, 0xe90b07efba3cdd64ull, 0x12ae069304e6e97cull, 0xd826fcc41b564186ull},
    {0x1544b61ebe9e447aull, 0x791c425fad6685f3ull, 0x0ae5bee56793b792ull, 0x944939a5af452cb3ull},
    {0x2c3048b670903ce7ull, 0x9be3c683f8605c1cull, 0xe2d5e784aacf3ce0ull, 0x82025e82fdf7da88ull},
    {0x1fdca4d54edbe3a1ull, 0xb9c507dbef0eea12ull, 0x3b0417f839b545a5ull, 0xffba24900dd933b7ull},
};

class TextTable : public LogStartTest {
protected:
    void SetUp() override {
        LogStartTest::SetUp();
        PlatformTestUseSyntheticFonts(true);
    }
    void TearDown() override {
        End();
        PlatformTestUseSyntheticFonts(false);
        LogStartTest::TearDown();
    }
};

void DrawLines(int font) {
    const uint32_t text = MakeScreenColour(250, 200, 60), edge = MakeScreenColour(20, 40, 160);
    const uint32_t white = MakeScreenColour(255, 255, 255);
    // Plain, then past the left, top, right and bottom edges.
    DrawTextWithFont(10, 10, kLine, text, font, edge, 0);
    DrawTextWithFont(-7, 40, kLine, white, font, edge, 0);
    DrawTextWithFont(200, -5, kLine, text, font, edge, 0);
    DrawTextWithFont(560, 70, kLine, edge, font, text, 0);
    DrawTextWithFont(300, 470, kLine, text, font, edge, 0);
    // Vertical, one past the bottom edge.
    DrawTextWithFont(20, 100, kLine, text, font, edge, 1);
    DrawTextWithFont(630, 300, kLine, white, font, edge, 1);
    // Tinted, blended at half and at full parameter, and subtracted.
    SetBrightnessRGB(200, 120, 255);
    DrawTextWithFont(60, 130, kLine, white, font, edge, 0);
    SetBlendMode(BLENDMODE_ALPHA, 128);
    DrawTextWithFont(60, 160, kLine, text, font, edge, 0);
    DrawTextWithFont(80, 200, kLine, text, font, edge, 1);
    SetBlendMode(BLENDMODE_ALPHA, 255);
    DrawTextWithFont(60, 190, kLine, text, font, edge, 0);
    SetBlendMode(BLENDMODE_SUB, 200);
    DrawTextWithFont(60, 220, kLine, white, font, edge, 0);
    SetBlendMode(BLENDMODE_NONE, 255);
    SetBrightnessRGB(255, 255, 255);
    // Cut by a narrowed draw area, across glyphs.
    SetDrawClipRect(305, 255, 377, 282);
    DrawTextWithFont(300, 250, kLine, text, font, edge, 0);
    DrawTextWithFont(330, 240, kLine, text, font, edge, 1);
    SetDrawClipRect(0, 0, 640, 480);
}

TEST_F(TextTable, EveryFontTypeKeepsItsPictureOnBothRenderers) {
    ChecksumTable table;
    for (int row = 0; row < 4; ++row) {
        const bool software = kTableScreens[row].software;
        const int bits = kTableScreens[row].bits;
        ASSERT_TRUE(Start(software, bits)) << software << " " << bits;
        const int backdrop = GraphOf(RgbPng(640, 480, Backdrop));
        ASSERT_NE(backdrop, -1);
        table.text += "    {";
        for (int type = 0; type < 4; ++type) {
            SCOPED_TRACE("software " + std::to_string(software) + " bits " + std::to_string(bits) + " type " +
                         std::to_string(type));
            ASSERT_EQ(DrawGraphAt(0, 0, backdrop, 0), 0);
            const std::vector<uint32_t> before = ScreenPixels();
            // An edge size above 1 would make every type edged.
            const int font = CreateFontToHandle(nullptr, 16, 6, type, 1, type & 1 ? 2 : 1, 0);
            ASSERT_NE(font, -1);
            DrawLines(font);
            const std::vector<uint32_t> after = ScreenPixels();
            ASSERT_EQ(after.size(), 640u * 480u);
            EXPECT_NE(after, before);
            FreeFontHandle(font);

            table.Check(Checksum(after), kGolden[row][type], type == 3);
        }
        table.text += "},\n";
        End();
    }
    EXPECT_TRUE(table.same) << "pictures changed; the checksums now:\n" << table.text;
}

}  // namespace
