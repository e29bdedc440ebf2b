// A draw shows what its graph held at the draw: a graph drawn, then written (filled, copied from
// the screen, reloaded, drawn into) and drawn again shows the old picture at the first place and
// the new one at the second, on the default device as on the software renderer.
#include "base/library_fixture.h"
#include "fixtures/memimg_pixel.h"

#include "library/graphics/device.h"
#include "library/graphics/graph.h"
#include "library/graphics/screen.h"
#include "library/graphics/vertex_batch.h"
#include "platform/testing/d3d9.h"

#include <functional>
#include <string>

namespace {

class GraphWrites : public LibraryRun, public ::testing::WithParamInterface<bool> {
protected:
    void TearDown() override {
        EndLibrary();
        SelectHardwareRendering(1);
        LibraryRun::TearDown();
    }

    void Start() {
        ChangeWindowMode(1);
        ASSERT_EQ(SelectHardwareRendering(GetParam() ? 0 : 1), 0);
        ASSERT_EQ(InitLibrary(), 0);
        ASSERT_EQ(g_screenSetup.direct3D, GetParam() ? 0 : 1);
        SetDrawTarget(BACK_PAGE);
    }

    // A back-screen pixel as 0xRRGGBB, once every draw went out.
    static uint32_t ScreenPixel(int x, int y) {
        if (!g_screenSetup.direct3D) return MemImgPixelRGB(g_softScreen.screen, x, y);
        FlushVertexBatch();
        return D3D9TestReadPixel(g_deviceState.backBuffer, x, y) & 0xFFFFFF;
    }

    // A drawable 32 x 32 graph of one colour.
    static int FilledGraph(int r, int g, int b) {
        SetDrawableGraphMode(1);
        const int graph = CreateBlankGraph(32, 32);
        SetDrawableGraphMode(0);
        EXPECT_EQ(FillGraphColour(graph, r, g, b, 255), 0);
        return graph;
    }
};

INSTANTIATE_TEST_SUITE_P(Renderers, GraphWrites, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? "SoftwareRenderer" : "DefaultDevice";
                         });

// A 32-bit BMP file image of 32 x 32 pixels in one colour.
std::string BlueBmp() {
    auto le = [](uint32_t v, int bytes) {
        std::string s;
        for (int i = 0; i < bytes; ++i) s += (char)(v >> (8 * i));
        return s;
    };
    std::string pixels;
    for (int i = 0; i < 32 * 32; ++i) pixels += le(0xFF0000FF, 4);
    return "BM" + le(54 + (uint32_t)pixels.size(), 4) + le(0, 4) + le(54, 4) + le(40, 4) + le(32, 4) + le(32, 4) +
           le(1, 2) + le(32, 2) + le(0, 4) + le((uint32_t)pixels.size(), 4) + le(2835, 4) + le(2835, 4) + le(0, 4) +
           le(0, 4) + pixels;
}

TEST_P(GraphWrites, EachDrawShowsWhatTheGraphHeldThen) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const std::string bmp = BlueBmp();
    // Each writer turns the green graph blue between its two draws.
    const struct {
        const char *what;
        std::function<void(int graph)> write;
    } writers[] = {
        {"FillGraphColour", [](int graph) { EXPECT_EQ(FillGraphColour(graph, 0, 0, 255, 255), 0); }},
        {"GetDrawScreenGraph",
         [](int graph) {
             // A blue square drawn at (200, 0) and copied back into the graph.
             const int blue = FilledGraph(0, 0, 255);
             EXPECT_EQ(DrawGraphAt(200, 0, blue, 0), 0);
             EXPECT_EQ(GetDrawScreenGraph(200, 0, 232, 32, graph), 0);
         }},
        {"ReloadGraphFromMemory",
         [&](int graph) { EXPECT_EQ(ReloadGraphFromMemory(bmp.data(), (int)bmp.size(), graph, nullptr, 0, 0, 0), 0); }},
        {"a draw into it",
         [](int graph) {
             const int blue = FilledGraph(0, 0, 255);
             EXPECT_EQ(SetDrawTarget(graph), 0);
             EXPECT_EQ(DrawGraphAt(0, 0, blue, 0), 0);
             EXPECT_EQ(SetDrawTarget(BACK_PAGE), 0);
         }},
    };
    for (const auto &w : writers) {
        ClearDrawTarget();
        const int graph = FilledGraph(0, 255, 0);
        EXPECT_EQ(DrawGraphAt(0, 0, graph, 0), 0);
        w.write(graph);
        EXPECT_EQ(DrawGraphAt(100, 0, graph, 0), 0);
        EXPECT_EQ(ScreenPixel(5, 5), 0x00FF00u) << w.what;
        EXPECT_EQ(ScreenPixel(105, 5), 0x0000FFu) << w.what;
        EXPECT_EQ(ScreenPixel(150, 5), 0x000000u) << w.what;
    }
}

}  // namespace
