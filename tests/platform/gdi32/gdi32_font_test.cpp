// Packaged faces of other kinds than the Gothic stand-in: a face of bitmap strikes only, and a
// face that is not the first of its collection file; a face of colour glyphs only, and one whose
// widest glyph no code reaches; control characters; one mapping of a face file for all its fonts.
#include "fixtures/font_faces.h"
#include "platform/gdi32/gdi32.h"
#include "platform/kernel32/kernel32.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const MAT2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};

struct Glyph {
    DWORD result;
    GLYPHMETRICS gm;
    int ink;  // set pixels (GGO_BITMAP) or pixels at level 16 (GGO_GRAY4_BITMAP)
};

class PackagedFace : public ::testing::Test {
protected:
    void SetUp() override { PlatformTestUseSyntheticFonts(false); }
    void TearDown() override { Close(); }
    void Close() {
        if (dc_) DeleteDC(dc_);
        if (font_) DeleteObject(font_);
        dc_ = nullptr, font_ = nullptr;
    }
    bool Open(const char *face, int height) {
        font_ = CreateFontA(height, 0, 0, 0, 400, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, NONANTIALIASED_QUALITY,
                            FIXED_PITCH, face);
        if (!font_) return false;
        dc_ = CreateCompatibleDC(nullptr);
        SelectObject(dc_, font_);
        return true;
    }
    Glyph Render(UINT code, UINT format) {
        Glyph g{};
        g.result = GetGlyphOutlineA(dc_, code, format, &g.gm, 0, nullptr, &kIdentity);
        if (g.result == GDI_ERROR || g.result == 0) return g;
        std::vector<uint8_t> bits(g.result);
        g.result = GetGlyphOutlineA(dc_, code, format, &g.gm, (DWORD)bits.size(), bits.data(), &kIdentity);
        int w = (int)g.gm.gmBlackBoxX, h = (int)g.gm.gmBlackBoxY;
        int pitch = format == GGO_BITMAP ? (w + 31) / 32 * 4 : (w + 3) / 4 * 4;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                g.ink += format == GGO_BITMAP ? (bits[(size_t)y * pitch + (x >> 3)] >> (7 - (x & 7)) & 1)
                                              : bits[(size_t)y * pitch + x] == 16;
        return g;
    }
    HFONT font_ = nullptr;
    HDC dc_ = nullptr;
};

TEST_F(PackagedFace, BitmapOnlyFaceDrawsItsNearestStrike) {
    for (int asked : {16, 17}) {
        SCOPED_TRACE(asked);
        ASSERT_TRUE(Open("Terminus", asked));
        const std::string file = PlatformTestFontFile(font_);
        ASSERT_NE(file.find(".otb"), std::string::npos) << "the bitmap-only face: " << file;
        TEXTMETRICA tm{};
        ASSERT_TRUE(GetTextMetricsA(dc_, &tm));
        EXPECT_EQ(tm.tmHeight, 16);  // the strike's own height
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
        EXPECT_GT(tm.tmAscent, 8);
        EXPECT_GE(tm.tmMaxCharWidth, 8);
        for (UINT format : {GGO_BITMAP, GGO_GRAY4_BITMAP}) {
            Glyph a = Render('A', format);
            ASSERT_NE(a.result, GDI_ERROR);
            EXPECT_GT(a.ink, 15);
            EXPECT_EQ(a.gm.gmCellIncX, 8);
            EXPECT_LE(a.gm.gmBlackBoxY, 16u);
            EXPECT_GT(a.gm.gmptGlyphOrigin.y, 0);
            EXPECT_LE(a.gm.gmptGlyphOrigin.y, tm.tmAscent);
        }
        Glyph space = Render(' ', GGO_BITMAP);
        EXPECT_EQ(space.result, 0u);
        EXPECT_EQ(space.gm.gmCellIncX, 8);
        Close();
    }
}

TEST_F(PackagedFace, CollectionFaceIsTheOneNamed) {
    // The collection's second face is the fixed-pitch one: 'i' and 'W' advance alike.
    ASSERT_TRUE(Open("WenQuanYi Micro Hei Mono", 20));
    ASSERT_NE(PlatformTestFontFile(font_).find("wqy-microhei.ttc"), std::string::npos) << PlatformTestFontFile(font_);
    EXPECT_EQ(Render('i', GGO_BITMAP).gm.gmCellIncX, Render('W', GGO_BITMAP).gm.gmCellIncX);
    Close();
    ASSERT_TRUE(Open("WenQuanYi Micro Hei", 20));
    ASSERT_NE(PlatformTestFontFile(font_).find("wqy-microhei.ttc"), std::string::npos);
    EXPECT_LT(Render('i', GGO_BITMAP).gm.gmCellIncX, Render('W', GGO_BITMAP).gm.gmCellIncX);
}

TEST_F(PackagedFace, AFaceOfColourGlyphsOnlyIsRefusedWithItsReason) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "kelmor-colour-only-face.ttf";
    const std::vector<uint8_t> face = fixtures::ColourOnlyFace("Kelmor Colour Only");
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char *>(face.data()), (std::streamsize)face.size());
    ASSERT_TRUE(PlatformTestAddFontFile(file.c_str()));
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(Open("Kelmor Colour Only", 16));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    // A face that is not installed draws with the stand-in face, as before.
    EXPECT_TRUE(Open("No Such Face Anywhere", 16));
    std::filesystem::remove(file);
}

TEST_F(PackagedFace, TheWidestCharacterIsTheWidestACodeReaches) {
    const std::filesystem::path file =
        fixtures::WriteFaceFile("kelmor-wide-dash-face", fixtures::WideDashFace("Kelmor Wide Dash"));
    ASSERT_TRUE(PlatformTestAddFontFile(file.c_str()));
    // 48 pixels of ascent 1,160 and descent 288 make 33.1 pixels to the em: the squares 33 wide,
    // the dash 99, and no Shift-JIS code reaches the dash.
    ASSERT_TRUE(Open("Kelmor Wide Dash", 48));
    ASSERT_NE(PlatformTestFontFile(font_).find("kelmor-wide-dash-face"), std::string::npos);
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(dc_, &tm));
    EXPECT_EQ(tm.tmHeight, 48);
    EXPECT_EQ(tm.tmMaxCharWidth, 33);
    const Glyph a = Render(0x82A0, GGO_GRAY4_BITMAP);  // "あ"
    EXPECT_EQ(a.gm.gmCellIncX, 33);
    EXPECT_GT(a.ink, 100);
    std::filesystem::remove(file);
}

TEST_F(PackagedFace, ControlCharactersHaveNoInkAndNoAdvance) {
    ASSERT_TRUE(Open(nullptr, 24));
    for (UINT code : {0x0AU, 0x0DU, 0x09U, 0x00U, 0x1FU, 0x7FU}) {
        for (UINT format : {GGO_BITMAP, GGO_GRAY4_BITMAP}) {
            const Glyph g = Render(code, format);
            EXPECT_EQ(g.result, 0u) << code;
            EXPECT_EQ(g.gm.gmCellIncX, 0) << code;
            EXPECT_EQ(g.gm.gmBlackBoxX, 0u) << code;
        }
    }
    // Printable characters keep their ink and their advance.
    EXPECT_GT(Render(0x82A0, GGO_BITMAP).ink, 0);
    EXPECT_GT(Render('A', GGO_BITMAP).gm.gmCellIncX, 0);
}

int MappingsOf(const std::filesystem::path &file) {
    std::ifstream maps("/proc/self/maps");
    int n = 0;
    for (std::string line; std::getline(maps, line);)
        if (line.find(file.string()) != std::string::npos) ++n;
    return n;
}

// Fonts of one face file read its bytes from one mapping, which goes with the last of them.
TEST_F(PackagedFace, FontsOfOneFileShareOneMappingOfIt) {
    const std::filesystem::path file =
        fixtures::WriteFaceFile("kelmor-shared-face", fixtures::WideDashFace("Kelmor Shared"));
    ASSERT_TRUE(PlatformTestAddFontFile(file.c_str()));
    ASSERT_TRUE(Open("Kelmor Shared", 16));
    ASSERT_NE(PlatformTestFontFile(font_).find("kelmor-shared-face"), std::string::npos);
    HFONT second = CreateFontA(48, 0, 0, 0, 700, TRUE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, NONANTIALIASED_QUALITY,
                               FIXED_PITCH, "Kelmor Shared");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(MappingsOf(file), 1);
    // Each keeps its own size.
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(dc_, &tm));
    EXPECT_EQ(tm.tmHeight, 16);
    EXPECT_GT(Render(0x82A0, GGO_GRAY4_BITMAP).ink, 0);
    Close();
    EXPECT_EQ(MappingsOf(file), 1);
    ASSERT_TRUE(DeleteObject(second));
    EXPECT_EQ(MappingsOf(file), 0);
    std::filesystem::remove(file);
}

}  // namespace
