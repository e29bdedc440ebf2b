// The library started in a window on the default device (false) or on the software renderer
// (true), drawing on the back screen, with its pixels read back as 0xRRGGBB.
#pragma once

#include "base/library_fixture.h"
#include "fixtures/memimg_pixel.h"

#include "library/graphics/device.h"
#include "library/graphics/graph.h"
#include "library/graphics/graphics_state.h"
#include "library/graphics/screen.h"
#include "library/graphics/vertex_batch.h"
#include "platform/testing/d3d9.h"

#include <string>

class OnBothRenderers : public LibraryRun, public ::testing::WithParamInterface<bool> {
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
        ASSERT_EQ(g_graphics.screenSetup.direct3D, GetParam() ? 0 : 1);
        SetDrawTarget(BACK_PAGE);
    }

    // A back-screen pixel as 0xRRGGBB, once every draw went out.
    static uint32_t ScreenPixel(int x, int y) {
        if (!g_graphics.screenSetup.direct3D) return MemImgPixelRGB(g_graphics.softScreen.screen, x, y);
        FlushVertexBatch();
        return D3D9TestReadPixel(g_graphics.deviceState.backBuffer, x, y) & 0xFFFFFF;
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

inline std::string RendererName(const ::testing::TestParamInfo<bool> &info) {
    return info.param ? "SoftwareRenderer" : "DefaultDevice";
}
