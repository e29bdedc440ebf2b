// The blend modes the library sets for its own passes, which SetBlendMode takes from a program
// too, draw as the header says on each renderer.
#include "tests/graphics/renderers_fixture.h"

#include <cstdlib>

namespace {

using PassModes = OnBothRenderers;

INSTANTIATE_TEST_SUITE_P(Renderers, PassModes, ::testing::Values(false, true), RendererName);

// Channels within `slack` of each other (the software renderer's window has 16-bit colour).
bool Near(uint32_t a, uint32_t b, int slack) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs((int)((a >> shift) & 255) - (int)((b >> shift) & 255)) > slack) return false;
    return true;
}

TEST_P(PassModes, DrawAsTheHeaderSays) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const bool software = GetParam();
    const int target = FilledGraph(0x80, 0xC0, 0x80);
    const int source = FilledGraph(0x40, 0x40, 0x40);
    const struct {
        int mode, parameter;
        uint32_t device, softwareRenderer;
        const char *what;
    } modes[] = {
        {5, 255, 0xC0FFC0, 0x80C080, "5 adds as mode 2; nothing on the software renderer"},
        {6, 0, 0x404040, 0x80C080, "6 copies as mode 0; nothing on the software renderer"},
        {8, 255, 0x80C080, 0x80C080, "8 keeps the target"},
        {10, 128, 0xA0BFA0, 0xA0BFA0, "10 mixes the graph's inverted colour by the parameter"},
        {11, 255, 0x203020, 0x203020, "11 multiplies as mode 4"},
    };
    for (const auto &m : modes) {
        ClearDrawTarget();
        SetBlendMode(BLENDMODE_NONE, 0);
        ASSERT_EQ(DrawGraphAt(0, 0, target, 0), 0);
        ASSERT_EQ(SetBlendMode(m.mode, m.parameter), 0) << m.what;
        ASSERT_EQ(DrawGraphAt(0, 0, source, 0), 0);
        const uint32_t want = software ? m.softwareRenderer : m.device;
        EXPECT_TRUE(Near(ScreenPixel(8, 8), want, software ? 10 : 3))
            << m.what << ": 0x" << std::hex << ScreenPixel(8, 8) << ", not 0x" << want;
    }
    SetBlendMode(BLENDMODE_NONE, 0);
}

}  // namespace
