// The demo data writers' shared pieces: BMP output, text drawing, the writer registry.
#include "tools/demo-data/demo_art.h"

#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

// Per-channel linear blend: t=0 gives a and t=1 gives b, and the cast truncates, e.g. red 0 to 200
// at t=0.5 gives 100.
Rgb Mix(Rgb a, Rgb b, double t) {
    return {(uint8_t)(a.r + (b.r - a.r) * t), (uint8_t)(a.g + (b.g - a.g) * t), (uint8_t)(a.b + (b.b - a.b) * t)};
}

// Little-endian, low byte first: Put32 writes 0x12345678 as 78 56 34 12.
void Put16(std::vector<uint8_t> &b, uint32_t v) {
    b.push_back((uint8_t)v);
    b.push_back((uint8_t)(v >> 8));
}
void Put32(std::vector<uint8_t> &b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// Parent directories are created first; a failed write ends the process with exit status 1.
void WriteFileBytes(const fs::path &p, const std::vector<uint8_t> &b) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char *>(b.data()), (std::streamsize)b.size());
    if (!out) {
        fprintf(stderr, "demo-data-gen: cannot write %s\n", p.c_str());
        exit(1);
    }
}

// 24-bit bottom-up BMP.
void WriteBmp(const fs::path &p, const Image &img) {
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes, so the stride is
    // 16.
    int stride = (img.w * 3 + 3) & ~3;
    std::vector<uint8_t> b;
    b.push_back('B');
    b.push_back('M');
    // 54 is the 14-byte file header plus the 40-byte info header. This value is the total file
    // size, and the next two fields are reserved zero and the pixel offset.
    Put32(b, 54 + stride * img.h);
    Put32(b, 0);
    Put32(b, 54);
    Put32(b, 40);
    // A positive height marks the rows as bottom-up. Then come one plane, 24 bits per pixel, no
    // compression, the pixel data size and 2835 pixels per metre on both axes.
    Put32(b, (uint32_t)img.w);
    Put32(b, (uint32_t)img.h);
    Put16(b, 1);
    Put16(b, 24);
    Put32(b, 0);
    Put32(b, (uint32_t)(stride * img.h));
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, 0);
    Put32(b, 0);
    // The last image row is written first, each pixel in blue, green, red order.
    for (int y = img.h - 1; y >= 0; y--) {
        for (int x = 0; x < img.w; x++) {
            Rgb c = img.Get(x, y);
            b.push_back(c.b);
            b.push_back(c.g);
            b.push_back(c.r);
        }
        for (int k = img.w * 3; k < stride; k++) b.push_back(0);
    }
    WriteFileBytes(p, b);
}

FT_Library g_ft = nullptr;
FT_Face g_face = nullptr;
FT_Face g_smallFace = nullptr;
FT_Face g_cellFace = nullptr;

// Only the main face decides the result: true once a candidate path opens. The small and cell
// faces are left null when they fail to load.
bool OpenFont() {
    const char *candidates[] = {"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
                                "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf"};
    if (FT_Init_FreeType(&g_ft) != 0) return false;
    // The small face is used only if it has a fixed bitmap size, and its first size is selected.
    if (FT_New_Face(g_ft, "/usr/share/fonts/X11/misc/5x8.pcf.gz", 0, &g_smallFace) != 0 ||
        g_smallFace->num_fixed_sizes < 1 || FT_Select_Size(g_smallFace, 0) != 0) {
        if (g_smallFace) FT_Done_Face(g_smallFace);
        g_smallFace = nullptr;
    }
    // Its outlines are squares on an 8-pixel grid: at 8 pixels each lands on one pixel.
    if (FT_New_Face(g_ft, kCellFontFile, 0, &g_cellFace) != 0 || FT_Set_Pixel_Sizes(g_cellFace, 0, 8) != 0) {
        if (g_cellFace) FT_Done_Face(g_cellFace);
        g_cellFace = nullptr;
    }
    for (const char *c : candidates)
        if (FT_New_Face(g_ft, c, 0, &g_face) == 0) return true;
    g_face = nullptr;
    return false;
}

void CloseFont() {
    if (g_face) FT_Done_Face(g_face);
    if (g_smallFace) FT_Done_Face(g_smallFace);
    if (g_cellFace) FT_Done_Face(g_cellFace);
    if (g_ft) FT_Done_FreeType(g_ft);
    g_face = g_smallFace = g_cellFace = nullptr;
    g_ft = nullptr;
}

// A null face means the main face, resized to pixels on every call. An explicit face keeps the
// size it was given. With no main face, or when the glyph fails to load, nothing is drawn and the
// advance is pixels/2. On success the 26.6 advance is returned in whole pixels.
int DrawGlyph(Image &img, int x, int baseline, uint32_t cp, int pixels, Rgb colour, bool mono, FT_Face face) {
    if (!face) {
        if (!g_face) return pixels / 2;
        face = g_face;
        FT_Set_Pixel_Sizes(face, 0, (FT_UInt)pixels);
    }
    if (FT_Load_Char(face, cp, FT_LOAD_RENDER | (mono ? FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME : 0)) != 0)
        return pixels / 2;
    FT_GlyphSlot g = face->glyph;
    const FT_Bitmap &bm = g->bitmap;
    for (unsigned row = 0; row < bm.rows; row++) {
        for (unsigned col = 0; col < bm.width; col++) {
            int a;
            // Mono bitmaps pack 8 pixels per byte, high bit first, so column 10 reads bit 5 of
            // byte 1. Coverage becomes 0 or 255.
            if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                a = (bm.buffer[row * bm.pitch + col / 8] >> (7 - col % 8)) & 1 ? 255 : 0;
            else a = bm.buffer[row * bm.pitch + col];
            // bitmap_top is measured upward from the baseline, hence the subtraction.
            img.Blend(x + g->bitmap_left + (int)col, baseline - g->bitmap_top + (int)row, colour, a);
        }
    }
    return (int)(g->advance.x >> 6);
}

int DrawAscii(Image &img, int x, int baseline, const char *text, int pixels, Rgb colour, bool mono) {
    for (const char *p = text; *p; p++) x += DrawGlyph(img, x, baseline, (unsigned char)*p, pixels, colour, mono);
    return x;
}

// Draws at baseline -1000 on a 1x1 scratch image and keeps only the returned advance.
int MeasureAscii(const char *text, int pixels) {
    Image scratch(1, 1, {0, 0, 0});
    return DrawAscii(scratch, 0, -1000, text, pixels, {0, 0, 0});
}

// The converter is opened once and then reused. The result is 0 when conversion fails or does not
// yield exactly one 4-byte code point.
uint32_t SjisToCodePoint(const uint8_t *bytes, size_t n) {
    static iconv_t cd = iconv_open("UTF-32LE", "CP932");
    if (cd == (iconv_t)-1) return 0;
    char in[2] = {(char)bytes[0], (char)(n > 1 ? bytes[1] : 0)};
    char out[8] = {};
    char *ip = in, *op = out;
    size_t il = n, ol = sizeof out;
    // Resets the converter's shift state before each character.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &ip, &il, &op, &ol) == (size_t)-1 || ol != 4) return 0;
    uint32_t cp;
    memcpy(&cp, out, 4);
    return cp;
}

int DrawSjis(Image &img, int x, int baseline, const char *text, int pixels, Rgb colour) {
    const uint8_t *p = reinterpret_cast<const uint8_t *>(text);
    while (*p) {
        // A lead byte takes two bytes unless the next byte ends the string.
        const bool lead = (*p >= 0x81 && *p <= 0x9F) || (*p >= 0xE0 && *p <= 0xFC);
        const size_t n = lead && p[1] ? 2 : 1;
        const uint32_t cp = SjisToCodePoint(p, n);
        // An ASCII space advances a third of pixels and 0x3000 advances a full pixels. Bytes that
        // do not convert are skipped with no advance.
        if (cp == ' ' || cp == 0x3000) x += cp == ' ' ? pixels / 3 : pixels;
        else if (cp != 0) x += DrawGlyph(img, x, baseline, cp, pixels, colour, false);
        p += n;
    }
    return x;
}

int MeasureSjis(const char *text, int pixels) {
    Image scratch(1, 1, {0, 0, 0});
    return DrawSjis(scratch, 0, -1000, text, pixels, {0, 0, 0});
}

namespace {
struct WriterEntry {
    std::string name;
    int order;
    DemoWriter write;
};
// A function-local static is constructed on first use, so registrations made from static
// initializers in other files find it ready.
std::vector<WriterEntry> &Writers() {
    static std::vector<WriterEntry> writers;
    return writers;
}
}  // namespace

// Returns the count after adding, so the call can initialise a static variable.
int RegisterDemoWriter(const char *name, int order, DemoWriter write) {
    Writers().push_back({name, order, write});
    return (int)Writers().size();
}

// Sorts a copy by order, then by name, so the run order does not depend on registration order.
void RunDemoWriters(const DemoOptions &options) {
    std::vector<WriterEntry> list = Writers();
    std::sort(list.begin(), list.end(), [](const WriterEntry &a, const WriterEntry &b) {
        return a.order != b.order ? a.order < b.order : a.name < b.name;
    });
    for (const WriterEntry &w : list) w.write(options);
}
