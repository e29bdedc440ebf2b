// The demo's font sheets against every text the game can put on the screen: the string literals
// of the game's sources (tables, scripts, menus, item names, banners, speech) and of the demo
// data's pictures (captions, the cast roll), plus the full-width digits the number texts build.
// Each character must have a cell, the cell must not be blank unless the character is a space,
// no two different characters may share a cell picture, and a full-width character's cell must
// hold its own glyph of the font the sheets are cut from (not another code the rule sends there),
// or, for a kanji of the screens' own texts, its hand-drawn picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <cstring>
#include <string>
#include <vector>

#include "game/frame/sjis_glyph.h"
#include "platform/kernel32/codepage.h"
#include "tests/game/bmp_picture.h"
#include "tests/game/demo_data.h"
#include "tools/demo-data/demo_art.h"
#include "tools/demo-data/demo_kanji_cells.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kKeyColour = 0x7BFA03;

// The string literals of a C++ source, as written (UTF-8, escapes resolved; comments, character
// literals and include lines skipped).
std::vector<std::string> StringLiterals(const std::string &src) {
    std::vector<std::string> out;
    for (size_t i = 0; i < src.size();) {
        if (src.compare(i, 2, "//") == 0 || src.compare(i, 8, "#include") == 0) {
            i = src.find('\n', i);
            if (i == std::string::npos) break;
        } else if (src.compare(i, 2, "/*") == 0) {
            i = src.find("*/", i + 2);
            if (i == std::string::npos) break;
            i += 2;
        } else if (src[i] == '\'' && !(i > 0 && isxdigit((unsigned char)src[i - 1]))) {  // not a digit separator
            for (i++; i < src.size() && src[i] != '\''; i++)
                if (src[i] == '\\') i++;
            i++;
        } else if (src[i] == '"') {
            std::string s;
            for (i++; i < src.size() && src[i] != '"'; i++) {
                if (src[i] != '\\') {
                    s += src[i];
                    continue;
                }
                const char e = src[++i];
                if (e == 'x') {
                    size_t used = 0;
                    s += (char)std::stoi(src.substr(i + 1, 2), &used, 16);
                    i += used;
                } else if (e == 'n') {
                    s += '\n';
                } else if (e == 'a') {
                    s += '\a';
                } else if (e == 't') {
                    s += '\t';
                } else if (e >= '0' && e <= '7') {
                    s += (char)(e - '0');
                } else {
                    s += e;
                }
            }
            i++;
            out.push_back(s);
        } else {
            i++;
        }
    }
    return out;
}

std::string Utf8(const std::string &sjis) {
    std::string u;
    PlatformConvertText("UTF-8", "CP932", sjis, &u, true);
    return u;
}

// Every character of the game's and the demo data's texts (Shift-JIS, one or two bytes, as the
// program holds them), each with a text it stands in (UTF-8, for the messages).
// The string literals of a source file, in Shift-JIS.
std::vector<std::string> SjisLiterals(const fs::path &file) {
    std::ifstream in(file, std::ios::binary);
    const std::string src((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> texts;
    for (const std::string &literal : StringLiterals(src)) {
        std::string sjis;
        EXPECT_TRUE(PlatformConvertText("CP932", "UTF-8", literal, &sjis, false)) << file << ": " << literal;
        texts.push_back(sjis);
    }
    return texts;
}

std::map<std::string, std::string> Characters(const std::vector<std::string> &texts) {
    std::map<std::string, std::string> chars;
    for (const std::string &text : texts)
        for (size_t i = 0; i < text.size();) {
            const unsigned char b = (unsigned char)text[i];
            const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
            const std::string ch = text.substr(i, lead && i + 1 < text.size() ? 2 : 1);
            i += ch.size();
            if ((unsigned char)ch[0] > 32) chars.emplace(ch, Utf8(text));
        }
    return chars;
}

std::map<std::string, std::string> ShownCharacters() {
    std::vector<std::string> texts;
    for (const char *folder : {"game", "tools/demo-data"})
        for (const auto &entry : fs::recursive_directory_iterator(fs::path(KELMOR_SOURCE_DIR) / folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            for (std::string &t : SjisLiterals(entry.path())) texts.push_back(std::move(t));
        }
    texts.push_back("０１２３４５６７８９");
    return Characters(texts);
}

// A kanji: a double-byte code from the first level's first kanji on.
bool Kanji(const std::string &ch) {
    return ch.size() == 2 && (unsigned char)ch[0] * 256 + (unsigned char)ch[1] >= 0x889F;
}

const KanjiCell *HandDrawn(const std::string &ch) {
    for (const KanjiCell &k : kKanjiCells)
        if (ch == k.ch) return &k;
    return nullptr;
}

// The cell's pixels, the key colour as 0.
std::vector<uint32_t> Cell(const Picture &sheet, int cell, int w, int h) {
    std::vector<uint32_t> px;
    const int ox = cell % (sheet.w / w) * w, oy = cell / (sheet.w / w) * h;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const uint32_t c = oy + y < sheet.h ? sheet.At(ox + x, oy + y) : kKeyColour;
            px.push_back(c == kKeyColour ? 0 : c);
        }
    return px;
}
bool Blank(const std::vector<uint32_t> &px) {
    for (uint32_t c : px)
        if (c) return false;
    return true;
}

class GlyphSheetsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::random_device rd;
        data_ = fs::temp_directory_path() / ("kelmor-glyphs-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(data_);
        written_ = WriteDemoData(data_);
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(data_, ec);
    }
    void SetUp() override { ASSERT_TRUE(written_); }
    static Picture Sheet(const char *name) {
        Picture p = ReadBmp(data_ / "DataForWork" / name);
        EXPECT_GT(p.w, 0) << name;
        return p;
    }
    static inline fs::path data_;
    static inline bool written_ = false;
};

// Records which character first showed each picture; a second character with it is a fault.
struct PictureOwners {
    std::map<std::vector<uint32_t>, std::string> owner;
    void Check(const std::vector<uint32_t> &px, const std::string &ch, const std::string &shown) {
        auto [it, fresh] = owner.emplace(px, ch);
        EXPECT_TRUE(fresh || it->second == ch) << Utf8(ch) << " looks like " << Utf8(it->second) << " in " << shown;
    }
};

// The sheet cell of a double-byte character (8 x 16, the key colour as 0); empty without a cell.
std::vector<uint32_t> WideCell(const Picture (&sheets)[3], int code) {
    const int cell = SjisGlyphIndex(code);
    if (cell == -1) return {};
    const int sheet = cell < 1024 ? 0 : cell < 3072 ? 1 : 2;
    return Cell(sheets[sheet], cell - (sheet == 0 ? 0 : sheet == 1 ? 1024 : 3072), 8, 16);
}

TEST_F(GlyphSheetsTest, EveryShownCharacterHasACellOfItsOwn) {
    const Picture sheets[3] = {Sheet("font_sjis1.bmp"), Sheet("font_sjis3.bmp"), Sheet("font_sjis32.bmp")};
    const Picture ascii = Sheet("asci.bmp");
    PictureOwners wide, narrow;
    const std::map<std::string, std::string> chars = ShownCharacters();
    for (const auto &[ch, shown] : chars) {
        const unsigned char b = (unsigned char)ch[0];
        if (ch.size() == 2) {
            const int code = b * 256 + (unsigned char)ch[1];
            const std::vector<uint32_t> px = WideCell(sheets, code);
            EXPECT_FALSE(px.empty()) << Utf8(ch) << " has no cell; in " << shown;
            if (px.empty()) continue;
            EXPECT_EQ(Blank(px), code == 0x8140) << Utf8(ch) << " in " << shown;
            if (code != 0x8140) wide.Check(px, ch, shown);
        } else if (b < 0x7F || (b >= 0xA1 && b <= 0xDF)) {
            const std::vector<uint32_t> px = Cell(ascii, b - 32, 8, 8);
            EXPECT_FALSE(Blank(px)) << "'" << Utf8(ch) << "' in " << shown;
            narrow.Check(px, ch, shown);
        } else {
            ADD_FAILURE() << "byte " << (int)b << " has no glyph; in " << shown;
        }
    }
    // The texts are really there: kana, kanji, letters and half-width katakana.
    EXPECT_GT(chars.size(), 300u);
    for (const char *ch : {"エ", "コ", "鑑", "ﾄ", "A"}) EXPECT_TRUE(chars.count(ch)) << ch;
}

// Where the rule sends two codes to one cell (the numbered signs after the Cyrillic letters and
// the kanji of a later lead byte), the kanji's own glyph must stand there.
TEST_F(GlyphSheetsTest, EachFullWidthCellHoldsItsOwnGlyph) {
    const Picture sheets[3] = {Sheet("font_sjis1.bmp"), Sheet("font_sjis3.bmp"), Sheet("font_sjis32.bmp")};
    FT_Library ft = nullptr;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&ft), 0);
    ASSERT_EQ(FT_New_Face(ft, kCellFontFile, 0, &face), 0) << kCellFontFile;
    FT_Set_Pixel_Sizes(face, 0, 8);
    int checked = 0;
    for (const auto &[ch, shown] : ShownCharacters()) {
        if (ch.size() != 2 || ch == "　") continue;
        const std::vector<uint32_t> px = WideCell(sheets, (unsigned char)ch[0] * 256 + (unsigned char)ch[1]);
        std::string utf32;
        if (px.empty() || !PlatformConvertText("UTF-32LE", "CP932", ch, &utf32) || utf32.size() != 4) continue;
        uint32_t cp;
        std::memcpy(&cp, utf32.data(), 4);
        std::string want(8 * 16, '.');
        if (const KanjiCell *k = HandDrawn(ch)) {
            for (int r = 0; r < 14; r++)
                for (int c = 0; c < 7; c++) want[(size_t)r * 8 + c] = k->rows[r][c];
            std::string got;
            for (uint32_t c : px) got += c != 0 ? '#' : '.';
            EXPECT_EQ(got, want) << Utf8(ch) << " is not its hand-drawn picture";
            continue;
        }
        ASSERT_EQ(FT_Load_Char(face, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME), 0);
        // The 8 x 8 glyph on its baseline at row 7, each row drawn twice; as text, row by row.
        const FT_GlyphSlot g = face->glyph;
        for (unsigned r = 0; r < g->bitmap.rows; r++)
            for (unsigned c = 0; c < g->bitmap.width; c++) {
                const int x = g->bitmap_left + (int)c, y = 7 - g->bitmap_top + (int)r;
                if (x < 0 || x >= 8 || y < 0 || y >= 8 ||
                    !(g->bitmap.buffer[r * g->bitmap.pitch + c / 8] >> (7 - c % 8) & 1))
                    continue;
                want[(size_t)(2 * y) * 8 + x] = want[(size_t)(2 * y + 1) * 8 + x] = '#';
            }
        std::string got;
        for (uint32_t c : px) got += c != 0 ? '#' : '.';
        EXPECT_EQ(got, want) << Utf8(ch) << " in " << shown;
        checked++;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(ft);
    EXPECT_GT(checked, 200);
}

// The sources whose every text goes to the screen through the 8 x 16 cells: the demo's own texts
// (talks, items, the event log, speech, messages) are kana, and the kanji of the screens' own texts
// are the hand-drawn ones, which stand in their cells.
TEST_F(GlyphSheetsTest, ScreenTextsUseOnlyHandDrawnKanji) {
    std::vector<std::string> texts;
    for (const char *file :
         {"game/world/event_script_data.cpp", "game/world/item_kinds.cpp", "game/world/player_menu.cpp",
          "game/world/shop.cpp", "game/world/shop_categories.h", "game/world/storage_box.cpp",
          "game/world/inventory.cpp", "game/frame/hud.cpp", "game/actors/enemy_programs.cpp"})
        for (std::string &t : SjisLiterals(fs::path(KELMOR_SOURCE_DIR) / file)) texts.push_back(std::move(t));
    int kanji = 0;
    for (const auto &[ch, shown] : Characters(texts)) {
        if (!Kanji(ch)) continue;
        kanji++;
        EXPECT_TRUE(HandDrawn(ch)) << Utf8(ch) << " has no hand-drawn cell; in " << shown;
    }
    // The shop's shelves, the unknown item's mark and the rest are there.
    EXPECT_EQ(kanji, (int)std::size(kKanjiCells));
}

// The 8 x 8 font, which the HUD writes over the field: white strokes, every clear pixel beside one
// dark, so a name reads over a bright wall too. Its 0x5C is the money's mark, the yen sign: a Y
// with two bars across its stem.
TEST_F(GlyphSheetsTest, SmallFontIsRimmedAndMarksMoneyWithTheYenSign) {
    const Picture ascii = Sheet("asci.bmp");
    constexpr uint32_t kWhite = 0xFFFFFF;
    for (int c = 33; c < 256; c++) {
        const std::vector<uint32_t> px = Cell(ascii, c - 32, 8, 8);
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++) {
                const uint32_t p = px[(size_t)y * 8 + x];
                if (p == kWhite) continue;
                bool beside = false;
                for (int dy = -1; dy <= 1; dy++)
                    for (int dx = -1; dx <= 1; dx++) {
                        const int nx = x + dx, ny = y + dy;
                        beside =
                            beside || (nx >= 0 && nx < 8 && ny >= 0 && ny < 8 && px[(size_t)ny * 8 + nx] == kWhite);
                    }
                if (!beside) {
                    EXPECT_EQ(p, 0u) << "byte " << c << " at " << x << "," << y;
                    continue;
                }
                ASSERT_NE(p, 0u) << "byte " << c << " at " << x << "," << y << " has no rim";
                const int r = p >> 16 & 255, g = p >> 8 & 255, b = p & 255;
                EXPECT_LT(r + g + b, 3 * 64) << "byte " << c << " at " << x << "," << y;
            }
    }
    const std::vector<uint32_t> yen = Cell(ascii, 0x5C - 32, 8, 8);
    int bars = 0, stem = 0;
    for (int y = 0; y < 8; y++) {
        int run = 0;
        for (int x = 0; x < 8; x++) run += yen[(size_t)y * 8 + x] == kWhite;
        bars += run >= 3;
        stem += run == 1;
    }
    EXPECT_EQ(bars, 2);
    EXPECT_GE(stem, 1);
}

// The captions and the cast roll are drawn over the scene through the key colour: their letters'
// soft edges must blend into the dark rim, not into the key, or every letter shows a green fringe
// (their inks are white, dark blue and gold: no pixel of them is green).
TEST_F(GlyphSheetsTest, KeyedTextPicturesHaveNoFringeOfTheKeyColour) {
    for (const char *name : {"map/subti.bmp", "map/cast.bmp"}) {
        const Picture pic = Sheet(name);
        int inked = 0, fringe = 0;
        for (uint32_t p : pic.px) {
            if (p == kKeyColour) continue;
            inked++;
            const int r = p >> 16 & 255, g = p >> 8 & 255, b = p & 255;
            fringe += g > r + 40 && g > b + 40;
        }
        EXPECT_GT(inked, 1000) << name;
        EXPECT_EQ(fringe, 0) << name;
    }
}

TEST_F(GlyphSheetsTest, DigitsAreTenDifferentPictures) {
    const Picture digits = Sheet("numberonly.bmp");
    ASSERT_EQ(digits.w, 80);
    PictureOwners owners;
    for (int d = 0; d < 10; d++) {
        const auto px = Cell(digits, d, 8, 8);
        EXPECT_FALSE(Blank(px)) << d;
        owners.Check(px, std::string(1, (char)('0' + d)), "numberonly.bmp");
    }
}

}  // namespace
