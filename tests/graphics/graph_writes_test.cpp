// A draw shows what its graph held at the draw: a graph drawn, then written (filled, copied from
// the screen, reloaded, drawn into) and drawn again shows the old picture at the first place and
// the new one at the second, on the default device as on the software renderer.
#include "tests/graphics/renderers_fixture.h"

#include <functional>
#include <string>

namespace {

using GraphWrites = OnBothRenderers;

INSTANTIATE_TEST_SUITE_P(Renderers, GraphWrites, ::testing::Values(false, true), RendererName);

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
