// Bitmaps drawn on a window's context: formats, the source rectangle measured from the
// image's bottom, stretching, clipping to the client area, refusals.
#include "platform/gdi32/gdi32.h"
#include "platform/testing.h"
#include "platform/user32/user32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The three masks sit right after the header, where a BI_BITFIELDS image expects its colour masks,
// so the pair can be passed as a BITMAPINFO.
struct INFO {
    BITMAPINFOHEADER header;
    DWORD masks[3];
};

// The masks default to zero for BI_RGB images, and every other header field is zeroed by the value
// initialisation.
INFO Header(int width, int height, int bits, DWORD compression, DWORD r = 0, DWORD g = 0, DWORD b = 0) {
    INFO info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    info.header.biHeight = height;
    info.header.biPlanes = 1;
    info.header.biBitCount = (WORD)bits;
    info.header.biCompression = compression;
    info.masks[0] = r, info.masks[1] = g, info.masks[2] = b;
    return info;
}

// The pointer is valid only as long as the INFO it points into.
const BITMAPINFO *Bmi(const INFO &info) { return reinterpret_cast<const BITMAPINFO *>(&info); }

// Every pixel of a top-down 32-bit image tells where it is: red x, green y.
std::vector<uint32_t> Positions(int width, int height) {
    std::vector<uint32_t> p((size_t)width * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) p[(size_t)y * width + x] = (uint32_t)x << 16 | (uint32_t)y << 8 | 0x40;
    return p;
}

class DibTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformTestResetWindowManager();
        PlatformTestSetDesktop(1024, 768, 32);
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "DibClass";
        ASSERT_NE(RegisterClassExA(&wc), 0);
        // The popup has no frame, so its 64 × 48 picture is the client area that the tests below
        // measure against.
        window_ = CreateWindowExA(0, "DibClass", "dib", WS_POPUP | WS_VISIBLE, 0, 0, 64, 48, nullptr, nullptr, nullptr,
                                  nullptr);
        ASSERT_NE(window_, nullptr);
        dc_ = GetDC(window_);
        ASSERT_NE(dc_, nullptr);
    }
    void TearDown() override {
        ReleaseDC(window_, dc_);
        PlatformTestResetWindowManager();
    }

    // The whole picture is taken again on each call. A point outside it returns 0xDEADBEEF, which
    // matches no expected colour.
    uint32_t Shown(int x, int y) const {
        int w = 0, h = 0;
        std::vector<uint32_t> p = PlatformTestWindowPicture(window_, &w, &h);
        if (x < 0 || y < 0 || x >= w || y >= h) return 0xDEADBEEF;
        return p[(size_t)y * w + x];
    }

    HWND window_ = nullptr;
    HDC dc_ = nullptr;
};

TEST_F(DibTest, WholeImagesLandAtTheirPlaceInEveryFormat) {
    // 32-bit fields, top-down.
    std::vector<uint32_t> image = Positions(16, 8);
    INFO info = Header(16, -8, 32, BI_BITFIELDS, 0xFF0000, 0xFF00, 0xFF);
    // The arguments are destination (0, 0) at 16 × 8, source origin (0, 0), start scan 0 and 8
    // scan lines; the result is the number of lines drawn.
    EXPECT_EQ(SetDIBitsToDevice(dc_, 0, 0, 16, 8, 0, 0, 0, 8, image.data(), Bmi(info), DIB_RGB_COLORS), 8);
    int w = 0, h = 0;
    PlatformTestWindowPicture(window_, &w, &h);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    EXPECT_EQ(Shown(5, 3), 0x050340u);
    EXPECT_EQ(Shown(15, 7), 0x0F0740u);
    EXPECT_EQ(Shown(16, 0), 0u);  // outside the image nothing was drawn

    // 16-bit 565 fields: 31 -> 255, 32 of 63 -> 129, 16 of 31 -> 131.
    const uint16_t p565[2] = {(uint16_t)(31 << 11 | 32 << 5 | 16), 0};
    // A width of 2 makes the 16-bit row 4 bytes, a whole DWORD; only its first pixel is drawn.
    INFO f565 = Header(2, -1, 16, BI_BITFIELDS, 0xF800, 0x07E0, 0x001F);
    EXPECT_EQ(SetDIBitsToDevice(dc_, 20, 30, 1, 1, 0, 0, 0, 1, p565, Bmi(f565), DIB_RGB_COLORS), 1);
    EXPECT_EQ(Shown(20, 30), 0xFF8183u);

    // Plain 24 bits, bottom-up: the first row in memory is the bottom one.
    const uint8_t rgb[2][4] = {{0x01, 0x02, 0x03, 0}, {0x0A, 0x0B, 0x0C, 0}};  // rows padded to 4 bytes
    INFO plain = Header(1, 2, 24, BI_RGB);
    EXPECT_EQ(SetDIBitsToDevice(dc_, 40, 40, 1, 2, 0, 0, 0, 2, rgb, Bmi(plain), DIB_RGB_COLORS), 2);
    // 24-bit pixels are stored blue, green, red, so bytes 0x0A 0x0B 0x0C show as 0x0C0B0A. The
    // second row in memory is the top one, at y 40.
    EXPECT_EQ(Shown(40, 40), 0x0C0B0Au);
    EXPECT_EQ(Shown(40, 41), 0x030201u);
    EXPECT_GE(PlatformTestDibDrawCount(), 3);
}

TEST_F(DibTest, StretchTakesTheSourceFromTheBottomAndClipsToTheClient) {
    // A top-down 40 x 24 image; source y 12 with height 12 is its top half.
    std::vector<uint32_t> image = Positions(40, 24);
    INFO info = Header(40, -24, 32, BI_BITFIELDS, 0xFF0000, 0xFF00, 0xFF);
    // Source y counts from the image's bottom: with height 24, sy 12 plus sh 12 reaches row 0 of
    // the top-down image, its top. Twenty by twelve doubled to 40 × 24 means shown (x, y) is
    // source (x / 2, y / 2). The result is the source height, 12.
    EXPECT_EQ(StretchDIBits(dc_, 0, 0, 40, 24, 0, 12, 20, 12, image.data(), Bmi(info), DIB_RGB_COLORS, SRCCOPY), 12);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_EQ(Shown(x, y), (uint32_t)(x / 2) << 16 | (uint32_t)(y / 2) << 8 | 0x40);

    // Past the client's edge the picture is cut, not wrapped or overrun.
    EXPECT_EQ(StretchDIBits(dc_, 50, 40, 40, 24, 0, 0, 40, 24, image.data(), Bmi(info), DIB_RGB_COLORS, SRCCOPY), 24);
    EXPECT_EQ(Shown(63, 47), 13u << 16 | 7u << 8 | 0x40);
}

TEST_F(DibTest, EveryRoadShowsWhatThePerPixelRuleShows) {
    // 32-bit screen images with their fourth byte set, drawn whole, stretched, shrunk and cut
    // at every edge; 16-bit ones through the per-channel widening. Each shown pixel is the
    // source pixel at (column sx + x * sw / dw, row y * sh / dh from the rectangle's top).
    std::vector<uint32_t> image(40 * 24);
    uint32_t seed = 7;
    // Every 32-bit pixel is a fresh generator value, so the fourth byte holds noise that must not
    // reach the screen.
    for (uint32_t &p : image) p = seed = seed * 1103515245u + 12345u;
    // Each 16-bit pixel is the low half of the matching 32-bit one. All 565 fields lie there, so
    // the rule below can read the fields from v directly.
    std::vector<uint16_t> image16(image.begin(), image.end());
    const INFO xrgb = Header(40, -24, 32, BI_BITFIELDS, 0xFF0000, 0xFF00, 0xFF);
    const INFO rgb565 = Header(40, -24, 16, BI_BITFIELDS, 0xF800, 0x07E0, 0x001F);
    struct Case {
        int dx, dy, dw, dh, sx, sy, sw, sh;
    } cases[] = {{0, 0, 40, 24, 0, 0, 40, 24},   {5, 3, 80, 48, 0, 12, 20, 12}, {-7, -5, 40, 24, 0, 0, 40, 24},
                 {30, 30, 40, 24, 0, 0, 40, 24}, {2, 1, 13, 7, 3, 2, 37, 22},   {-3, 4, 90, 17, 38, 0, 5, 24}};
    for (const Case &c : cases)
        for (const bool wide : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << c.dx << "," << c.dy << " " << c.dw << "x" << c.dh << (wide ? "" : " 16-bit"));
            // The expected picture starts all zero, so each case counts on this reset leaving
            // nothing from the one before.
            PlatformTestResetDibs();
            ASSERT_GT(StretchDIBits(dc_, c.dx, c.dy, c.dw, c.dh, c.sx, c.sy, c.sw, c.sh,
                                    wide ? (const void *)image.data() : (const void *)image16.data(),
                                    Bmi(wide ? xrgb : rgb565), DIB_RGB_COLORS, SRCCOPY),
                      0);
            int w = 0, h = 0;
            const std::vector<uint32_t> shown = PlatformTestWindowPicture(window_, &w, &h);
            std::vector<uint32_t> want((size_t)w * h, 0);
            for (int y = 0; y < c.dh; ++y)
                for (int x = 0; x < c.dw; ++x) {
                    const int tx = c.dx + x, ty = c.dy + y;
                    // The rectangle's top row in the top-down image is 24 - (sy + sh): sy 2 with
                    // sh 10 gives row 12. In the shrunk case, x 12 maps to column 3 + 12 × 37 / 13
                    // = 37.
                    const int column = c.sx + x * c.sw / c.dw, row = 24 - (c.sy + c.sh) + y * c.sh / c.dh;
                    // Pixels off the client, or taken from outside the source image, stay 0 in the
                    // expected picture, as nothing may be drawn there.
                    if (tx < 0 || ty < 0 || tx >= w || ty >= h || column >= 40 || row < 0 || row >= 24) continue;
                    const uint32_t v = image[(size_t)row * 40 + column];
                    // The 32-bit pixel loses its fourth byte. Each 565 field is widened by integer
                    // field × 255 / maximum, so 32 of 63 gives 129.
                    want[(size_t)ty * w + tx] = wide ? v & 0xFFFFFF
                                                     : ((v >> 11 & 31) * 255 / 31) << 16 |
                                                           ((v >> 5 & 63) * 255 / 63) << 8 | (v & 31) * 255 / 31;
                }
            EXPECT_TRUE(shown == want);
        }
}

TEST_F(DibTest, WhatCannotBeDrawnIsRefused) {
    std::vector<uint32_t> image = Positions(4, 4);
    INFO info = Header(4, -4, 32, BI_BITFIELDS, 0xFF0000, 0xFF00, 0xFF);
    // The image has 8 bits per pixel with BI_RGB and no colour table follows the header.
    INFO eight = Header(4, -4, 8, BI_RGB);
    // The compression code is neither BI_RGB nor BI_BITFIELDS.
    INFO rle = Header(4, -4, 32, 1);
    const int before = PlatformTestDibDrawCount();
    EXPECT_EQ(SetDIBitsToDevice(dc_, 0, 0, 4, 4, 0, 0, 0, 4, image.data(), Bmi(eight), DIB_RGB_COLORS), 0);
    EXPECT_EQ(SetDIBitsToDevice(dc_, 0, 0, 4, 4, 0, 0, 0, 4, image.data(), Bmi(rle), DIB_RGB_COLORS), 0);
    // Only 2 scan lines are given for a 4-row image drawn 4 rows high.
    EXPECT_EQ(SetDIBitsToDevice(dc_, 0, 0, 4, 4, 0, 0, 0, 2, image.data(), Bmi(info), DIB_RGB_COLORS), 0);
    EXPECT_EQ(SetDIBitsToDevice(dc_, 0, 0, 4, 4, 0, 0, 0, 4, nullptr, Bmi(info), DIB_RGB_COLORS), 0);
    // The raster operation is 0 rather than SRCCOPY.
    EXPECT_EQ(StretchDIBits(dc_, 0, 0, 8, 8, 0, 0, 4, 4, image.data(), Bmi(info), DIB_RGB_COLORS, 0), 0);
    EXPECT_EQ(StretchDIBits(dc_, 0, 0, 0, 8, 0, 0, 4, 4, image.data(), Bmi(info), DIB_RGB_COLORS, SRCCOPY), 0);
    // The screen's context and a memory context show nothing.
    EXPECT_EQ(SetDIBitsToDevice(GetDC(nullptr), 0, 0, 4, 4, 0, 0, 0, 4, image.data(), Bmi(info), DIB_RGB_COLORS), 0);
    HDC memory = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SetDIBitsToDevice(memory, 0, 0, 4, 4, 0, 0, 0, 4, image.data(), Bmi(info), DIB_RGB_COLORS), 0);
    DeleteDC(memory);
    // None of the refused calls counts as a draw.
    EXPECT_EQ(PlatformTestDibDrawCount(), before);
}

}  // namespace
