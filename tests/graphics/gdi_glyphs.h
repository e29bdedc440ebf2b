// The packaged Gothic face straight from the GDI stand-in, asked for as the font system asks:
// its metrics and the one-bit glyph of each character code.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi32/gdi32.h"

struct GdiGlyph {
    GLYPHMETRICS gm{};
    std::vector<uint8_t> bits;
    int pitch = 0;
    bool Set(int x, int y) const { return bits[(size_t)y * pitch + (x >> 3)] >> (7 - (x & 7)) & 1; }
};

struct GdiText {
    TEXTMETRICA tm{};
    std::vector<GdiGlyph> glyphs;  // empty when the stand-in refused one
};

inline GdiText GdiGothicGlyphs(int height, const std::vector<UINT> &codes) {
    GdiText out;
    HFONT gdi = CreateFontA(height, 0, 0, 0, 600, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, FIXED_PITCH, "ＭＳ ゴシック");
    if (!gdi) return out;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, gdi);
    GetTextMetricsA(dc, &out.tm);
    static const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    for (UINT code : codes) {
        GdiGlyph g;
        DWORD size = GetGlyphOutlineA(dc, code, GGO_BITMAP, &g.gm, 0, nullptr, &identity);
        if (size == GDI_ERROR) {
            out.glyphs.clear();
            break;
        }
        g.bits.resize(size);
        if (size && GetGlyphOutlineA(dc, code, GGO_BITMAP, &g.gm, size, g.bits.data(), &identity) == GDI_ERROR) {
            out.glyphs.clear();
            break;
        }
        g.pitch = ((int)g.gm.gmBlackBoxX + 31) / 32 * 4;
        out.glyphs.push_back(g);
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(gdi);
    return out;
}
