// Where the rotated kernel takes each pixel from: the quarter turns exactly, other angles
// within a texel of the exact inverse map, clipping, the mirrored road through the quad kernel,
// and the calls it refuses or survives.
#include "oracle.h"
#include "soft_fixture.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "library/graphics/graphics_state.h"
#include "library/softrender/blit_memimg.h"
#include "library/softrender/blit_memimg_rotated.h"

using namespace softtest;

namespace {

class Rotated : public KernelTest {};

// These are float, like the angles the kernel takes; the test compares angles against them
// exactly.
constexpr float kQuarter = (float)(3.14159265358979323846 / 2);
constexpr float kHalf = (float)3.14159265358979323846;
constexpr uint32_t kCanary = 0xDEADBEEF;

// A 32-bit source whose pixel value is its position (x in bits 0-11, y in 12-23), never the canary.
void PositionPicture(TestImage &img) {
    // Each value is x | y << 12, so any drawn pixel tells which texel it came from, provided the
    // picture is under 4096 on both sides.
    for (int y = 0; y < img.m().height; ++y)
        for (int x = 0; x < img.m().width; ++x) img.Set(x, y, (uint32_t)(y << 12 | x));
}

void Paint(TestImage &img, uint32_t v) {
    for (int y = 0; y < img.m().height; ++y)
        for (int x = 0; x < img.m().width; ++x) img.Set(x, y, v);
}

}  // namespace

TEST_F(Rotated, AngleZeroAtScaleOneIsTheOneToOneCopyAroundTheCentre) {
    for (const POINT size : {POINT{9, 5}, POINT{8, 6}}) {
        SCOPED_TRACE(size.x);
        std::mt19937 rng(size.x);
        TestImage src(1, size.x, size.y, 1), turned(1, 30, 20, 1), copied(1, 30, 20, 1);
        src.Randomise(rng);
        turned.Randomise(rng);
        // copied starts as the same random picture as turned, so the two draws can be compared
        // byte for byte.
        std::memcpy(copied.base()->pixels, turned.base()->pixels, (size_t)turned.base()->pitch * turned.base()->height);
        g_graphics.drawArea = MakeDrawArea(0, 0, 30, 20);
        BlitMemImgRotated(turned.img(), src.img(), 14, 9, 0.0f, 1.0f, 0, 0, nullptr);
        // With scale 1 and angle 0, the centre sits at the source's (w >> 1, h >> 1), so the
        // top-left is the centre minus that. Sizes 9 and 8 check both odd and even widths.
        BlitMemImg(copied.img(), src.img(), 14 - (size.x >> 1), 9 - (size.y >> 1), 0, nullptr);
        EXPECT_EQ(turned.Bytes(), copied.Bytes());
    }
}

TEST_F(Rotated, QuarterTurnsAndScalesMatchTheExactMap) {
    TestImage src(1, 7, 4, 2);
    PositionPicture(src);
    struct Case {
        float angle;
        int cosine, sine;
        float scale;
    } cases[] = {{0, 1, 0, 2},      {0, 1, 0, 0.5f},      {kQuarter, 0, 1, 1},  {kQuarter, 0, 1, 2},
                 {kHalf, -1, 0, 1}, {kHalf, -1, 0, 0.5f}, {-kQuarter, 0, -1, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " x" << c.scale);
        TestImage dst(1, 32, 24, 1);
        Paint(dst, kCanary);
        g_graphics.drawArea = MakeDrawArea(0, 0, 32, 24);
        // The oracle copies dst's bytes before the kernel draws over them.
        const std::vector<uint8_t> want =
            OracleRotated(dst.m(), src.m(), 15, 11, c.cosine, c.sine, c.scale, OracleSettings(0, nullptr, 128, 255));
        BlitMemImgRotated(dst.img(), src.img(), 15, 11, c.angle, c.scale, 0, 0, nullptr);
        EXPECT_TRUE(dst.Bytes() == want);
    }
    // A quarter turn clockwise: moving right on the screen moves up the source.
    TestImage dst(1, 32, 24, 1);
    g_graphics.drawArea = MakeDrawArea(0, 0, 32, 24);
    BlitMemImgRotated(dst.img(), src.img(), 15, 11, kQuarter, 1.0f, 0, 0, nullptr);
    // Through the inverse map: at the centre, dx = dy = 0 gives u = 7 >> 1 = 3 and v = 4 >> 1 = 2.
    EXPECT_EQ(dst.Get(15, 11), (uint32_t)(2 << 12 | 3));
    EXPECT_EQ(dst.Get(16, 11), (uint32_t)(1 << 12 | 3));
    EXPECT_EQ(dst.Get(15, 12), (uint32_t)(2 << 12 | 4));
}

TEST_F(Rotated, OtherAnglesDrawTexelsWithinOneOfTheExactMap) {
    TestImage src(1, 21, 13, 1);
    PositionPicture(src);
    for (float angle : {0.3f, 0.5236f, 1.0f, 2.5f, -0.7f, 4.0f})
        for (float scale : {1.0f, 1.5f, 0.75f, 3.0f}) {
            SCOPED_TRACE(testing::Message() << angle << " x" << scale);
            TestImage dst(1, 80, 80, 1);
            Paint(dst, kCanary);
            g_graphics.drawArea = MakeDrawArea(0, 0, 80, 80);
            BlitMemImgRotated(dst.img(), src.img(), 40, 40, angle, scale, 0, 0, nullptr);
            const double c = std::cos((double)angle), s = std::sin((double)angle);
            int drawn = 0;
            for (int py = 0; py < 80; ++py)
                for (int px = 0; px < 80; ++px) {
                    const double dx = px - 40, dy = py - 40;
                    // 10 and 6 are 21 >> 1 and 13 >> 1, the source's centre.
                    const double u = (dx * c + dy * s) / scale + 10, v = (dy * c - dx * s) / scale + 6;
                    const uint32_t got = dst.Get(px, py);
                    // A pixel still holding the canary was not drawn. That is allowed only within
                    // a texel of the source's edge.
                    if (got == kCanary) {
                        // Well inside the source, every pixel is drawn.
                        ASSERT_FALSE(u >= 1 && u < 20 && v >= 1 && v < 12) << px << "," << py;
                        continue;
                    }
                    ++drawn;
                    const int tx = (int)(got & 0xFFF), ty = (int)(got >> 12 & 0xFFF);
                    // The kernel's fixed-point steps may land one texel off the exact map in
                    // either direction.
                    ASSERT_LE(std::abs(tx - std::floor(u)), 1) << px << "," << py;
                    ASSERT_LE(std::abs(ty - std::floor(v)), 1) << px << "," << py;
                }
            EXPECT_GT(drawn, 0);
        }
}

TEST_F(Rotated, ADrawUnderAnAreaIsTheFullDrawKeptInsideIt) {
    std::mt19937 rng(21);
    TestImage src(0, 15, 9, 1), base(0, 48, 40, 1);
    src.Randomise(rng);
    src.base()->transparentCode = src.Get(3, 3);
    base.Randomise(rng);
    // Each draw in the area check uses add at 180, with a transparent code taken from the source's
    // own pixel (3, 3).
    Settings(BLENDMODE_ADD, 180, 0xFFFFFF);
    ExpectDrawsKeptInsideAreas(base, {{10, 8, 30, 25}, {21, 0, 22, 40}, {0, 30, 48, 40}},
                               [&](MEMIMG *d) { BlitMemImgRotated(d, src.img(), 22, 19, 0.6f, 1.7f, 1, 0, nullptr); });
}

TEST_F(Rotated, TheTurnFlagDrawsTheUnturnedImageMirrored) {
    // Through the quad kernel: the turned draw is the unturned picture mirrored, every source
    // column in it, in both pixel types, at whole scales and on the half and quarter turns
    // (where the source's rows run down the screen, mirroring flips the picture upside down).
    // Unturned, the turn leaves the picture where it stands; on the other turns the two walks
    // round the corners apart by up to a pixel, so there the pictures are compared in their own
    // boxes.
    struct BOX {
        // The starting box is empty: left and top begin at the image size and right and bottom at
        // -1, so the first drawn pixel sets all four.
        int left = 40, top = 30, right = -1, bottom = -1;
    };
    for (const int type : {1, 0})
        for (const POINT size : {POINT{8, 4}, POINT{10, 6}})
            for (const float scale : {1.0f, 2.0f})
                for (const float angle : {0.0f, kHalf, kQuarter, -kQuarter}) {
                    SCOPED_TRACE(testing::Message() << "type " << type << " " << size.x << "x" << size.y << " x"
                                                    << scale << " angle " << angle);
                    // On 16 bits, only a 16-bit value can be the canary.
                    const uint32_t canary = type == 1 ? kCanary : 0xBEEF;
                    TestImage src(type, size.x, size.y, 1), unturned(type, 40, 30, 1), turned(type, 40, 30, 1);
                    for (int y = 0; y < size.y; ++y)
                        for (int x = 0; x < size.x; ++x) src.Set(x, y, (uint32_t)(y << 5 | x));
                    Paint(unturned, canary);
                    Paint(turned, canary);
                    g_graphics.drawArea = MakeDrawArea(0, 0, 40, 30);
                    BlitMemImgRotated(unturned.img(), src.img(), 19, 14, angle, scale, 0, 0, nullptr);
                    BlitMemImgRotated(turned.img(), src.img(), 19, 14, angle, scale, 0, 1, nullptr);
                    auto boxOf = [&](const TestImage &img) {
                        BOX b;
                        for (int y = 0; y < 30; ++y)
                            for (int x = 0; x < 40; ++x)
                                if (img.Get(x, y) != canary)
                                    b = BOX{std::min(b.left, x), std::min(b.top, y), std::max(b.right, x),
                                            std::max(b.bottom, y)};
                        return b;
                    };
                    const BOX u = boxOf(unturned), t = boxOf(turned);
                    const bool upright = angle == 0.0f || angle == kHalf;
                    // For example, an 8-wide source at scale 2 spans 16 columns, so right - left +
                    // 1 is 16. On a quarter turn the width runs down the screen.
                    ASSERT_EQ((upright ? u.right - u.left : u.bottom - u.top) + 1, (int)(size.x * scale));
                    ASSERT_EQ(t.right - t.left, u.right - u.left);
                    ASSERT_EQ(t.bottom - t.top, u.bottom - u.top);
                    // Only unturned does the mirrored draw keep the same box. Elsewhere the boxes
                    // may be a pixel apart.
                    if (angle == 0.0f) { ASSERT_TRUE(t.left == u.left && t.top == u.top); }
                    for (int y = 0; y <= t.bottom - t.top; ++y)
                        for (int x = 0; x <= t.right - t.left; ++x) {
                            // Upright, the mirror reverses columns. On quarter turns, where source
                            // rows run across the screen, it reverses rows.
                            const uint32_t want =
                                upright ? unturned.Get(u.right - x, u.top + y) : unturned.Get(u.left + x, u.bottom - y);
                            ASSERT_EQ(turned.Get(t.left + x, t.top + y), want) << x << "," << y;
                        }
                }
}

TEST_F(Rotated, BadInputLeavesTheDestinationAsItWas) {
    std::mt19937 rng(4);
    TestImage src32(1, 6, 4, 1), src16(0, 6, 4, 1), dst(1, 16, 16, 1), chan8(MEMIMG_TYPE_CHAN8, 6, 4, 1);
    TestImage alphaDst(1, 16, 16, 1, 1), paletteDst(1, 16, 16, 1, 0, 1);
    TestImage chan16(MEMIMG_TYPE_CHAN16, 6, 4, 1), chan16Dst(MEMIMG_TYPE_CHAN16, 16, 16, 1);
    chan16.Randomise(rng);
    src32.Randomise(rng);
    src16.Randomise(rng);
    chan8.Randomise(rng);
    g_graphics.drawArea = MakeDrawArea(0, 0, 16, 16);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char *name;
        TestImage *d, *s;
        float angle, scale;
        int turn;
    } cases[] = {
        {"types differ", &dst, &src16, 0.3f, 1, 0},
        {"alpha destination", &alphaDst, &src32, 0.3f, 1, 0},
        {"palette destination", &paletteDst, &src32, 0.3f, 1, 0},
        {"8-bit channel source", &dst, &chan8, 0.3f, 1, 0},
        {"16-bit channel images", &chan16Dst, &chan16, 0.3f, 1, 0},
        {"scale 0", &dst, &src32, 0.3f, 0, 0},
        {"scale 0 turned", &dst, &src32, 0.3f, 0, 1},
        {"NaN angle", &dst, &src32, nan, 1, 0},
        {"infinite angle", &dst, &src32, inf, 1, 1},
        {"NaN scale", &dst, &src32, 0.3f, nan, 0},
        {"steps past 32 bits", &dst, &src32, 0.3f, 1e-30f, 0},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.d->Randomise(rng);
        // Setting the flag to 1 first shows that a refused call leaves it alone, while a real draw
        // clears it.
        c.d->base()->runTableValid = 1;
        const std::vector<uint8_t> before = c.d->Bytes();
        BlitMemImgRotated(c.d->img(), c.s->img(), 8, 8, c.angle, c.scale, 0, c.turn, nullptr);
        EXPECT_EQ(c.d->Bytes(), before);
        EXPECT_EQ(c.d->base()->runTableValid, 1);
    }
    // A drawn image's run table no longer describes it.
    BlitMemImgRotated(dst.img(), src32.img(), 8, 8, 0.3f, 1, 0, 0, nullptr);
    EXPECT_EQ(dst.base()->runTableValid, 0);
}

TEST_F(Rotated, TallSourcesAndSmallBlendGraphsDrawWithinBounds) {
    // 5,000 source rows: every one is reached through the image, none through a table.
    TestImage tall(1, 2, 5000), dst(1, 4, 5000, 1);
    for (int y = 0; y < 5000; ++y)
        for (int x = 0; x < 2; ++x) tall.Set(x, y, (uint32_t)y);
    g_graphics.drawArea = MakeDrawArea(0, 0, 4, 5000);
    // With centre (1, 2500) and a 2x5000 source, u = dx + 1 and v = dy + 2500. Pixel (0, 4999)
    // therefore reads texel (0, 4999), and pixel (1, 0) reads texel (1, 0).
    BlitMemImgRotated(dst.img(), tall.img(), 1, 2500, 0.0f, 1.0f, 0, 0, nullptr);
    EXPECT_EQ(dst.Get(0, 4999), 4999u);
    EXPECT_EQ(dst.Get(1, 0), 0u);

    // A blend graph smaller than the source: texels past it leave their pixels alone.
    SetBlendGraphThreshold(128, 255);
    TestImage src(1, 8, 6, 1), graph(MEMIMG_TYPE_CHAN8, 5, 4, 1), out(1, 20, 20, 1);
    Paint(src, 0xFF);
    Paint(graph, 255);
    g_graphics.drawArea = MakeDrawArea(0, 0, 20, 20);
    BlitMemImgRotated(out.img(), src.img(), 10, 10, 0.0f, 1.0f, 0, 0, graph.img());
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // 4 and 3 are the 8x6 source's centre, 8 >> 1 and 6 >> 1.
            const int u = x - 10 + 4, v = y - 10 + 3;
            const bool weighted = u >= 0 && u < 5 && v >= 0 && v < 4;
            // 254 is a blue of 255 over 0, weighted 255 out of 256: FloorDiv(255 * 255, 256) =
            // 254. Texels outside the 5x4 graph keep the destination's 0.
            ASSERT_EQ(out.Get(x, y), weighted ? 254u : 0u) << x << "," << y;
        }
}
