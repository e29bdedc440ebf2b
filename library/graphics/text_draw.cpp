// Text drawing: the pen walk over a string's characters and the two ways glyphs reach the target.
#include "library/graphics/text_draw.h"

#include <algorithm>
#include <cstdarg>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "library/base/log.h"
#include "library/base/pump.h"
#include "library/base/sjis.h"
#include "library/graphics/draw2d_geometry.h"
#include "library/graphics/draw_area.h"
#include "library/graphics/draw_params.h"
#include "library/graphics/graphics_state.h"
#include "library/graphics/render_device.h"
#include "library/graphics/text_link.h"

namespace {

// DrawFormattedText's buffer, terminating zero included.
constexpr int kFormatBufferBytes = 2048;
// Bits of TEXTFONTINFO::fontType: edged font, antialiased font.
constexpr int kEdgeBit = 1;
constexpr int kAntialiasBit = 2;

bool IsSpace(const unsigned char *c, int length) {
    // Either space is not drawn but still moves the pen by its advance.
    return (length == 1 && c[0] == 0x20) || (length == 2 && c[0] == 0x81 && c[1] == 0x40);
}

bool LeadByte(const unsigned char *p, int charSet) {
    // A hook in g_textLink takes precedence. Otherwise charSet 2 treats every byte of 0x80 or
    // above as a lead byte, and any other charSet uses the Shift JIS test.
    if (g_textLink.isLeadByte != nullptr) return g_textLink.isLeadByte(p, charSet) != 0;
    if (charSet == 2) return p[0] >= 0x80;
    return IsShiftJisLeadByte(p[0]);
}

// A lead byte before the terminating zero stands alone.
int CharLength(const unsigned char *p, int charSet) { return p[1] != 0 && LeadByte(p, charSet) ? 2 : 1; }

// 0x00RRGGBB of a colour code, times the current brightness.
uint32_t ModulatedRGB(uint32_t code, const COLOURFORMAT *format) {
    int r, g, b;
    if (format != nullptr) SplitColourCode(format, code, &r, &g, &b, nullptr);
    else SplitScreenColour(code, &r, &g, &b);
    // Example: a red of 200 under a brightness red of 128 gives 200 * 128 / 255 = 100.
    uint32_t br = g_graphics.drawState.brightness;
    r = r * (int)(br >> 16 & 0xFF) / 255;
    g = g * (int)(br >> 8 & 0xFF) / 255;
    b = b * (int)(br & 0xFF) / 255;
    return (uint32_t)r << 16 | (uint32_t)g << 8 | (uint32_t)b;
}

uint32_t ColourCodeOf(const COLOURFORMAT *format, uint32_t rgb) {
    // The code is always made fully opaque.
    return MakeColourCode(format, (int)(rgb >> 16 & 0xFF), (int)(rgb >> 8 & 0xFF), (int)(rgb & 0xFF), 255);
}

void DrawTextureGlyph(const TEXTFONTINFO &info, const TEXTGLYPH &g, int left, int top, int vertical, uint32_t textRGB,
                      uint32_t edgeRGB) {
    const TEXTLINK &k = g_textLink;
    // Both drawing hooks are required; if either is missing, nothing is drawn.
    if (k.drawGraphPart == nullptr || k.drawGraphCorners == nullptr) return;
    uint32_t savedBright = g_graphics.drawState.brightness;
    int savedGraph = g_graphics.drawState.blendGraph, savedBorder = g_graphics.drawState.blendGraphParam;
    int savedRange = g_graphics.drawState.blendGraphRange;
    // Off with the border kept: a text without blend graph then changes nothing per glyph.
    if (k.setBlendGraph) k.setBlendGraph(-1, savedBorder, savedRange);
    DRAWAREA savedArea = g_graphics.drawArea;
    bool edged = (info.fontType & kEdgeBit) != 0;
    // An edged font draws pass 0 (edge graph, edge colour) under pass 1 (text graph, text colour);
    // other fonts run pass 1 only.
    for (int pass = edged ? 0 : 1; pass < 2; ++pass) {
        int graph = pass == 0 ? info.edgeCacheGraph : info.cacheGraph;
        // The brightness colour tints the cache graph, so each pass takes its own colour.
        SetBrightnessColour(0xFF000000u | (pass == 0 ? edgeRGB : textRGB));
        if (!vertical) {
            k.drawGraphPart(left, top, g.cacheX, g.cacheY, g.width, g.height, graph);
            continue;
        }
        // The whole graph turned a quarter clockwise, clipped to the glyph's rectangle.
        g_graphics.drawArea = MakeDrawArea(left - 1, top, left + g.height + 1, top + g.width);
        float gw = (float)info.cacheWidth * (pass == 1 && edged ? 2 : 1), gh = (float)info.cacheHeight;
        // xr is the right edge the turned graph reaches. The four corners run clockwise from (xr,
        // y0), each shifted by -0.5.
        float xr = (float)(left + g.height + g.cacheY), y0 = (float)(top - g.cacheX);
        const float xs[4] = {xr - 0.5f, xr - 0.5f, xr - gh - 0.5f, xr - gh - 0.5f};
        const float ys[4] = {y0 - 0.5f, y0 + gw - 0.5f, y0 + gw - 0.5f, y0 - 0.5f};
        k.drawGraphCorners(xs, ys, graph);
        // The area is restored after every vertical pass, so the next pass and later draws see the
        // caller's area.
        g_graphics.drawArea = savedArea;
    }
    if (k.setBlendGraph) k.setBlendGraph(savedGraph, savedBorder, savedRange);
    SetBrightnessColour(savedBright);
}

}  // namespace

int RenderFontString(int drawFlag, int x, int y, const char *text, uint32_t colour, MEMIMG *image, const RECT *area,
                     int font, uint32_t edgeColour, int byteCount, int vertical, SIZE *sizeOut) {
    TEXTFONTINFO info{};
    // Suppressed drawing, no text, a missing hook or a bad font handle returns -1 before anything
    // is cached.
    if (g_graphics.drawState.drawingSuppressed || text == nullptr || g_textLink.fontInfo == nullptr ||
        g_textLink.glyph == nullptr || g_textLink.fontInfo(font, &info) != 0)
        return -1;
    int length = (int)strlen(text);
    // Example: a byteCount of -1, or one past the end, becomes the whole length.
    if (byteCount < 0 || byteCount > length) byteCount = length;
    // With no valid image, colour codes are split as screen colours.
    const COLOURFORMAT *format = IsMemImgValid(image) ? image->base->colourFormat : nullptr;
    uint32_t textRGB = ModulatedRGB(colour, format), edgeRGB = ModulatedRGB(edgeColour, format);
    if (g_textLink.cacheGlyphs) g_textLink.cacheGlyphs(font, text, byteCount);

    const auto *p = (const unsigned char *)text;
    // Any gap SetFontCharGap took, times any length: the pen walks in 64 bits and places and
    // the length it reports are held within the int range.
    int64_t pen = 0;
    for (int i = 0; i < byteCount;) {
        int n = CharLength(p + i, info.charSet);
        TEXTGLYPH g{};
        // A glyph that cannot be fetched logs and fails the whole string, even if part of it was
        // already drawn.
        if (g_textLink.glyph(font, p + i, n, &g) != 0) {
            WriteLog("テキストキャッシュの作成に失敗しました\n");
            return -1;
        }
        // Spaces and glyphs with no area are not drawn but still advance the pen.
        if (drawFlag && !IsSpace(p + i, n) && g.width > 0 && g.height > 0) {
            int left, top;
            if (vertical) {
                left = x + info.cellHeight - g.yOffset - g.height;
                top = ClampToDrawReach(y + pen + g.xOffset);
            } else {
                left = ClampToDrawReach(x + pen + g.xOffset);
                top = y + g.yOffset;
            }
            // The memory path needs both image and area; without them the glyph is skipped while
            // the pen still advances.
            if (info.textureCache) DrawTextureGlyph(info, g, left, top, vertical, textRGB, edgeRGB);
            else if (image != nullptr && area != nullptr)
                WriteGlyphToMemImg(image, *area, left, top, vertical, g.bits, info.fontType, textRGB, edgeRGB);
        }
        // charGap is added after every character, so a negative gap can make the pen go backwards.
        pen += (int64_t)g.advance + info.charGap;
        i += n;
    }
    // Example: a pen of 3,000,000,000 is reported as INT_MAX.
    const int walked = (int)std::clamp<int64_t>(pen, INT_MIN, INT_MAX);
    if (sizeOut != nullptr) {
        sizeOut->cx = vertical ? info.cellHeight : walked;
        sizeOut->cy = vertical ? walked : info.cellHeight;
    }
    return walked;
}

int MeasureTextWithFont(const char *text, int byteCount, int font, int vertical) {
    // Measure only: drawFlag 0 draws nothing and returns the pen length.
    return RenderFontString(0, 0, 0, text, 0, nullptr, nullptr, font, 0, byteCount, vertical, nullptr);
}

int DrawTextOnTexturePath(int font, const char *text, int x, int y, uint32_t colour, uint32_t edgeColour,
                          int vertical) {
    if (g_textLink.prepareTextureCache) g_textLink.prepareTextureCache(font);
    RECT area{g_graphics.drawArea.left, g_graphics.drawArea.top, g_graphics.drawArea.right, g_graphics.drawArea.bottom};
    // The result is dropped; this path always reports 0.
    RenderFontString(1, x, y, text, colour, nullptr, &area, font, edgeColour, -1, vertical, nullptr);
    return 0;
}

// Note the order: y comes before x here.
int DrawTextOnMemImgPath(int font, int y, int x, const char *text, uint32_t colour, uint32_t edgeColour, int vertical) {
    TEXTFONTINFO info{};
    MEMIMG *screen = g_textLink.screenImage ? g_textLink.screenImage() : nullptr;
    // A missing screen, hook or font returns 0, not -1.
    if (!IsMemImgValid(screen) || g_textLink.fontInfo == nullptr || g_textLink.fontInfo(font, &info) != 0) return 0;
    RECT area{g_graphics.drawArea.left, g_graphics.drawArea.top, g_graphics.drawArea.right, g_graphics.drawArea.bottom};
    bool antialiased = (info.fontType & kAntialiasBit) != 0;
    bool plainBlend = g_graphics.drawState.blendMode == BLENDMODE_NONE ||
                      (g_graphics.drawState.blendMode == BLENDMODE_ALPHA && g_graphics.drawState.blendParam == 255);
    // Opaque drawing without antialiasing writes glyphs straight to the screen image.
    if (plainBlend && !antialiased) {
        RenderFontString(1, x, y, text, colour, screen, &area, font, edgeColour, -1, vertical, nullptr);
        return 0;
    }

    SIZE size{};
    // The string is measured first so the work image needs clearing only over the text's size.
    if (RenderFontString(0, 0, 0, text, colour, nullptr, nullptr, font, edgeColour, -1, vertical, &size) < 0) return 0;
    MEMIMG *work = g_textLink.workImage ? g_textLink.workImage(antialiased ? 1 : 0) : nullptr;
    if (!IsMemImgValid(work) || g_textLink.blitMemImg == nullptr) return 0;
    // The text is cut to the work image's size.
    int w = size.cx < work->width ? (int)size.cx : work->width;
    int h = size.cy < work->height ? (int)size.cy : work->height;
    if (w <= 0 || h <= 0) return 0;
    // The clear colour must differ from the codes the glyphs are written in (after the
    // brightness), so that the blit's transparency test keeps them.
    uint32_t clear = 0;
    if (!antialiased) {
        const COLOURFORMAT *f = work->base->colourFormat;
        uint32_t text = ColourCodeOf(f, ModulatedRGB(colour, f)), edge = ColourCodeOf(f, ModulatedRGB(edgeColour, f));
        while (clear == text || clear == edge) ++clear;
    }
    work->base->transparentCode = clear;
    RECT textRect{0, 0, w, h};
    FillMemImg(work, &textRect, clear);
    // Drawn at the work image's origin, clipped to textRect.
    RenderFontString(1, 0, 0, text, colour, work, &textRect, font, edgeColour, -1, vertical, nullptr);

    uint32_t savedBright = g_graphics.drawState.brightness;
    DRAWAREA savedArea = g_graphics.drawArea;
    // The glyph colours already carry the brightness, so white keeps the blit from applying it
    // twice.
    SetBrightnessColour(0xFFFFFF);
    // The text's rectangle on screen, intersected with the current draw area.
    DRAWAREA narrowed = MakeDrawArea(x > savedArea.left ? x : savedArea.left, y > savedArea.top ? y : savedArea.top,
                                     x + w < savedArea.right ? x + w : savedArea.right,
                                     y + h < savedArea.bottom ? y + h : savedArea.bottom);
    if (narrowed.left < narrowed.right && narrowed.top < narrowed.bottom) {
        g_graphics.drawArea = narrowed;
        g_textLink.blitMemImg(screen, work, x, y, 1, g_textLink.blendImage ? g_textLink.blendImage() : nullptr);
    }
    g_graphics.drawArea = savedArea;
    SetBrightnessColour(savedBright);
    return 0;
}

int DrawTextWithFont(int x, int y, const char *text, uint32_t colour, int font, uint32_t edgeColour, int vertical) {
    // Nothing to draw returns 0, which is not an error.
    if (text == nullptr || text[0] == 0 || g_graphics.drawState.drawingSuppressed || g_graphics.drawState.emptyArea)
        return 0;
    TEXTFONTINFO info{};
    if (g_textLink.fontInfo == nullptr || g_textLink.fontInfo(font, &info) != 0) {
        WriteLog("フォントハンドル値が異常です\n");
        return -1;
    }
    WaitWhileInactive();
    // Far off every target the text draws nothing wherever it is: held within the reach, its
    // place plus the line's length stays an int.
    x = ClampToDrawReach(x);
    y = ClampToDrawReach(y);
    // In these two cases, text starting at or past the area's right edge returns 0 before anything
    // is prepared.
    if ((g_graphics.drawState.blendMode == BLENDMODE_SUB && info.textureCache) ||
        g_graphics.drawState.drawTarget == -4) {
        if (x >= g_graphics.drawArea.right) return 0;
    }
    if (!info.textureCache) return DrawTextOnMemImgPath(font, y, x, text, colour, edgeColour, vertical);
    // Subtractive blending without device blend-op support brackets the draw with pre and post
    // passes over the text's reach.
    bool passes = g_graphics.drawState.blendMode == BLENDMODE_SUB && !RenderDeviceHasBlendOp();
    // Example: horizontal, size 16 at y = 10 gives a band from y to 29, reaching the area's right
    // edge.
    int x2 = vertical ? x + info.size + 3 : g_graphics.drawArea.right;
    int y2 = vertical ? g_graphics.drawArea.bottom : y + info.size + 3;
    if (passes) BlendGraphPrePass(x, y, x2, y2);
    int result = DrawTextOnTexturePath(font, text, x, y, colour, edgeColour, vertical);
    if (passes) BlendGraphPostPass(x, y, x2, y2);
    return result;
}

int DrawFormattedText(int x, int y, uint32_t colour, const char *format, ...) {
    if (!format) return -1;
    char text[kFormatBufferBytes];
    va_list args;
    va_start(args, format);
    // Bounded: a longer result is cut at 2,047 bytes.
    int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0) return -1;
    // A cut must not leave half of a two-byte character at the end.
    if (n >= (int)sizeof text) {
        // Whole characters are walked from the start. Example: a lead byte at 2046 needs 2048 >
        // 2047 bytes, so the text ends at 2046.
        int i = 0, last = (int)sizeof text - 1;
        const auto *p = (const unsigned char *)text;
        while (i < last) {
            // Always tested as charSet 1, whatever the default font uses.
            int len = LeadByte(p + i, 1) ? 2 : 1;
            if (i + len > last) break;
            i += len;
        }
        text[i] = 0;
    }
    int font = g_textLink.defaultFont ? g_textLink.defaultFont() : -1;
    // No default font (the library is not running): nothing can be drawn.
    if (font == -1) return -1;
    // Drawn with the default font, edge colour 0, horizontally.
    return DrawTextWithFont(x, y, text, colour, font, 0, 0);
}
