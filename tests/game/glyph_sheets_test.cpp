// The demo's font sheets against every text the game can put on the screen: the string literals
// of the game's sources (tables, scripts, menus, item names, banners, speech) and of the demo
// data's pictures (captions, the cast roll), plus the full-width digits the number texts build.
// Each character must have a cell, the cell must not be blank unless the character is a space,
// and no two different characters may share a cell picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "game/frame/sjis_glyph.h"
#include "platform/kernel32/codepage.h"
#include "tests/game/bmp_picture.h"
#include "tests/game/demo_data.h"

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
        } else if (src[i] == '\'' && !(i > 0 && isxdigit((unsigned char)src[i - 1]))) { // not a digit separator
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

// Every text of the game and the demo data, in Shift-JIS as the program holds it.
std::vector<std::string> ShownTexts() {
    std::vector<std::string> texts;
    for (const char *folder : {"game", "tools/demo-data"})
        for (const auto &entry : fs::recursive_directory_iterator(fs::path(KELMOR_SOURCE_DIR) / folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string src((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            for (const std::string &literal : StringLiterals(src)) {
                std::string sjis;
                EXPECT_TRUE(PlatformConvertText("CP932", "UTF-8", literal, &sjis, false)) << entry.path() << ": " << literal;
                texts.push_back(sjis);
            }
        }
    texts.push_back("０１２３４５６７８９");
    return texts;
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
    // The cell's pixels, the key colour as 0.
    static std::vector<uint32_t> Cell(const Picture &sheet, int cell, int w, int h) {
        std::vector<uint32_t> px;
        const int ox = cell % (sheet.w / w) * w, oy = cell / (sheet.w / w) * h;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                const uint32_t c = oy + y < sheet.h ? sheet.At(ox + x, oy + y) : kKeyColour;
                px.push_back(c == kKeyColour ? 0 : c);
            }
        return px;
    }
    static bool Blank(const std::vector<uint32_t> &px) {
        for (uint32_t c : px)
            if (c) return false;
        return true;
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
    static std::string Utf8(const std::string &sjis) {
        std::string u;
        PlatformConvertText("UTF-8", "CP932", sjis, &u, true);
        return u;
    }
};

TEST_F(GlyphSheetsTest, EveryShownCharacterHasACellOfItsOwn) {
    const Picture sheets[3] = {Sheet("font_sjis1.bmp"), Sheet("font_sjis3.bmp"), Sheet("font_sjis32.bmp")};
    const Picture ascii = Sheet("asci.bmp");
    PictureOwners wide, narrow;
    std::set<std::string> seen;
    size_t characters = 0;
    for (const std::string &text : ShownTexts()) {
        const std::string shown = PictureOwners::Utf8(text);
        for (size_t i = 0; i < text.size();) {
            const unsigned char b = (unsigned char)text[i];
            const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
            const std::string ch = text.substr(i, lead ? 2 : 1);
            i += ch.size();
            if (!seen.insert(ch).second) continue;
            characters++;
            if (lead) {
                const int code = b * 256 + (unsigned char)ch[1];
                const int cell = SjisGlyphIndex(code);
                EXPECT_NE(cell, -1) << PictureOwners::Utf8(ch) << " has no cell; in " << shown;
                if (cell == -1) continue;
                const int sheet = cell < 1024 ? 0 : cell < 3072 ? 1 : 2;
                const auto px = Cell(sheets[sheet], cell - (sheet == 0 ? 0 : sheet == 1 ? 1024 : 3072), 8, 16);
                EXPECT_EQ(Blank(px), code == 0x8140) << PictureOwners::Utf8(ch) << " in " << shown;
                if (code != 0x8140) wide.Check(px, ch, shown);
            } else if (b > 32) {
                if (b < 0x7F || (b >= 0xA1 && b <= 0xDF)) {
                    const auto px = Cell(ascii, b - 32, 8, 8);
                    EXPECT_FALSE(Blank(px)) << "'" << PictureOwners::Utf8(ch) << "' in " << shown;
                    narrow.Check(px, ch, shown);
                } else {
                    ADD_FAILURE() << "byte " << (int)b << " has no glyph; in " << shown;
                }
            }
        }
    }
    // The texts are really there: kana, kanji, letters and half-width katakana.
    EXPECT_GT(characters, 300u);
    for (const char *ch : {"エ", "コ", "主", "ﾄ", "A"}) EXPECT_TRUE(seen.count(ch)) << ch;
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

} // namespace
