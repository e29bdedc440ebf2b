// Draw settings: clamping, unchanged values, suppression, standard formats and screen colours.
#include "render_fixture.h"

namespace {

// Brightness channels clamp to 0..255, so (300, -5, 128) becomes 0xFF0080; the batch colour packs
// the blend parameter as alpha above it, so parameter 40 (0x28) gives 0x28FF0080.
TEST_F(RenderTest, SettersClampAndRecomputeTheBatchColour) {
    SetBrightnessRGB(300, -5, 128);
    EXPECT_EQ(g_graphics.drawState.brightness, 0xFF0080u);
    EXPECT_EQ(g_graphics.vertexBatch.colour, 0xFFFF0080u);
    SetBlendMode(BLENDMODE_ALPHA, 300);
    EXPECT_EQ(g_graphics.drawState.blendParam, 255);
    SetBlendMode(BLENDMODE_ALPHA, 40);
    EXPECT_EQ(g_graphics.vertexBatch.colour, 0x28FF0080u);
    // Unchanged values leave the batch colour alone.
    g_graphics.vertexBatch.colour = 0x12345678;
    SetBlendMode(BLENDMODE_ALPHA, 40);
    SetBrightnessRGB(255, 0, 128);
    EXPECT_EQ(g_graphics.vertexBatch.colour, 0x12345678u);
    // Mode 0 keeps the vertex alpha opaque.
    SetBlendMode(BLENDMODE_NONE, 40);
    EXPECT_EQ(PackBatchColour() >> 24, 255u);
}

// While drawing is suppressed each setter returns 0 and the state keeps its defaults; the flag is
// cleared at the end because the state is global and shared with later tests.
TEST_F(RenderTest, SuppressedDrawingBlocksTheSetters) {
    g_graphics.drawState.drawingSuppressed = 1;
    EXPECT_EQ(SetBlendMode(BLENDMODE_ADD, 10), 0);
    EXPECT_EQ(SetBrightnessRGB(1, 2, 3), 0);
    EXPECT_EQ(SetTextureFilterMode(1), 0);
    EXPECT_EQ(g_graphics.drawState.blendMode, 0);
    EXPECT_EQ(g_graphics.drawState.brightness, 0xFFFFFFu);
    EXPECT_EQ(g_graphics.drawState.filterMode, 0);
    g_graphics.drawState.drawingSuppressed = 0;
}

// Some ids return a filled format and others null; the masks checked are a 6-bit green field at
// bits 5 to 10, an alpha field in the top byte and a 10-bit red field at bits 20 to 29.
TEST(StandardColourFormats, MasksAndRefusals) {
    const COLOURFORMAT *f = GetStandardColourFormat(23);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->bitsPerPixel, 16);
    EXPECT_EQ(f->greenMask, 0x07E0u);
    f = GetStandardColourFormat(21);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->alphaMask, 0xFF000000u);
    f = GetStandardColourFormat(35);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->redMask, 0x3FF00000u);
    EXPECT_EQ(f->redWidth, 10);
    EXPECT_EQ(GetStandardColourFormat(28), nullptr);
    EXPECT_EQ(GetStandardColourFormat(34), nullptr);
    EXPECT_EQ(GetStandardColourFormat(19), nullptr);
}

// On 16 bits colours pack as 5-6-5 from their top bits: (255, 128, 64) gives 31, 32 and 8.
// Splitting scales back by 255 over the field maximum, so 132 packs to 16 and returns 16 * 255 /
// 31 = 131. On 32 bits the alpha byte is set to 0xFF.
TEST(ScreenColours, RoundTripsOn565And888) {
    // The bit depth is global and this test has no fixture, so it is saved here and restored at
    // the end.
    int saved = g_graphics.screenSetup.bits;
    g_graphics.screenSetup.bits = 16;
    EXPECT_EQ(MakeScreenColour(255, 255, 255), 0xFFFFu);
    EXPECT_EQ(MakeScreenColour(255, 128, 64), (31u << 11) | (32u << 5) | 8u);
    int r, g, b;
    SplitScreenColour(MakeScreenColour(255, 0, 255), &r, &g, &b);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 255);
    SplitScreenColour(MakeScreenColour(132, 130, 16), &r, &g, &b);
    EXPECT_EQ(r, 16 * 255 / 31);
    EXPECT_EQ(g, 32 * 255 / 63);
    EXPECT_EQ(b, 2 * 255 / 31);
    g_graphics.screenSetup.bits = 32;
    EXPECT_EQ(MakeScreenColour(1, 2, 3), 0xFF010203u);
    SplitScreenColour(0xFF7BFA03u, &r, &g, &b);
    EXPECT_EQ(r, 123);
    EXPECT_EQ(g, 250);
    EXPECT_EQ(b, 3);
    g_graphics.screenSetup.bits = saved;
}

// emulation320, vsyncWaitOff and restoreCallback survive the reset while the rest return to
// defaults, so the test clears those three itself afterwards.
TEST_F(RenderTest, ResetDrawSettingsKeepsTheListedItems) {
    auto callback = [] {};
    g_graphics.drawState.emulation320 = 1;
    g_graphics.drawState.vsyncWaitOff = 1;
    g_graphics.drawState.restoreCallback = callback;
    g_graphics.drawState.blendMode = 4;
    g_graphics.drawState.brightness = 0x102030;
    g_graphics.drawState.filterMode = 2;
    g_graphics.drawState.transparentKey = 0x7BFA03;
    g_graphics.drawState.addressU[3] = D3DTADDRESS_WRAP;
    ResetDrawSettings();
    EXPECT_EQ(g_graphics.drawState.emulation320, 1);
    EXPECT_EQ(g_graphics.drawState.vsyncWaitOff, 1);
    // The unary plus turns the capture-less lambda into a function pointer for the comparison.
    EXPECT_EQ(g_graphics.drawState.restoreCallback, +callback);
    EXPECT_EQ(g_graphics.drawState.blendMode, 0);
    EXPECT_EQ(g_graphics.drawState.brightness, 0xFFFFFFu);
    EXPECT_EQ(g_graphics.drawState.filterMode, 0);
    EXPECT_EQ(g_graphics.drawState.transparentKey, 0u);
    EXPECT_EQ(g_graphics.drawState.addressU[3], (int)D3DTADDRESS_CLAMP);
    EXPECT_EQ(g_graphics.drawState.blendGraph, -1);
    EXPECT_FLOAT_EQ(g_graphics.drawState.depth2D, 0.2f);
    EXPECT_EQ(g_graphics.drawState.depth3DSet.zCompare, (int)D3DCMP_LESSEQUAL);
    EXPECT_FLOAT_EQ(g_graphics.drawState.material.Power, 20.0f);
    EXPECT_EQ(g_graphics.drawState.materialPending, 1);
    g_graphics.drawState.emulation320 = 0;
    g_graphics.drawState.vsyncWaitOff = 0;
    g_graphics.drawState.restoreCallback = nullptr;
}

// A new filter mode is written to every sampler; setting the same mode again issues no sampler
// calls.
TEST_F(RenderTest, FilterModeReachesEverySampler) {
    Record();
    SetTextureFilterMode(1);
    std::vector<std::string> calls = Calls();
    EXPECT_EQ(CountOf(calls, "SetSamplerState("), 16);  // mag and min of 8 samplers
    EXPECT_EQ(GetTextureFilterMode(), 1);
    SetTextureFilterMode(1);
    EXPECT_EQ(CountOf(Calls(), "SetSamplerState("), 0);
}

}  // namespace
