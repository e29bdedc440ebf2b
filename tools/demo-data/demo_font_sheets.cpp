// The game's bitmap-font sheets: three Shift-JIS sheets, the ASCII sheet and the digits. The
// Japanese glyphs come from a face designed on an 8 x 8 grid, so every stroke keeps its pixel in
// the 8-pixel-wide cells instead of being squeezed out of a wider glyph; the kanji of the game's
// own texts are drawn by hand on the cell's full height (demo_kanji_cells.h).
#include <cstdio>

#include "game/frame/sjis_glyph.h"
#include "tools/demo-data/demo_art.h"
#include "tools/demo-data/demo_kanji_cells.h"

namespace {

// The 8 x 8 picture of a code point in the cell face; false when the face has no glyph for it.
bool CellGlyph(uint32_t cp, Image &g) {
    if (!g_cellFace || FT_Get_Char_Index(g_cellFace, cp) == 0) return false;
    DrawGlyph(g, 0, 7, cp, 8, {255, 255, 255}, true, g_cellFace);
    return true;
}

// The hand-drawn picture of a double-byte code, or null.
const KanjiCell *HandDrawn(int lead, int trail) {
    for (const KanjiCell &k : kKanjiCells)
        if ((uint8_t)k.ch[0] == lead && (uint8_t)k.ch[1] == trail) return &k;
    return nullptr;
}

// The sheet (0, 1, 2) a code's rule starts on. A rule runs on past its sheet's end for a few
// codes (the numbered and unit signs after the Cyrillic letters): their cells belong to the
// next sheet's kanji, which keep them.
int RuleSheet(int code) { return code >= 0x92C0 ? 2 : code >= 0x8840 ? 1 : 0; }
int CellSheet(int cell) { return cell < 1024 ? 0 : cell < 3072 ? 1 : 2; }

// Three sheets of 8 x 16 cells, 16 columns: cells 0..1023, 1024..3071, 3072..5119. The 8 x 8
// glyph is drawn twice as tall, filling the cell the text's lines are spaced by.
void WriteSjisSheets(const fs::path &dir) {
    Image sheets[3] = {Image(128, 1024, kClear), Image(128, 2048, kClear), Image(128, 2048, kClear)};
    std::vector<bool> done(kSjisGlyphCells, false);
    for (int lead = 0x81; lead <= 0xFC; lead++) {
        if (lead > 0x9F && lead < 0xE0) continue;
        for (int trail = 0x40; trail <= 0xFC; trail++) {
            if (trail == 0x7F) continue;
            const int c = lead * 256 + trail;
            const int cell = SjisGlyphIndex(c);
            // Where two codes share a cell, the first in code order keeps it (full-width zero
            // before the small o: the overlay's numbers are drawn with the zeros).
            if (cell < 0 || done[cell] || CellSheet(cell) != RuleSheet(c)) continue;
            const int sheet = CellSheet(cell);
            const int local = cell - (sheet == 0 ? 0 : sheet == 1 ? 1024 : 3072);
            const int ox = (local % 16) * 8, oy = (local / 16) * 16;
            if (const KanjiCell *k = HandDrawn(lead, trail)) {
                done[cell] = true;
                for (int y = 0; y < 14; y++)
                    for (int x = 0; x < 7; x++)
                        if (k->rows[y][x] == '#') sheets[sheet].Set(ox + x, oy + y, {250, 250, 250});
                continue;
            }
            const uint8_t b[2] = {(uint8_t)lead, (uint8_t)trail};
            const uint32_t cp = SjisToCodePoint(b, 2);
            Image g(8, 8, {0, 0, 0});
            if (cp == 0 || !CellGlyph(cp, g)) continue;
            done[cell] = true;
            for (int y = 0; y < 16; y++)
                for (int x = 0; x < 8; x++)
                    if (g.Get(x, y / 2).r > 128) sheets[sheet].Set(ox + x, oy + y, {250, 250, 250});
        }
    }
    WriteBmp(dir / "font_sjis1.bmp", sheets[0]);
    WriteBmp(dir / "font_sjis3.bmp", sheets[1]);
    WriteBmp(dir / "font_sjis32.bmp", sheets[2]);
}

// The full-width forms of the half-width katakana 0xA1..0xDF, in code order.
constexpr const char kFullWidthKana[] =
    "。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛゜";

// The 8 x 8 picture of a character of the ASCII sheet: letters from the 5 x 8 face (one column
// in), the half-width katakana from their full-width forms in the 8 x 8 Japanese face, whose own
// half-width forms are three pixels wide. 0x5C is the yen sign, as a Japanese player reads the
// byte (the money's mark).
void AsciiGlyph(int c, Image &g) {
    if (c < 0x7F) {
        const uint32_t cp = c == 0x5C ? 0xA5 : (uint32_t)c;
        if (g_smallFace) DrawGlyph(g, 1, 7, cp, 8, {255, 255, 255}, true, g_smallFace);
        else CellGlyph(c == 0x5C ? 0xFFE5 : (uint32_t)c + 0xFEE0, g);  // the full-width sign
        return;
    }
    if (c < 0xA1 || c > 0xDF) return;
    const uint8_t *full = reinterpret_cast<const uint8_t *>(kFullWidthKana) + 2 * (c - 0xA1);
    CellGlyph(SjisToCodePoint(full, 2), g);
}

// The dark rim round the 8 x 8 font's strokes: the HUD writes the weapon's name straight over the
// field, and white letters alone vanish over a bright wall.
constexpr Rgb kRim = {24, 24, 48};

bool Ink(const Image &g, int x, int y) { return x >= 0 && x < 8 && y >= 0 && y < 8 && g.Get(x, y).r > 128; }

// 8 x 8 cells: cell c - 32 holds the character c (ASCII and half-width katakana), white with a
// dark rim on every clear pixel beside a stroke (the cell's edge permitting).
void WriteAsciiSheet(const fs::path &dir) {
    static_assert(sizeof kFullWidthKana == 2 * (0xDF - 0xA1 + 1) + 1, "one full-width form per half-width code");
    Image a(128, 128, kClear);
    for (int c = 33; c < 256; c++) {
        Image g(8, 8, {0, 0, 0});
        AsciiGlyph(c, g);
        const int cell = c - 32;
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++) {
                bool rim = false;
                for (int dy = -1; dy <= 1; dy++)
                    for (int dx = -1; dx <= 1; dx++) rim = rim || Ink(g, x + dx, y + dy);
                if (Ink(g, x, y)) a.Set((cell % 16) * 8 + x, (cell / 16) * 8 + y, {255, 255, 255});
                else if (rim) a.Set((cell % 16) * 8 + x, (cell / 16) * 8 + y, kRim);
            }
    }
    WriteBmp(dir / "asci.bmp", a);
    Image n(80, 8, kClear);
    for (int d = 0; d < 10; d++) {
        Image g(8, 8, {0, 0, 0});
        AsciiGlyph('0' + d, g);
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++)
                if (g.Get(x, y).r > 128) n.Set(d * 8 + x, y, {255, 240, 160});
    }
    WriteBmp(dir / "numberonly.bmp", n);
}

void WriteFontSheets(const DemoOptions &o) {
    if (!g_cellFace)
        fprintf(stderr,
                "demo-data-gen: no 8 x 8 Japanese font found; the font sheets' kana and kanji are left blank\n");
    WriteSjisSheets(o.data);
    WriteAsciiSheet(o.data);
}

}  // namespace

DEMO_WRITER("font sheets", 10, WriteFontSheets);
