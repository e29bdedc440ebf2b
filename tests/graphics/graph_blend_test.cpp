// The blend graph chosen by graph handle on both paths, its size check, and the texture a graph
// handle stands for in draw-state blocks.
#include "graph_fixture.h"

#include "library/graphics/device.h"
#include "library/graphics/graphics_state.h"
#include "library/graphics/memimg.h"
#include "library/graphics/render_state.h"
#include "library/graphics/vertex_batch.h"

namespace {

class GraphBlendTest : public GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        ResetDrawSettings();
        g_graphics.deviceState.device = dev_;
        g_graphics.screenSetup.direct3D = 1;
    }
    void TearDown() override {
        g_graphics.renderState.blendTexture = nullptr;
        g_graphics.deviceState.device = nullptr;
        g_graphics.screenSetup.direct3D = 0;
        ResetDrawSettings();
        GraphTest::TearDown();
    }
};

TEST_F(GraphBlendTest, DirectPathHandsTheFirstTextureToTheStateCompiler) {
    int blend = CreateBlankGraph(20, 12);
    int small = CreateBlankGraph(8, 8), big = CreateBlankGraph(24, 8);
    ASSERT_NE(blend, -1);
    IDirect3DBaseTexture9 *texture = GraphFirstTexture(blend);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture, GraphTexParts(GetGraphEntry(blend))[0].tile->texture);
    EXPECT_EQ(GraphFirstTexture(-1), nullptr);

    // The out-of-range values are clamped: 300 becomes a parameter of 255 and -7 a range of 0. The
    // batch takes the texture's size, 32 x 16, and not the graph's 20 x 12.
    EXPECT_EQ(SetBlendGraph(blend, 300, -7), 0);
    EXPECT_EQ(g_graphics.drawState.blendGraph, blend);
    EXPECT_EQ(g_graphics.drawState.blendGraphParam, 255);
    EXPECT_EQ(g_graphics.drawState.blendGraphRange, 0);
    EXPECT_EQ(g_graphics.renderState.blendTexture, texture);
    EXPECT_EQ(g_graphics.vertexBatch.sourceWidth, 32.0f);
    EXPECT_EQ(g_graphics.vertexBatch.sourceHeight, 16.0f);
    // The draws use it only for graphs it covers.
    EXPECT_EQ(CheckBlendGraphSize(GetGraphEntry(small)), 0);
    // The 24-pixel width is wider than the blend graph's 20, so the size check fails. The 8 x 8
    // graph fits and gives 0.
    EXPECT_EQ(CheckBlendGraphSize(GetGraphEntry(big)), -1);

    // A stale handle changes nothing; -1 switches the blend graph off.
    int stale = small;
    DestroyGraph(small);
    // The handle's slot was freed, so the call gives -1 and the current blend graph stays.
    EXPECT_EQ(SetBlendGraph(stale, 10, 10), -1);
    EXPECT_EQ(g_graphics.drawState.blendGraph, blend);
    EXPECT_EQ(SetBlendGraph(-1, 0, 0), 0);
    EXPECT_EQ(g_graphics.drawState.blendGraph, -1);
    EXPECT_EQ(g_graphics.renderState.blendTexture, nullptr);
    // The check still fails after the blend graph is switched off.
    EXPECT_EQ(CheckBlendGraphSize(GetGraphEntry(big)), -1);

    // While drawing is suppressed nothing changes.
    g_graphics.drawState.drawingSuppressed = 1;
    // The call still reports success, but the blend graph stays off.
    EXPECT_EQ(SetBlendGraph(blend, 1, 1), 0);
    EXPECT_EQ(g_graphics.drawState.blendGraph, -1);
    g_graphics.drawState.drawingSuppressed = 0;
}

// With no device on the bridge, the graph has no texture. The blend graph instead sets a memory
// image and fills the threshold table.
TEST_F(GraphBlendTest, SoftwarePathSetsTheBlendImageAndItsThresholds) {
    g_graphics.graphBridge.direct3D = 0;
    g_graphics.graphBridge.device = nullptr;
    int blend = CreateBlankGraph(6, 4);
    ASSERT_NE(blend, -1);
    EXPECT_EQ(GraphFirstTexture(blend), nullptr);
    EXPECT_EQ(SetBlendGraph(blend, 128, 255), 0);
    EXPECT_EQ(g_graphics.graphs.softBlendImage, GraphMemImg(GetGraphEntry(blend)));
    // With a parameter of 128 and a range of 255, the table maps each sampled index to itself.
    // Switching off sets entry 0 to 255.
    for (int i : {0, 77, 255}) EXPECT_EQ(g_graphics.memImgState.blendGraphTable[i], i);
    EXPECT_EQ(SetBlendGraph(-1, 0, 0), 0);
    EXPECT_EQ(g_graphics.graphs.softBlendImage, nullptr);
    EXPECT_EQ(g_graphics.memImgState.blendGraphTable[0], 255);
}

}  // namespace

namespace {

// Destroying the current blend graph switches the blend state off on both paths. The second half
// repeats the check on the software path.
TEST_F(GraphBlendTest, DeletingTheBlendGraphSwitchesItOff) {
    int blend = CreateBlankGraph(8, 8);
    ASSERT_EQ(SetBlendGraph(blend, 5, 6), 0);
    DestroyGraph(blend);
    EXPECT_EQ(g_graphics.drawState.blendGraph, -1);
    EXPECT_EQ(g_graphics.renderState.blendTexture, nullptr);
    g_graphics.graphBridge.direct3D = 0;
    g_graphics.graphBridge.device = nullptr;
    blend = CreateBlankGraph(8, 8);
    ASSERT_EQ(SetBlendGraph(blend, 5, 6), 0);
    DestroyGraph(blend);
    EXPECT_EQ(g_graphics.graphs.softBlendImage, nullptr);
}

}  // namespace
