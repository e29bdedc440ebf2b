// The glyph cache on the default device: cells sized by the characters a font can draw, so that
// a line drawn again is drawn from the cache; control characters draw nothing; the memory
// cache's failure line ends.
#include "fixtures/font_faces.h"
#include "fixtures/start_dir.h"
#include "graphics/text_device_fixture.h"
#include "library/graphics/font.h"
#include "library/graphics/graphics_state.h"
#include "library/graphics/text_draw.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// 20 distinct characters, the outline face's squares (U+3042 to U+3055), Shift-JIS here.
const char kSquares[] = "あぃいぅうぇえぉおかがきぎくぐけげこごさ";
static_assert(sizeof kSquares - 1 == 40, "20 two-byte characters");

class FontCellsOnTheDevice : public TextOnTheDeviceTest {
protected:
    void SetUp() override {
        PlatformTestUseSyntheticFonts(false);
        TextOnTheDeviceTest::SetUp();
    }
    // Pixels of the back buffer other than the background.
    int Drawn() {
        FlushVertexBatch();
        int n = 0;
        for (int y = 0; y < kScreenH; ++y)
            for (int x = 0; x < kScreenW; ++x) n += (D3D9TestReadPixel(back_, x, y) & 0xFFFFFF) != kBackground;
        return n;
    }
};

TEST_F(FontCellsOnTheDevice, ALineOfTwentyIsDrawnAgainFromTheCacheThoughTheFaceHasAWiderGlyph) {
    const std::filesystem::path file =
        fixtures::WriteFaceFile("kelmor-cells-wide-dash", fixtures::WideDashFace("Kelmor Cells Wide Dash"));
    ASSERT_TRUE(PlatformTestAddFontFile(file.c_str()));
    // 48 pixels, edged and smoothed: the squares are 33 pixels wide, the three-em dash (a glyph no
    // Shift-JIS code reaches) 99. Cells of the line's height hold 100 glyphs; cells of the dash's
    // width would hold 16.
    const int font = CreateFontToHandle("Kelmor Cells Wide Dash", 48, -1, FONTTYPE_EDGE | FONTTYPE_ANTIALIAS, 1, 1, 0);
    ASSERT_NE(font, -1);
    const FONTREC *f = LookupFontRec(font);
    ASSERT_EQ(f->textureCache, 1);
    EXPECT_EQ(f->cellWidth, 50);
    EXPECT_EQ(f->capacity, 100);
    Clear();
    ASSERT_EQ(DrawTextWithFont(0, 100, kSquares, 0xFFFFFF, font, 0, 0), 0);
    const int first = Drawn();
    EXPECT_GT(first, 20 * 100);
    const int rendered = f->nextEntry;
    EXPECT_EQ(rendered, 20);
    Clear();
    ASSERT_EQ(DrawTextWithFont(0, 100, kSquares, 0xFFFFFF, font, 0, 0), 0);
    EXPECT_EQ(f->nextEntry, rendered) << "the second draw rendered glyphs again";
    EXPECT_EQ(Drawn(), first);
    std::filesystem::remove(file);
}

TEST_F(FontCellsOnTheDevice, ALineFeedAndOtherControlCharactersDrawNothing) {
    const int font = CreateFontToHandle(nullptr, 32, -1, FONTTYPE_EDGE, 1, 1, 0);
    ASSERT_NE(font, -1);
    Clear();
    ASSERT_EQ(DrawTextWithFont(10, 10, "\n\r\t\x1F\x7F", 0xFFFFFF, font, 0xFF0000, 0), 0);
    EXPECT_EQ(Drawn(), 0);
    ASSERT_EQ(DrawTextWithFont(10, 10, "A", 0xFFFFFF, font, 0xFF0000, 0), 0);
    const int a = Drawn();
    EXPECT_GT(a, 20);
    Clear();
    ASSERT_EQ(DrawTextWithFont(10, 10, "\nA\n", 0xFFFFFF, font, 0xFF0000, 0), 0);
    EXPECT_EQ(Drawn(), a) << "A alone, where A alone was drawn";
}

// The memory cache's failure line ends, so the next line starts on its own.
class FontCacheMemoryTest : public LogStartTest {
protected:
    void SetUp() override {
        LogStartTest::SetUp();
        PlatformTestUseSyntheticFonts(true);
        g_fontTextureHooks = FONTTEXTUREHOOKS{};
        StartFontSystem();
    }
    void TearDown() override {
        PlatformTestFailAllocations(0);
        StopFontSystem();
        g_fontTextureHooks = kGraphFontTextures;
        PlatformTestUseSyntheticFonts(false);
        LogStartTest::TearDown();
    }
};

// The line is written as it stands, without a line end of its own: the next text continues it.
TEST_F(FontCacheMemoryTest, TheCacheAllocationFailureLineIsWrittenAsItStands) {
    // Each of the creation's allocations fails in turn, until the memory cache's does.
    const std::string line = "フォントのキャッシュ用メモリの確保に失敗しました in CreateFontToHandle";
    for (int pass = 0; pass < 16 && LogBytes().find(line) == std::string::npos; ++pass) {
        PlatformTestFailAllocationsAfter(pass, 1);
        CreateFontToHandle(nullptr, 16, -1, 0, 1, -1, 0);
        PlatformTestFailAllocations(0);
    }
    WriteLog("next\n");
    const std::string log = LogBytes();
    EXPECT_NE(log.find(line + "next\r\n"), std::string::npos) << log;
}

}  // namespace

namespace {

// A line with more characters than the cache holds: each glyph drawn shows its own character,
// though a later one of the line takes its cell before the batch is drawn.
TEST_F(FontCellsOnTheDevice, ALineLongerThanTheCacheDrawsEachCharacterAsItself) {
    PlatformTestUseSyntheticFonts(true);
    g_graphics.fontSystem.cacheCapacitySetting = 4;
    const int font = CreateFontToHandle(nullptr, 16, -1, 0, 1, -1, 0);
    g_graphics.fontSystem.cacheCapacitySetting = 0;
    ASSERT_NE(font, -1);
    const FONTREC *f = LookupFontRec(font);
    ASSERT_EQ(f->textureCache, 1);
    const char kLine[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    ASSERT_LT(f->capacity, (int)sizeof kLine - 1);
    auto screen = [&] {
        FlushVertexBatch();
        std::vector<uint32_t> px;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < kScreenW; ++x) px.push_back(D3D9TestReadPixel(back_, x, y) & 0xFFFFFF);
        return px;
    };
    // Each character alone, its batch drawn before the next.
    Clear();
    int pen = 0;
    for (const char *c = kLine; *c; ++c) {
        const char one[2] = {*c, 0};
        ASSERT_EQ(DrawTextWithFont(4 + pen, 10, one, 0xFFFFFF, font, 0, 0), 0);
        FlushVertexBatch();
        pen += MeasureTextWithFont(one, -1, font, 0);
    }
    const std::vector<uint32_t> alone = screen();
    for (int round = 0; round < 2; ++round) {
        Clear();
        ASSERT_EQ(DrawTextWithFont(4, 10, kLine, 0xFFFFFF, font, 0, 0), 0);
        EXPECT_TRUE(screen() == alone) << "round " << round;
    }
    PlatformTestUseSyntheticFonts(false);
}

}  // namespace
