// Every public blend mode on both renderers: the scene's sprites over a patterned backdrop, one
// checksum of the screen per renderer, screen bits, mode and parameter (so that faster spans and
// kernels provably keep every picture), and an alpha graph's see-through pixels left out in every
// mode.
#include "fixtures/start_dir.h"
#include "tests/graphics/blend_scene.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using namespace blend_scene;

uint32_t Backdrop(int x, int y) {
    return (uint32_t)((x * 3 + y) & 0xFF) << 16 | (uint32_t)((y * 5) & 0xFF) << 8 | (uint32_t)((x ^ y) & 0xFF);
}

constexpr int kParams[] = {255, 128};

// Rows: the default device at 16 and 32 bits, the software renderer at 16 and 32 bits; in each
// the modes of kModes, and in each the parameters of kParams.
constexpr uint64_t kGolden[4][6][2] = {
    {{0x25417d5c399d3236ull, 0x25417d5c399d3236ull},
     {0x25417d5c399d3236ull, 0xf0e472263688ef9eull},
     {0x0ec2625fa8beb100ull, 0xffdcb7b7e012f134ull},
     {0x1b3ff1a08053fe14ull, 0x2f409da710759ce8ull},
     {0x2a03fa8a045b8981ull, 0x2a03fa8a045b8981ull},
     {0xc69df85dfd4273fcull, 0xc69df85dfd4273fcull}},
    {{0x49feef54737b6b8aull, 0x49feef54737b6b8aull},
     {0x49feef54737b6b8aull, 0xf009a3a21d516d32ull},
     {0x004e24effc77eaaaull, 0xfdccd4e023792790ull},
     {0xde16340c960d975dull, 0x6129dfb7dace1ba5ull},
     {0xd1a1f312aa384be7ull, 0xd1a1f312aa384be7ull},
     {0xc5570add615580ebull, 0xc5570add615580ebull}},
    {{0xe59fc55ecce06243ull, 0xe59fc55ecce06243ull},
     {0xe59fc55ecce06243ull, 0xd2794f26a64d9b5bull},
     {0xb201353dee174b7dull, 0x894976b15944a9bcull},
     {0x394649a89a3f3be7ull, 0x6aaaf6fa0f76550cull},
     {0x72f18be2677c2b2bull, 0x72f18be2677c2b2bull},
     {0x0efa6ec3bd3a62a3ull, 0x0efa6ec3bd3a62a3ull}},
    {{0xaf8c3b09b4afdcd7ull, 0xaf8c3b09b4afdcd7ull},
     {0xaf8c3b09b4afdcd7ull, 0x4d394d01f783dfabull},
     {0xea190c0f1e41d58dull, 0x5761222c6fe9ca9aull},
     {0x2a23f770043ff92aull, 0xd955a769414d3db5ull},
     {0x3f83dc55607d8242ull, 0x3f83dc55607d8242ull},
     {0xc233db2fcd0b3283ull, 0xc233db2fcd0b3283ull}},
};

class BlendTable : public LogStartTest {
protected:
    void TearDown() override {
        End();
        LogStartTest::TearDown();
    }
};

TEST_F(BlendTable, EveryModeKeepsItsPictureAndLeavesSeeThroughPixelsOut) {
    ChecksumTable table;
    for (int row = 0; row < 4; ++row) {
        const bool software = kTableScreens[row].software;
        const int bits = kTableScreens[row].bits;
        ASSERT_TRUE(Start(software, bits)) << software << " " << bits;
        const Graphs g = MakeGraphs();
        ASSERT_TRUE(g.Made());
        const int backdrop = GraphOf(RgbPng(640, 480, Backdrop));
        ASSERT_NE(backdrop, -1);
        table.text += "    {";
        for (size_t m = 0; m < std::size(kModes); ++m) {
            table.text += "{";
            for (size_t p = 0; p < std::size(kParams); ++p) {
                const int mode = kModes[m], param = kParams[p];
                SCOPED_TRACE("software " + std::to_string(software) + " bits " + std::to_string(bits) + " mode " +
                             std::to_string(mode) + " parameter " + std::to_string(param));
                SetBlendMode(BLENDMODE_NONE, 255);
                ASSERT_EQ(DrawGraphAt(0, 0, backdrop, 0), 0);
                DrawSprites(g, mode, param, 90);

                // One more alpha sprite: its see-through pixels leave the picture as it was.
                const std::vector<uint32_t> before = ScreenPixels();
                SetBlendMode(mode, param);
                ASSERT_EQ(DrawGraphAt(300, 200, g.alpha, 1), 0);
                SetBlendMode(BLENDMODE_NONE, 255);
                const std::vector<uint32_t> after = ScreenPixels();
                ASSERT_EQ(after.size(), 640u * 480u);
                int seeThroughChanged = 0, drawnChanged = 0;
                for (int y = 0; y < kSize; ++y)
                    for (int x = 0; x < kSize; ++x) {
                        const size_t at = (size_t)(200 + y) * 640 + 300 + x;
                        (SeeThrough(x, y) ? seeThroughChanged : drawnChanged) += after[at] != before[at];
                    }
                EXPECT_EQ(seeThroughChanged, 0);
                if (software && mode == BLENDMODE_INVERT)
                    EXPECT_EQ(drawnChanged, 0);  // the software renderer has no inversion
                else EXPECT_GT(drawnChanged, 0);

                table.Check(Checksum(after), kGolden[row][m][p], p + 1 == std::size(kParams));
            }
            table.text += m + 1 < std::size(kModes) ? "}, " : "}";
        }
        table.text += "},\n";
        End();
    }
    EXPECT_TRUE(table.same) << "pictures changed; the checksums now:\n" << table.text;
}

}  // namespace
