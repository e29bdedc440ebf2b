// The screens on the Direct3D stand-in with graphics started for real: draw targets and their
// area, clearing and showing frames, the 320 x 240 emulation, copying the screen back into a
// graph, a lost device rebuilt with every graph restored from its file, the screen-mode
// change under refused modes, and graphs drawn on the software screen.
#include "fixtures/memimg_pixel.h"
#include "device_fixture.h"
#include "graph_fixture.h"
#include "image_fixtures.h"
#include "library/base/library.h"
#include "library/base/log.h"
#include "library/base/window.h"
#include "library/graphics/device.h"
#include "library/graphics/draw2d.h"
#include "library/graphics/draw_area.h"
#include "library/graphics/draw_params.h"
#include "library/graphics/font.h"
#include "library/graphics/graph.h"
#include "library/graphics/graphics_state.h"
#include "library/graphics/memimg.h"
#include "library/graphics/render_state.h"
#include "library/graphics/screen.h"
#include "library/graphics/screen_log.h"
#include "library/graphics/screen_surfaces.h"
#include "library/graphics/state3d.h"
#include "library/graphics/text_draw.h"
#include "library/graphics/vertex_batch.h"
#include "platform/testing/d3d9.h"
#include "platform/kernel32/kernel32.h"
#include "platform/testing.h"
#include "softrender/oracle.h"
#include "softrender/reference_triangle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The background colour SetUp gives the window. ClearScreen and ClearDrawTarget fill with it, so
// an untouched pixel reads as this value.
constexpr uint32_t kBackground = 0x203040;

// Computes a colour from the pixel's position, so a pixel drawn one step off reads differently
// from the expected one.
uint32_t Picture(int x, int y) {
    return ((uint32_t)(x * 29 + 3) & 0xFF) << 16 | ((uint32_t)(y * 41 + 5) & 0xFF) << 8 | (uint32_t)(x + y);
}

class ScreenTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // Sets a 1280 × 1024 desktop at 60 Hz for StartGraphics to find; the 60 Hz rate also sets
        // the refresh period the vertical-blank test relies on.
        D3D9TestSetDesktop(1280, 1024, D3DFMT_X8R8G8B8, 60);
        savedLibrary_ = g_library;
        g_library.initialised = 1;
        g_window.settings.backgroundColour = (int)kBackground;
        g_window.active = 1;
        g_graphics.screenState = SCREENSTATE{};
        // With vsyncWaitOff set, ShowFrame does not wait for a vertical blank; only the
        // vertical-blank test turns the wait back on.
        g_graphics.drawState.vsyncWaitOff = 1;
        // Passing nullptr puts the default restore callback back, RestoreGraphsFromFiles, as the
        // restore-callback test shows.
        SetRestoreCallback(nullptr);
        ASSERT_EQ(StartGraphics(), 0);
        ASSERT_EQ(g_graphics.screenSetup.direct3D, 1);
        ASSERT_EQ(SetDrawTarget(BACK_PAGE), 0);
    }

    void TearDown() override {
        // DeviceTest tears down the device first; only then do the saved library state and a fresh
        // screen state come back.
        DeviceTest::TearDown();
        g_library = savedLibrary_;
        g_graphics.screenState = SCREENSTATE{};
    }

    // The graphics end and start again on the software path, chosen as a program does it
    // before the library's start-up.
    void RestartOnSoftwarePath() {
        // The rendering choice is made with the library marked not started, as a program makes it
        // before start-up. The graphics are left stopped, so callers run StartGraphics themselves.
        ShutdownGraphics();
        g_library.initialised = 0;
        ASSERT_EQ(SelectHardwareRendering(0), 0);
        g_library.initialised = 1;
    }

    // Writes a 24-bit BMP of Picture at the given size under the name and loads it as a graph; it
    // returns -1 when the load fails.
    int LoadPicture(const std::string &name, int w, int h) {
        WriteFile(name, Bmp24(w, h, Picture));
        return LoadGraphFile(name.c_str(), 0, 0, 0);
    }

    // Flushes first so queued draws have landed. It then reads the sub back buffer when one is in
    // use, because draws go there then, and otherwise the back buffer.
    static uint32_t ScreenPixel(int x, int y) {
        FlushVertexBatch();
        IDirect3DSurface9 *s = g_graphics.deviceState.subBackBuffer ? g_graphics.deviceState.subBackBuffer
                                                                    : g_graphics.deviceState.backBuffer;
        return D3D9TestReadPixel(s, x, y) & 0xFFFFFF;
    }

    // A 640 x 480 main window in the window manager (the fixture's window record has none).
    static void MakeWindow() {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "ScreenTest";
        RegisterClassExA(&wc);
        if (!g_window.window)
            g_window.window = CreateWindowExA(0, "ScreenTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                                              nullptr, nullptr, nullptr);
        ASSERT_NE(g_window.window, nullptr);
    }

    LIBSTATE savedLibrary_{};
};

// The corners come in any order: (100, 50, 20, 10) becomes left 20, top 10, right 100, bottom 50.
// requested keeps the arguments as given. The viewport takes X 20 and width 100 - 20 = 80.
TEST_F(ScreenTest, ClipRectIsOrderedClampedAndAnEmptyOneStopsDrawing) {
    ASSERT_EQ(SetDrawClipRect(100, 50, 20, 10), 0);
    EXPECT_EQ(g_graphics.drawArea.left, 20);
    EXPECT_EQ(g_graphics.drawArea.top, 10);
    EXPECT_EQ(g_graphics.drawArea.right, 100);
    EXPECT_EQ(g_graphics.drawArea.bottom, 50);
    EXPECT_FLOAT_EQ(g_graphics.drawArea.fright, 100.0f);
    EXPECT_EQ(g_graphics.screenState.requested[0], 100);
    EXPECT_EQ(g_graphics.renderState.viewport.X, 20u);
    EXPECT_EQ(g_graphics.renderState.viewport.Width, 80u);

    // Corners outside the screen are clamped to 0..640 and 0..480.
    ASSERT_EQ(SetDrawClipRect(-30, -5, 9000, 700), 0);
    EXPECT_EQ(g_graphics.drawArea.left, 0);
    EXPECT_EQ(g_graphics.drawArea.top, 0);
    EXPECT_EQ(g_graphics.drawArea.right, 640);
    EXPECT_EQ(g_graphics.drawArea.bottom, 480);

    const int graph = LoadPicture("p.bmp", 8, 8);
    ASSERT_NE(graph, -1);
    ASSERT_EQ(ClearDrawTarget(), 0);
    // A zero-width area from 30 to 30 sets emptyArea. A draw then still returns 0 but changes no
    // pixel, until a non-empty area clears the flag again.
    ASSERT_EQ(SetDrawClipRect(30, 0, 30, 480), 0);
    EXPECT_EQ(g_graphics.drawState.emptyArea, 1);
    EXPECT_EQ(DrawGraphAt(28, 4, graph, 0), 0);
    ASSERT_EQ(SetDrawClipRect(0, 0, 640, 480), 0);
    EXPECT_EQ(g_graphics.drawState.emptyArea, 0);
    EXPECT_EQ(ScreenPixel(30, 5), kBackground);  // nothing drew while the area was empty
    ASSERT_EQ(DrawGraphAt(28, 4, graph, 0), 0);
    // The picture's top-left is at (28, 4), so screen pixel (30, 5) is Picture(2, 1).
    EXPECT_EQ(ScreenPixel(30, 5), Picture(2, 1));
}

// Drawable graph mode is on while same and small are created, so both can be draw targets; plain
// is created afterwards without it.
TEST_F(ScreenTest, DrawTargetsKeepOrResetTheAreaAndRefuseWhatCannotBeDrawnOn) {
    ASSERT_EQ(SetDrawableGraphMode(1), 0);
    const int same = CreateBlankGraph(640, 480);
    const int small = CreateBlankGraph(64, 32);
    ASSERT_EQ(SetDrawableGraphMode(0), 0);
    const int plain = CreateBlankGraph(64, 32);
    ASSERT_NE(same, -1);
    ASSERT_NE(small, -1);
    ASSERT_NE(plain, -1);

    ASSERT_EQ(SetDrawClipRect(10, 20, 30, 40), 0);
    ASSERT_EQ(SetDrawTarget(same), 0);
    // A target as large as the screen keeps the current area, while a target of another size
    // resets the area to the whole target.
    EXPECT_EQ(g_graphics.drawArea.right, 30);  // same size: the area stays
    ASSERT_EQ(SetDrawTarget(small), 0);
    EXPECT_EQ(g_graphics.drawArea.left, 0);
    EXPECT_EQ(g_graphics.drawArea.right, 64);
    EXPECT_EQ(g_graphics.drawArea.bottom, 32);
    EXPECT_EQ(GetDrawTarget(), small);

    // Each refused target returns -1 and leaves the current target in place: plain is not
    // drawable, -3 and -5 name no page, and small + 1 is no graph.
    for (int bad : {plain, -3, -5, small + 1}) {
        EXPECT_EQ(SetDrawTarget(bad), -1) << bad;
        EXPECT_EQ(GetDrawTarget(), small);
    }
    int w = 0, h = 0;
    // GetGraphExtent accepts a null pointer for either size it is not asked for, and refuses a
    // handle of no graph.
    EXPECT_EQ(GetGraphExtent(FRONT_PAGE, &w, nullptr), 0);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(GetGraphExtent(small, nullptr, &h), 0);
    EXPECT_EQ(h, 32);
    EXPECT_EQ(GetGraphExtent(plain + 7, &w, &h), -1);

    // Clearing a graph target fills its surface, not the screen.
    ASSERT_EQ(ClearDrawTarget(), 0);
    EXPECT_EQ(GraphPixel(small, 5, 5) & 0xFFFFFF, kBackground);
    ASSERT_EQ(SetDrawTarget(BACK_PAGE), 0);
    EXPECT_EQ(g_graphics.drawArea.right, 640);
}

// Where the device puts a world point: world, view and projection of the device, then its viewport.
struct PIXEL {
    float x, y;
};
// Multiplies the point as a row vector by world, view and projection in that order, as Direct3D
// does. It then divides by w and maps -1..1 onto the viewport, turning y over so that it grows
// downwards.
PIXEL DevicePixelOf(float wx, float wy, float wz) {
    IDirect3DDevice9 *d = g_graphics.deviceState.device;
    D3DMATRIX m[3];
    d->GetTransform(D3DTS_WORLD, &m[0]);
    d->GetTransform(D3DTS_VIEW, &m[1]);
    d->GetTransform(D3DTS_PROJECTION, &m[2]);
    float v[4] = {wx, wy, wz, 1.0f};
    for (const D3DMATRIX &t : m) {
        float r[4];
        for (int c = 0; c < 4; ++c) r[c] = v[0] * t.m[0][c] + v[1] * t.m[1][c] + v[2] * t.m[2][c] + v[3] * t.m[3][c];
        std::memcpy(v, r, sizeof v);
    }
    D3DVIEWPORT9 vp{};
    d->GetViewport(&vp);
    return PIXEL{vp.X + (v[0] / v[3] + 1.0f) * vp.Width * 0.5f, vp.Y + (1.0f - v[1] / v[3]) * vp.Height * 0.5f};
}

// For every target, the device camera must put a world point (x, y, 0) on pixel (x, height - y).
// Near, far and field of view follow from the target height.
TEST_F(ScreenTest, DrawTargetsBringACameraWhoseWorldUnitsArePixels) {
    ASSERT_EQ(SetDrawableGraphMode(1), 0);
    const int same = CreateBlankGraph(640, 480);
    const int small = CreateBlankGraph(64, 32);
    ASSERT_EQ(SetDrawableGraphMode(0), 0);
    struct Case {
        const char *name;
        int target;
        int area[4];  // -1: the whole target
        int height;
    };
    const Case cases[] = {
        {"back screen", BACK_PAGE, {-1}, 480},
        {"front screen with an area", FRONT_PAGE, {100, 50, 300, 200}, 480},
        {"same-size graph keeps the area", same, {-1}, 480},
        {"small graph", small, {-1}, 32},
        {"small graph with an area", small, {8, 4, 40, 30}, 32},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(SetDrawTarget(c.target), 0);
        if (c.area[0] >= 0) { ASSERT_EQ(SetDrawClipRect(c.area[0], c.area[1], c.area[2], c.area[3]), 0); }
        // The eye looks down +z from the target's centre; y grows upwards on the target, and an
        // area only cuts the picture, it never moves it.
        const float d = (float)(c.height / 2) / 0.5773502588272095f;
        EXPECT_NEAR(g_graphics.state3D.nearZ, d * 0.1f, 1e-3f);
        EXPECT_NEAR(g_graphics.state3D.farZ, d + 20000.0f, 1e-2f);
        EXPECT_NEAR(g_graphics.state3D.fieldOfView, 1.0471976f, 1e-6f);
        for (const PIXEL p : {PIXEL{10, 5}, PIXEL{33, 17}, PIXEL{60, 30}}) {
            PIXEL got = DevicePixelOf(p.x, p.y, 0.0f);
            EXPECT_NEAR(got.x, p.x, 1e-2f) << p.x << "," << p.y;
            EXPECT_NEAR(got.y, c.height - p.y, 1e-2f) << p.x << "," << p.y;
        }
    }
    // The same-size graph came after an area on the front screen and kept it.
    ASSERT_EQ(SetDrawTarget(FRONT_PAGE), 0);
    ASSERT_EQ(SetDrawClipRect(100, 50, 300, 200), 0);
    ASSERT_EQ(SetDrawTarget(same), 0);
    EXPECT_EQ(g_graphics.drawArea.left, 100);
    PIXEL got = DevicePixelOf(150.0f, 300.0f, 0.0f);
    EXPECT_NEAR(got.x, 150.0f, 1e-2f);
    EXPECT_NEAR(got.y, 180.0f, 1e-2f);
}

// A view matrix, a field of view and a directional light are set before RecoverLostDevice rebuilds
// the device.
TEST_F(ScreenTest, ARebuiltDeviceGetsTheCameraAndTheLightsBack) {
    MAT44 view;
    MakeTranslateMatrix(&view, -10.0f, 20.0f, 300.0f);
    ASSERT_EQ(SetViewMatrix(&view), 0);
    ASSERT_EQ(SetPerspectiveFov(0.8f), 0);
    const VEC3 down{0.0f, -3.0f, 0.0f};
    const int light = CreateDirectionalLight(&down);
    ASSERT_NE(light, -1);
    RefreshLights();
    D3DMATRIX before{};
    g_graphics.deviceState.device->GetTransform(D3DTS_PROJECTION, &before);

    // On the new device, the view matrix equals the one set and the projection equals the one read
    // before the rebuild.
    ASSERT_EQ(RecoverLostDevice(), 0);
    IDirect3DDevice9 *d = g_graphics.deviceState.device;
    D3DMATRIX m{};
    d->GetTransform(D3DTS_VIEW, &m);
    EXPECT_EQ(std::memcmp(&m, &view, sizeof m), 0);
    d->GetTransform(D3DTS_PROJECTION, &m);
    EXPECT_EQ(std::memcmp(&m, &before, sizeof m), 0);
    EXPECT_EQ(std::memcmp(&g_graphics.state3D.view, &view, sizeof view), 0);

    // Both lights (the default one and ours) reach the new device at the next refresh.
    RefreshLights();
    BOOL on = FALSE;
    D3DLIGHT9 got{};
    ASSERT_EQ(d->GetLightEnable(1, &on), D3D_OK);
    EXPECT_TRUE(on);
    ASSERT_EQ(d->GetLight(1, &got), D3D_OK);
    // The light was made with direction (0, -3, 0) and reaches the device as (0, -1, 0), at unit
    // length.
    EXPECT_FLOAT_EQ(got.Direction.y, -1.0f);
    ASSERT_EQ(d->GetLightEnable(0, &on), D3D_OK);
    EXPECT_TRUE(on);
    DeleteLight(light);
}

// A 2 × 2 area is set first, so the whole-screen area after the reset shows that the reset
// replaced it.
TEST_F(ScreenTest, ResetDrawSettingsEndsOnTheFrontScreenWithTheWholeAreaAndTheFog) {
    ASSERT_EQ(SetDrawClipRect(5, 6, 7, 8), 0);
    ASSERT_EQ(ResetDrawSettings(), 0);
    EXPECT_EQ(GetDrawTarget(), FRONT_PAGE);
    EXPECT_EQ(g_graphics.screenState.frontTimerArmed, 1);
    EXPECT_EQ(g_graphics.drawArea.left, 0);
    EXPECT_EQ(g_graphics.drawArea.top, 0);
    EXPECT_EQ(g_graphics.drawArea.right, 640);
    EXPECT_EQ(g_graphics.drawArea.bottom, 480);
    IDirect3DDevice9 *d = g_graphics.deviceState.device;
    DWORD v = 0;
    // The fog settings after the reset are linear vertex fog, a white colour, and a fog end of
    // 1500. The device holds fog end as a float's bits in a DWORD, hence the memcpy.
    d->GetRenderState(D3DRS_FOGVERTEXMODE, &v);
    EXPECT_EQ(v, (DWORD)D3DFOG_LINEAR);
    d->GetRenderState(D3DRS_FOGCOLOR, &v);
    EXPECT_EQ(v & 0xFFFFFF, 0xFFFFFFu);
    d->GetRenderState(D3DRS_FOGEND, &v);
    float end;
    std::memcpy(&end, &v, 4);
    EXPECT_EQ(end, 1500.0f);
    // World (320, 100) lands on (320, 480 - 100 = 380), the same mapping the back screen's camera
    // gives.
    PIXEL got = DevicePixelOf(320.0f, 100.0f, 0.0f);  // the front screen's camera
    EXPECT_NEAR(got.x, 320.0f, 1e-2f);
    EXPECT_NEAR(got.y, 380.0f, 1e-2f);
    ASSERT_EQ(SetDrawTarget(BACK_PAGE), 0);
    // The front-screen timer is armed only while the front screen is the target; choosing the back
    // page disarms it.
    EXPECT_EQ(g_graphics.screenState.frontTimerArmed, 0);
}

// Blocks naming graph handles draw with the graph's first texture; a bad handle gives none.
TEST_F(ScreenTest, DrawStateBlocksTakeTheFirstTextureOfAGraph) {
    // Every blend, stage argument and operation field is -1, so the block names just the two stage
    // textures, a real graph and a handle of no graph.
    const int graph = LoadPicture("p.bmp", 16, 12);
    ASSERT_NE(graph, -1);
    DRAWSTATEBLOCK block{};
    block.alphaBlendEnable = -1;
    block.srcBlend = block.destBlend = block.blendOp = -1;
    block.stageCount = 2;
    for (DRAWSTATESTAGE &st : block.stages) {
        st.texCoordIndex = -1;
        st.alphaArg1 = st.alphaArg2 = st.alphaOp = st.colourArg1 = st.colourArg2 = st.colourOp = -1;
    }
    block.stages[0].texture = graph;
    block.stages[1].texture = graph + 1;
    // Stage 0 gets the graph's first texture; stage 1, naming no graph, gets none. GetTexture adds
    // a reference to what it returns, hence the releases.
    ASSERT_EQ(ApplyDrawStateBlock(&block, 0, 1), 0);
    IDirect3DBaseTexture9 *t0 = nullptr, *t1 = nullptr;
    g_graphics.deviceState.device->GetTexture(0, &t0);
    g_graphics.deviceState.device->GetTexture(1, &t1);
    EXPECT_NE(t0, nullptr);
    EXPECT_EQ(t0, GraphFirstTexture(graph));
    EXPECT_EQ(t1, nullptr);
    if (t0) t0->Release();
    if (t1) t1->Release();
}

// Kept presented pixels let the test read each frame back. A frame presents once and shows the
// cleared back screen across the full 640 × 480.
TEST_F(ScreenTest, FramesShowTheBackScreenAndTheEmulationDoublesTheTopLeft) {
    D3D9TestKeepPresentedPixels(true);
    ASSERT_EQ(ClearScreen(), 0);
    const int before = D3D9TestPresentCount();
    ASSERT_EQ(ShowFrame(), 0);
    EXPECT_EQ(D3D9TestPresentCount(), before + 1);
    D3D9TestFrame f = D3D9TestLastFrame();
    ASSERT_EQ(f.width, 640);
    EXPECT_EQ(f.pixels[100 * 640 + 100] & 0xFFFFFF, kBackground);
    EXPECT_EQ(f.source.right, 640);
    EXPECT_EQ(f.dest.bottom, 480);

    // With the 320 emulation on, only the top-left 320 × 240 of the back screen is presented,
    // stretched onto the full 640 × 480.
    g_graphics.drawState.emulation320 = 1;
    ASSERT_EQ(ShowFrame(), 0);
    f = D3D9TestLastFrame();
    EXPECT_EQ(f.source.right, 320);
    EXPECT_EQ(f.source.bottom, 240);
    EXPECT_EQ(f.dest.right, 640);
    EXPECT_EQ(f.dest.bottom, 480);
    g_graphics.drawState.emulation320 = 0;

    // Without the library up nothing is shown.
    g_library.initialised = 0;
    EXPECT_EQ(PresentBackScreen(), -1);
    g_library.initialised = 1;
}

// The first picture is flushed to the back buffer before the switch. The sub back buffer then
// becomes the render target. The presented frame must hold both pictures, the one drawn before the
// switch and the one drawn after.
TEST_F(ScreenTest, SubBackBufferTakesTheScreenAndIsCopiedOnPresent) {
    D3D9TestKeepPresentedPixels(true);
    const int graph = LoadPicture("p.bmp", 8, 8);
    ASSERT_NE(graph, -1);
    ASSERT_EQ(ClearScreen(), 0);
    ASSERT_EQ(DrawGraphAt(3, 4, graph, 0), 0);
    FlushVertexBatch();
    ASSERT_EQ(UseSubBackBuffer(), 0);
    ASSERT_NE(g_graphics.deviceState.subBackBuffer, nullptr);
    EXPECT_EQ(g_graphics.renderState.renderTarget, g_graphics.deviceState.subBackBuffer);
    ASSERT_EQ(DrawGraphAt(100, 4, graph, 0), 0);
    ASSERT_EQ(PresentBackScreen(), 0);
    const D3D9TestFrame f = D3D9TestLastFrame();
    // Pixel (2, 1) of each picture lies at row 4 + 1, one column offset + 2 from where the picture
    // was drawn.
    EXPECT_EQ(f.pixels[(4 + 1) * 640 + 3 + 2] & 0xFFFFFF, Picture(2, 1));    // drawn before
    EXPECT_EQ(f.pixels[(4 + 1) * 640 + 100 + 2] & 0xFFFFFF, Picture(2, 1));  // drawn after
}

TEST_F(ScreenTest, ScreenCopiesBackIntoAGraphAndTheFrameRoadLeaksNothing) {
    const int picture = LoadPicture("p.bmp", 24, 16);
    ASSERT_NE(picture, -1);
    ASSERT_EQ(ClearScreen(), 0);
    ASSERT_EQ(DrawGraphAt(50, 60, picture, 0), 0);
    const int copy = CreateBlankGraph(20, 10);
    ASSERT_NE(copy, -1);
    // The copied rectangle 52..72 × 63..73 matches the 20 × 10 graph exactly. Since the picture
    // sits at (50, 60), graph pixel (x, y) is Picture(x + 2, y + 3).
    ASSERT_EQ(GetDrawScreenGraph(52, 63, 72, 73, copy), 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(GraphPixel(copy, x, y) & 0xFFFFFF, Picture(x + 2, y + 3)) << x << "," << y;

    // One pixel off in either side, or out of the screen: refused.
    EXPECT_EQ(GetDrawScreenGraph(52, 63, 73, 73, copy), -1);
    EXPECT_EQ(GetDrawScreenGraph(52, 63, 72, 72, copy), -1);
    EXPECT_EQ(GetDrawScreenGraph(630, 0, 650, 10, copy), -1);
    EXPECT_EQ(GetDrawScreenGraph(0, 0, 20, 10, copy + 1), -1);

    // The per-frame road: copy the screen into a graph and draw it stretched, many times over.
    const int work = CreateBlankGraph(320, 240);
    ASSERT_NE(work, -1);
    const int objects = D3D9TestLiveObjects();
    const int graphs = g_graphics.graphs.count;  // the font system's glyph cache graph may be among them
    for (int frame = 0; frame < 60; ++frame) {
        ASSERT_EQ(GetDrawScreenGraph(0, 0, 320, 240, work), 0);
        ASSERT_EQ(DrawGraphStretched(0, 0, 640, 480, work, 0), 0);
        ASSERT_EQ(ShowFrame(), 0);
    }
    EXPECT_EQ(D3D9TestLiveObjects(), objects);
    EXPECT_EQ(g_graphics.graphs.count, graphs);
}

// The game's scaled present: each frame a new blank graph takes the copy. After the first frame
// the surfaces of the copy reuse the memory of the last ones, nothing is zero-filled that the
// copy overwrites whole, and the screen's pixels reach the graph's texture without being copied
// through the temporary surfaces first.
TEST_F(ScreenTest, ScreenCopiesIntoANewGraphEachFrameWithoutFreshZeroedSurfaces) {
    // The picture is drawn at (50, 60), and the 40 × 30 copy starts at (40, 50). So the picture
    // covers copy columns 10..33 and rows 10..25.
    const int picture = LoadPicture("p.bmp", 24, 16);
    ASSERT_NE(picture, -1);
    ASSERT_EQ(ClearScreen(), 0);
    ASSERT_EQ(DrawGraphAt(50, 60, picture, 0), 0);
    int copy = 0;
    for (int frame = 0; frame < 4; ++frame) {
        // Frame 0 may allocate. Taking the counters at frame 1 drops its numbers, so that only
        // frames 1 to 3 are measured.
        if (frame == 1) D3D9TestTakeSurfaceMemory();
        DestroyGraph(copy);
        copy = CreateBlankGraph(40, 30);
        ASSERT_NE(copy, -1);
        ASSERT_EQ(GetDrawScreenGraph(40, 50, 80, 80, copy), 0);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool inPicture = x >= 10 && x < 34 && y >= 10 && y < 26;
                const uint32_t screen = D3D9TestReadPixel(ScreenSurface(), x + 40, y + 50) & 0xFFFFFF;
                if (inPicture) { ASSERT_EQ(screen, Picture(x - 10, y - 10)); }
                ASSERT_EQ(GraphPixel(copy, x, y) & 0xFFFFFF, screen) << frame << ": " << x << "," << y;
            }
    }
    // Over three frames, no surface was newly allocated and at least 3 × 2 were reused. No byte
    // was zero-filled, and none was copied through the temporary surfaces.
    const D3D9TestSurfaceMemory memory = D3D9TestTakeSurfaceMemory();
    EXPECT_EQ(memory.allocated, 0);
    EXPECT_GE(memory.reused, 3 * 2);  // the render target and the system-memory surface of each frame
    EXPECT_EQ(memory.zeroedBytes, 0);
    EXPECT_EQ(memory.copiedBytes, 0);
}

// Graphs whose textures fell back to a format of another size (the device refuses the 32-bit
// texture formats): the copy converts into the textures' own format, not the graph's nominal one.
TEST_F(ScreenTest, ScreenCopiesIntoGraphsWhoseTexturesFellBackToSixteenBits) {
    // The graphics restart with both 32-bit formats refused, so graph textures must fall back to a
    // 16-bit format.
    ShutdownGraphics();
    D3D9TestSetFormatSupport(0, D3DFMT_X8R8G8B8, false);
    D3D9TestSetFormatSupport(0, D3DFMT_A8R8G8B8, false);
    ASSERT_EQ(StartGraphics(), 0);
    ASSERT_EQ(SetDrawTarget(BACK_PAGE), 0);
    const int picture = LoadPicture("p.bmp", 40, 24);
    ASSERT_NE(picture, -1);
    ASSERT_EQ(ClearScreen(), 0);
    ASSERT_EQ(DrawGraphAt(50, 60, picture, 0), 0);
    const int copy = CreateBlankGraph(32, 16);
    ASSERT_NE(copy, -1);
    GRAPHENTRY *e = GetGraphEntry(copy);
    D3DSURFACE_DESC desc{};
    // The first texture part of the copy must be in one of the two 16-bit formats.
    ASSERT_EQ(GraphTexParts(e)[0].tile->texture->GetLevelDesc(0, &desc), D3D_OK);
    ASSERT_TRUE(desc.Format == D3DFMT_R5G6B5 || desc.Format == D3DFMT_X1R5G5B5) << desc.Format;
    ASSERT_EQ(GetDrawScreenGraph(52, 63, 84, 79, copy), 0);
    // The texture is as wide as the graph, so a nominal 32-bit row would run past it. Through
    // 16 bits: the top bits of each channel survive.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(GraphPixel(copy, x, y) & 0xF8F8F8, Picture(x + 2, y + 3) & 0xF8F8F8) << x << "," << y;
}

TEST_F(ScreenTest, AFailedPresentRebuildsTheDeviceAtTheNextFrameAndGraphsComeBackFromTheirFiles) {
    const int graph = LoadPicture("p.bmp", 16, 12);
    ASSERT_NE(graph, -1);
    IDirect3DDevice9 *old = g_graphics.deviceState.device;
    (void)old;
    // Present fails once. ShowFrame reports -1 and marks the device lost, and draws are refused
    // until the next frame rebuilds the device.
    D3D9TestFailCall("Present", 1);
    EXPECT_EQ(ShowFrame(), -1);
    EXPECT_EQ(g_graphics.screenState.deviceLost, 1);
    EXPECT_EQ(DrawGraphAt(0, 0, graph, 0), -1);  // nothing draws on a lost device

    // The next ShowFrame rebuilds the device and reloads the graph from its file. It is sampled on
    // every third column of every fifth row, then drawn again at (10, 10).
    ASSERT_EQ(ShowFrame(), 0);
    EXPECT_EQ(g_graphics.screenState.deviceLost, 0);
    for (int y = 0; y < 12; y += 5)
        for (int x = 0; x < 16; x += 3) EXPECT_EQ(GraphPixel(graph, x, y) & 0xFFFFFF, Picture(x, y)) << x << "," << y;
    ASSERT_EQ(ClearScreen(), 0);
    ASSERT_EQ(DrawGraphAt(10, 10, graph, 0), 0);
    EXPECT_EQ(ScreenPixel(10 + 4, 10 + 3), Picture(4, 3));
}

// The font gets a char gap of 3 and an edge of 2, and a delete flag that stays 0 while the font
// lives. All three must survive the device rebuild unchanged.
TEST_F(ScreenTest, FontsLiveThroughALostDeviceAndTheDefaultFontThroughAModeChange) {
    PlatformTestUseSyntheticFonts(true);
    const int font = CreateFontToHandle(nullptr, 20, 3, FONTTYPE_EDGE, 1, 2, 0);
    ASSERT_NE(font, -1);
    ASSERT_EQ(SetFontCharGap(3, font), 0);
    int32_t deleted = 0;
    ASSERT_EQ(AttachFontDeleteFlag(font, &deleted), 0);
    ASSERT_EQ(RecoverLostDevice(), 0);
    ASSERT_EQ(IsValidFontHandle(font), 1);
    EXPECT_EQ(LookupFontRec(font)->charGap, 3);
    EXPECT_EQ(LookupFontRec(font)->edgeSize, 2);
    EXPECT_EQ(deleted, 0);

    // The default font made with other settings comes back with them after the change.
    FreeFontHandle(FetchDefaultFont());
    g_graphics.fontSystem.defaultFont = CreateFontToHandle(nullptr, 24, 5, FONTTYPE_ANTIALIAS, 1, -1, 1);
    ASSERT_NE(g_graphics.fontSystem.defaultFont, -1);
    SetFontCharGap(2, g_graphics.fontSystem.defaultFont);
    ASSERT_EQ(ChangeScreenMode(800, 600, -1, 0, -1), 0);
    const FONTREC *def = LookupFontRec(FetchDefaultFont());
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->size, 24);
    EXPECT_EQ(def->thickness, 5);
    EXPECT_EQ(def->fontType, FONTTYPE_ANTIALIAS);
    EXPECT_EQ(def->italic, 1);
    EXPECT_EQ(def->charGap, 2);
    EXPECT_EQ(IsValidFontHandle(font), 0);  // the restart deleted every other font
    EXPECT_EQ(deleted, 1);
    PlatformTestUseSyntheticFonts(false);
}

// The log is printed, and then the draw area is cut to 10 × 10. More than 20 log pixels outside
// that area, within the top-left 48 × 16, must still differ from the background in the presented
// frame.
TEST_F(ScreenTest, TheOnScreenLogCoversTheWholeFrameWhateverTheDrawArea) {
    D3D9TestKeepPresentedPixels(true);
    PlatformTestUseSyntheticFonts(true);
    MakeWindow();
    g_graphics.screenLog = SCREENLOG{};
    ASSERT_EQ(SetupScreenLog(), 0);
    PrintScreenLog("AAAAAAAAAAAA");
    ASSERT_EQ(ClearScreen(), 0);
    ASSERT_EQ(SetDrawClipRect(0, 0, 10, 10), 0);
    ASSERT_EQ(ShowFrame(), 0);
    const D3D9TestFrame f = D3D9TestLastFrame();
    ASSERT_EQ(f.width, 640);
    int drawn = 0;  // log pixels right of and below the draw area
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 48; ++x)
            drawn += (x >= 10 || y >= 10) && (f.pixels[(size_t)y * 640 + x] & 0xFFFFFF) != kBackground;
    EXPECT_GT(drawn, 20);
    // The area comes back, on the device too.
    EXPECT_EQ(g_graphics.drawArea.right, 10);
    EXPECT_EQ(g_graphics.drawArea.bottom, 10);
    EXPECT_EQ(g_graphics.renderState.viewport.Width, 10u);
    EndScreenLog();
    g_graphics.screenLog = SCREENLOG{};
    PlatformTestUseSyntheticFonts(false);
}

TEST_F(ScreenTest, QueriesReportTheScreenAsStored) {
    // The stored DirectDraw object is returned, and no null surface exists.
    EXPECT_NE(GetDirectDrawObject(), nullptr);
    EXPECT_EQ(GetDirectDrawObject(), g_graphics.deviceState.directDraw);
    EXPECT_EQ(GetNullSurface(), nullptr);
    // ClearScreenSurfaceInfo zeroes the first 380 bytes of the record and returns the record. The
    // 381st byte keeps its 0xAB filler, and a null record returns null.
    uint8_t record[381];
    std::memset(record, 0xAB, sizeof record);
    EXPECT_EQ(ClearScreenSurfaceInfo(record), record);
    EXPECT_EQ(record[0], 0);
    EXPECT_EQ(record[379], 0);
    EXPECT_EQ(record[380], 0xAB);  // the record's end is kept
    EXPECT_EQ(ClearScreenSurfaceInfo(nullptr), nullptr);
    int w = 0, h = 0, bits = 0;
    EXPECT_EQ(GetScreenSettings(&w, &h, &bits), 0);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(bits, g_graphics.screenSetup.bits);
    EXPECT_EQ(IsHardwareRenderingSelected(), 1);
}

TEST_F(ScreenTest, RestoreCallbackRunsInsteadOfTheFileRestore) {
    static int calls;
    calls = 0;
    // The default callback is present. A callback that is set replaces the file restore during
    // RecoverLostDevice and runs exactly once, and setting null puts RestoreGraphsFromFiles back.
    EXPECT_EQ(HasRestoreCallback(), 1);  // the default one
    SetRestoreCallback([] { ++calls; });
    ASSERT_EQ(RecoverLostDevice(), 0);
    EXPECT_EQ(calls, 1);
    SetRestoreCallback(nullptr);
    EXPECT_EQ(g_graphics.drawState.restoreCallback, &RestoreGraphsFromFiles);
}

// RestartOnSoftwarePath stops the graphics, so StartGraphics runs again here, this time with
// direct3D 0.
TEST_F(ScreenTest, SoftwareScreenIsClearedInTheScreenFormat) {
    RestartOnSoftwarePath();
    ASSERT_EQ(StartGraphics(), 0);
    ASSERT_EQ(g_graphics.screenSetup.direct3D, 0);
    ASSERT_EQ(SetDrawTarget(BACK_PAGE), 0);
    EXPECT_EQ(g_graphics.softScreen.drawTarget, &g_graphics.softScreen.screen);
    ASSERT_EQ(ClearScreen(), 0);
    const MEMIMG &m = g_graphics.softScreen.screen;
    int r, g, b, a;
    // Reads pixel (9, 7) through the image's pitch and bytes per pixel, then splits it in the
    // screen's colour format to compare with the background as 0xRRGGBB.
    const uint8_t *p = m.pixels + (size_t)7 * m.base->pitch + 9 * (m.base->colourFormat->bytesPerPixel);
    SplitColourCode(m.base->colourFormat, LoadPixelValue(p, m.base->colourFormat->bytesPerPixel), &r, &g, &b, &a);
    EXPECT_EQ((uint32_t)(r << 16 | g << 8 | b), kBackground);
    EXPECT_EQ(SetDrawClipRect(5, 5, 50, 50), 0);
    EXPECT_EQ(g_graphics.drawArea.right, 50);
}

// The software path draws with the screen's own colour codes, so the background and the white are
// compared as raw pixel values.
TEST_F(ScreenTest, TextDrawsOnTheSoftwareScreenPlainAndBlended) {
    RestartOnSoftwarePath();
    ASSERT_EQ(StartGraphics(), 0);
    ASSERT_EQ(SetDrawTarget(BACK_PAGE), 0);
    ASSERT_EQ(ClearScreen(), 0);
    const MEMIMG &m = g_graphics.softScreen.screen;
    const COLOURFORMAT *f = m.base->colourFormat;
    const uint32_t background = MakeColourCode(f, 0x20, 0x30, 0x40, 255);
    const uint32_t white = MakeColourCode(f, 255, 255, 255, 255);
    // Pixels of the 80 x 20 box at (x, y): in the text colour, and neither that nor the background.
    auto count = [&](int x0, int y0, int *whites, int *mixed) {
        *whites = *mixed = 0;
        for (int y = y0; y < y0 + 20; ++y)
            for (int x = x0; x < x0 + 80; ++x) {
                uint32_t v = LoadPixelValue(m.pixels + (size_t)y * m.base->pitch + (size_t)x * f->bytesPerPixel,
                                            f->bytesPerPixel);
                *whites += v == white;
                *mixed += v != white && v != background;
            }
    };
    int whites, mixed;
    ASSERT_EQ(DrawFormattedText(560, 440, white, "%s", "ロード中"), 0);
    // The box starts 4 pixels up and left of the text. Plain text must give more than 80 pure
    // white pixels and no mixed one.
    count(556, 436, &whites, &mixed);
    EXPECT_GT(whites, 4 * 20);
    EXPECT_EQ(mixed, 0);
    // Half alpha goes through the work image and the copy kernel: no full white, all mixed.
    ASSERT_EQ(SetBlendMode(BLENDMODE_ALPHA, 128), 0);
    ASSERT_EQ(DrawFormattedText(100, 100, white, "%s", "ロード中"), 0);
    count(96, 96, &whites, &mixed);
    EXPECT_EQ(whites, 0);
    EXPECT_GT(mixed, 4 * 20);
    EXPECT_EQ(g_graphics.drawArea.right, 640);
}

// The software screen painted with the picture, in its own pixel format.
void PaintSoftwareScreen() {
    // Writes Picture into every pixel of the software screen in its colour format, at alpha 255.
    // Tests use it to start each case from the same known screen.
    const MEMIMG &m = g_graphics.softScreen.screen;
    const COLOURFORMAT *f = m.base->colourFormat;
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            const uint32_t c = Picture(x, y);
            StorePixelValue(m.pixels + (size_t)y * m.base->pitch + (size_t)x * f->bytesPerPixel, f->bytesPerPixel,
                            MakeColourCode(f, (int)(c >> 16), (int)(c >> 8 & 0xFF), (int)(c & 0xFF), 255));
        }
}

// What the window shows of a picture colour on a screen of `bits`: 565 keeps the top bits of
// each channel and the display widens them again.
uint32_t OnWindow(uint32_t c, int bits) {
    // On 16 bits, red and blue keep 5 bits and green 6, then are widened back by × 255 / 31 or /
    // 63. For example, red 0xAB → 21 → 21 × 255 / 31 = 172.
    if (bits == 32) return c & 0xFFFFFF;
    const uint32_t r = (c >> 16 & 0xFF) >> 3, g = (c >> 8 & 0xFF) >> 2, b = (c & 0xFF) >> 3;
    return (r * 255 / 31) << 16 | (g * 255 / 63) << 8 | b * 255 / 31;
}

// Tests on the software screen, which StartSoftware or StartWithKeyedSprite brings up in a window
// at 16 or 32 bits.
class SoftwareScreenTest : public ScreenTest {
protected:
    // The software screen of `bits` and the sprite below as a graph, its key colour (123, 250, 3)
    // the transparent colour until the test ends.
    int StartWithKeyedSprite(int bits);
    void TearDown() override {
        // The key is saved on the first StartWithKeyedSprite and put back here, so it returns even
        // when an ASSERT ends the test early.
        if (keySaved_) g_graphics.drawState.transparentKey = savedKey_;
        ScreenTest::TearDown();
    }
    bool keySaved_ = false;
    uint32_t savedKey_ = 0;

    // A window is needed, because frames of the software screen are shown on it. bits must be set
    // before StartGraphics so the screen is made at that depth.
    void StartSoftware(int bits) {
        RestartOnSoftwarePath();
        MakeWindow();
        g_graphics.screenSetup.bits = bits;
        ASSERT_EQ(StartGraphics(), 0);
        ASSERT_EQ(g_graphics.screenSetup.direct3D, 0);
        ASSERT_EQ(SetDrawTarget(BACK_PAGE), 0);
    }

    // The window's picture as colour values, comparable with OnWindow; it must be the full 640 ×
    // 480.
    std::vector<uint32_t> Window() const {
        int w = 0, h = 0;
        std::vector<uint32_t> p = PlatformTestWindowPicture(g_window.window, &w, &h);
        EXPECT_EQ(w, 640);
        EXPECT_EQ(h, 480);
        return p;
    }
};

// Each frame is shown with exactly one DIB draw. With the emulation on, window pixel (x, y) shows
// screen pixel (x / 2, y / 2).
TEST_F(SoftwareScreenTest, FramesShowTheScreenImageOnTheWindowAndTheEmulationDoublesTheTopLeft) {
    for (int bits : {16, 32}) {
        SCOPED_TRACE(bits);
        StartSoftware(bits);
        PaintSoftwareScreen();
        const int draws = PlatformTestDibDrawCount();
        ASSERT_EQ(ShowFrame(), 0);
        EXPECT_EQ(PlatformTestDibDrawCount(), draws + 1);
        std::vector<uint32_t> shown = Window();
        ASSERT_EQ(shown.size(), 640u * 480u);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                ASSERT_EQ(shown[(size_t)y * 640 + x], OnWindow(Picture(x, y), bits)) << x << "," << y;

        g_graphics.drawState.emulation320 = 1;
        ASSERT_EQ(ShowFrame(), 0);
        shown = Window();
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                ASSERT_EQ(shown[(size_t)y * 640 + x], OnWindow(Picture(x / 2, y / 2), bits)) << x << "," << y;
        g_graphics.drawState.emulation320 = 0;
    }
}

// The fake clock lets the wait be measured. The 60 Hz desktop makes a refresh period of 1000 / 60
// ≈ 16.67 ms.
TEST_F(SoftwareScreenTest, TheFrameWaitsForTheNextVerticalBlankUnlessOneIsOn) {
    StartSoftware(16);
    g_graphics.drawState.vsyncWaitOff = 0;
    D3D9TestSetPacing(true);
    D3D9TestRecordCalls(true);
    PlatformTestUseFakeClock(true);
    // 8 ms into a refresh period of 16.67 ms: the wait ends at the next period.
    PlatformTestSetFakeClockMs(1008);
    ASSERT_EQ(ShowFrame(), 0);
    EXPECT_GE(PlatformTestFakeClockMs(), 1016u);
    EXPECT_LE(PlatformTestFakeClockMs(), 1018u);
    // Now inside the blank at the period's start: no wait.
    const ULONGLONG inBlank = PlatformTestFakeClockMs();
    // The clock already stands at a period's start, inside the blank, so the frame shows without
    // advancing the clock. Only one vertical-blank wait is recorded over both frames.
    ASSERT_EQ(ShowFrame(), 0);
    EXPECT_EQ(PlatformTestFakeClockMs(), inBlank);
    PlatformTestUseFakeClock(false);
    int waits = 0;
    for (const std::string &call : D3D9TestTakeCalls()) waits += call.rfind("DirectDraw::WaitForVerticalBlank", 0) == 0;
    EXPECT_EQ(waits, 1);
    D3D9TestRecordCalls(false);
    g_graphics.drawState.vsyncWaitOff = 1;
}

// On the software path the blank graph has no hardware image, so the copy goes into its memory
// image. Since the whole screen holds Picture, graph pixel (x, y) is Picture(x + 52, y + 63).
TEST_F(SoftwareScreenTest, ScreenCopiesIntoASoftwareGraph) {
    StartSoftware(32);
    PaintSoftwareScreen();
    const int copy = CreateBlankGraph(20, 10);
    ASSERT_NE(copy, -1);
    GRAPHENTRY *e = GetGraphEntry(copy);
    ASSERT_EQ(e->source->desc.hardware, 0);
    ASSERT_EQ(GetDrawScreenGraph(52, 63, 72, 73, copy), 0);
    const MEMIMG *m = GraphMemImg(e);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(MemImgPixelRGB(*m, x, y), Picture(x + 52, y + 63)) << x << "," << y;
    EXPECT_EQ(GetDrawScreenGraph(52, 63, 73, 73, copy), -1);
    EXPECT_EQ(GetDrawScreenGraph(630, 0, 650, 10, copy), -1);
}

// A 12 x 8 sprite whose channels are even, so that a half blend floor((s + d) / 2) is the
// same on the copy kernel's halving fast path; the key colour on its left column and diagonal.
constexpr uint32_t kKeyColour = 0x7BFA03;
// With every kept channel even, (s + d) / 2 can be checked against a floor of the sum over two.
// Pixels on column 0 and on the diagonal x == y take the key colour.
uint32_t Sprite(int x, int y) {
    if (x == 0 || x == y) return kKeyColour;
    return ((uint32_t)(x * 20 + 10) << 16 | (uint32_t)(y * 30 + 6) << 8 | (uint32_t)(x * y * 2 + 100)) & 0xFEFEFE;
}

uint32_t SoftwareScreenPixel(int x, int y) { return MemImgPixelRGB(g_graphics.softScreen.screen, x, y); }

// Each case sets blend, brightness and area, draws the sprite, then checks all 640 × 480 pixels
// against the formula. The sprite is 12 × 8, and the part case draws columns 3..7 and rows 2..5 of
// it at (200, 60), so its top-left would be at (197, 58).
TEST_F(SoftwareScreenTest, GraphsDrawOneToOneWithTheKeyColourBlendBrightAndDrawArea) {
    StartSoftware(32);
    const uint32_t savedKey = g_graphics.drawState.transparentKey;
    ASSERT_EQ(SetTransparentKey(123, 250, 3), 0);
    WriteFile("sprite.bmp", Bmp24(12, 8, Sprite));
    const int graph = LoadGraphFile("sprite.bmp", 0, 0, 0);
    ASSERT_NE(graph, -1);
    ASSERT_EQ(GetGraphEntry(graph)->source->desc.hardware, 0);
    enum Kind { AT, PART, SAME_SIZE_STRETCH };
    struct Case {
        const char *name;
        Kind kind;
        int mode, param, bright[3], transparent;
        RECT area;  // the draw area set before the draw
        int x, y;   // where the sprite's top-left lands
        RECT part;  // the part draw's screen rectangle, or everything
    };
    const RECT all{0, 0, 640, 480};
    const Case cases[] = {
        {"keyed", AT, BLENDMODE_NONE, 255, {255, 255, 255}, 1, all, 100, 50, all},
        {"opaque", AT, BLENDMODE_NONE, 255, {255, 255, 255}, 0, all, 100, 50, all},
        {"half", AT, BLENDMODE_ALPHA, 128, {255, 255, 255}, 1, all, 101, 51, all},
        {"tinted", AT, BLENDMODE_NONE, 255, {128, 64, 200}, 1, all, 100, 50, all},
        {"clipped", AT, BLENDMODE_NONE, 255, {255, 255, 255}, 1, {104, 52, 109, 480}, 100, 50, all},
        {"past the screen", AT, BLENDMODE_ALPHA, 128, {255, 255, 255}, 1, all, 634, 476, all},
        {"part", PART, BLENDMODE_NONE, 255, {255, 255, 255}, 1, all, 197, 58, {200, 60, 205, 64}},
        {"part in the area",
         PART,
         BLENDMODE_ALPHA,
         128,
         {255, 255, 255},
         1,
         {0, 0, 203, 480},
         197,
         58,
         {200, 60, 205, 64}},
        {"same-size stretch", SAME_SIZE_STRETCH, BLENDMODE_NONE, 255, {255, 255, 255}, 1, all, 300, 70, all},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PaintSoftwareScreen();
        ASSERT_EQ(SetBlendMode(c.mode, c.param), 0);
        ASSERT_EQ(SetBrightnessRGB(c.bright[0], c.bright[1], c.bright[2]), 0);
        ASSERT_EQ(SetDrawClipRect(c.area.left, c.area.top, c.area.right, c.area.bottom), 0);
        int r = -1;
        switch (c.kind) {
        case AT: r = DrawGraphAt(c.x, c.y, graph, c.transparent); break;
        case PART:
            r = DrawGraphPart(c.part.left, c.part.top, c.part.left - c.x, c.part.top - c.y, c.part.right - c.part.left,
                              c.part.bottom - c.part.top, graph, c.transparent, 0);
            break;
        case SAME_SIZE_STRETCH: r = DrawGraphStretched(c.x, c.y, c.x + 12, c.y + 8, graph, c.transparent); break;
        }
        ASSERT_EQ(r, 0);
        EXPECT_EQ(g_graphics.drawArea.left, c.area.left);
        EXPECT_EQ(g_graphics.drawArea.right, c.area.right);
        // The sprite's rectangle within the area and the part (the screen clips the rest).
        const int left = std::max({c.x, c.area.left, c.part.left});
        const int right = std::min({c.x + 12, c.area.right, c.part.right});
        const int top = std::max({c.y, c.area.top, c.part.top});
        const int bottom = std::min({c.y + 8, c.area.bottom, c.part.bottom});
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const uint32_t d = Picture(x, y);
                uint32_t want = d;
                const bool inside = x >= left && x < right && y >= top && y < bottom;
                const uint32_t s = inside ? Sprite(x - c.x, y - c.y) : 0;
                // Key-coloured sprite pixels leave the picture only when the draw is transparent;
                // an opaque draw paints them too.
                if (inside && !(c.transparent && s == kKeyColour)) {
                    want = 0;
                    for (int i = 0; i < 3; ++i) {
                        const int shift = 16 - 8 * i;
                        // Brightness scales each channel by bright / 255. At half alpha, the
                        // result then averages with the picture, rounding down.
                        int sc = (int)(s >> shift & 0xFF) * c.bright[i] / 255;
                        const int dc = (int)(d >> shift & 0xFF);
                        if (c.mode == BLENDMODE_ALPHA) sc = (sc + dc) / 2;
                        want |= (uint32_t)sc << shift;
                    }
                }
                ASSERT_EQ(SoftwareScreenPixel(x, y), want) << x << "," << y;
            }
    }
    // Puts the blend, brightness and area back to their defaults for the rest of the run.
    ASSERT_EQ(SetBlendMode(BLENDMODE_NONE, 255), 0);
    ASSERT_EQ(SetBrightnessRGB(255, 255, 255), 0);
    ASSERT_EQ(SetDrawClipRect(0, 0, 640, 480), 0);
    g_graphics.drawState.transparentKey = savedKey;
}

// The key is saved only on the first call, so a loop over bit depths still restores the key that
// was there before the test.
int SoftwareScreenTest::StartWithKeyedSprite(int bits) {
    StartSoftware(bits);
    if (!keySaved_) savedKey_ = g_graphics.drawState.transparentKey;
    keySaved_ = true;
    if (SetTransparentKey(123, 250, 3) != 0) return -1;
    WriteFile("sprite.bmp", Bmp24(12, 8, Sprite));
    return LoadGraphFile("sprite.bmp", 0, 0, 0);
}

// The screen's bytes as the reference model of the software kernels has them after a draw it
// is given, under the draw area `area` (the one the library narrows to for part draws).
std::vector<uint8_t> ScreenBytes() {
    // Copies the whole screen buffer, pitch times height bytes, padding included, so byte vectors
    // can be compared whole.
    const MEMIMG &m = g_graphics.softScreen.screen;
    return std::vector<uint8_t>(m.base->pixels, m.base->pixels + (size_t)m.base->pitch * m.base->height);
}
// The screen painted with the picture under a blend mode, bright colour and draw area; its bytes.
std::vector<uint8_t> PaintUnder(int mode, int param, const int bright[3], const RECT &area) {
    // The screen bytes are taken after setting the states but before any draw, so the test can
    // require that the draw changed something.
    PaintSoftwareScreen();
    EXPECT_EQ(SetBlendMode(mode, param), 0);
    EXPECT_EQ(SetBrightnessRGB(bright[0], bright[1], bright[2]), 0);
    EXPECT_EQ(SetDrawClipRect(area.left, area.top, area.right, area.bottom), 0);
    return ScreenBytes();
}
template <typename Model> std::vector<uint8_t> Expected(const RECT &area, Model model) {
    // The model runs with the global draw area set to area, and the saved area is put back
    // afterwards.
    const DRAWAREA saved = g_graphics.drawArea;
    g_graphics.drawArea = MakeDrawArea(area.left, area.top, area.right, area.bottom);
    std::vector<uint8_t> want = model();
    g_graphics.drawArea = saved;
    return want;
}

TEST_F(SoftwareScreenTest, StretchedMirroredPartAndFilledGraphsGiveTheModelsPixels) {
    for (int bits : {16, 32}) {
        SCOPED_TRACE(bits);
        const int graph = StartWithKeyedSprite(bits);
        ASSERT_NE(graph, -1);
        MEMIMG *view = GraphMemImg(GetGraphEntry(graph));
        enum Kind { STRETCHED, MIRRORED, PART_TURNED, PART_STRETCHED };
        struct Case {
            const char *name;
            Kind kind;
            int mode, param, bright[3], transparent;
            RECT area;
            int a[8];
        };
        const RECT all{0, 0, 640, 480};
        // STRETCHED takes a destination rectangle whose swapped corners mirror the sprite.
        // MIRRORED is a stretch onto {x + 12, y, x, y + 8}.
        const Case cases[] = {
            {"stretched", STRETCHED, BLENDMODE_NONE, 255, {255, 255, 255}, 1, all, {300, 70, 337, 93}},
            // clang-format off
            {"stretched and mirrored both ways", STRETCHED, BLENDMODE_ALPHA, 100, {255, 255, 255}, 1, all,
             {330, 90, 301, 71}},
            {"stretched past the area", STRETCHED, BLENDMODE_ADD, 200, {200, 255, 128}, 0, {310, 0, 640, 80},
             {300, 70, 324, 86}},
            {"mirrored", MIRRORED, BLENDMODE_SUB, 255, {255, 255, 255}, 1, all, {633, 475}},
            {"part turned", PART_TURNED, BLENDMODE_NONE, 255, {255, 255, 255}, 1, all, {200, 60, 2, 1, 7, 5}},
            {"part stretched", PART_STRETCHED, BLENDMODE_MUL, 0, {255, 255, 255}, 1, all,
             // clang-format on
             {100, 100, 120, 112, 2, 2, 10, 6}},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            const std::vector<uint8_t> painted = PaintUnder(c.mode, c.param, c.bright, c.area);
            const softtest::ORACLESETTINGS o = softtest::OracleSettings(c.transparent, nullptr, 128, 255);
            const MEMIMG &screen = g_graphics.softScreen.screen;
            std::vector<uint8_t> want;
            int r = -1;
            const int *a = c.a;
            switch (c.kind) {
            case STRETCHED: {
                const RECT rect{a[0], a[1], a[2], a[3]};
                want = Expected(c.area, [&] { return softtest::OracleStretch(screen, *view, rect, o); });
                r = DrawGraphStretched(a[0], a[1], a[2], a[3], graph, c.transparent);
                break;
            }
            case MIRRORED: {
                const RECT rect{a[0] + 12, a[1], a[0], a[1] + 8};
                want = Expected(c.area, [&] { return softtest::OracleStretch(screen, *view, rect, o); });
                r = DrawGraphMirrored(a[0], a[1], graph, c.transparent);
                break;
            }
            case PART_TURNED: {
                // The part (sx, sy, w, h) lands at (x, y), the whole graph mirrored around it.
                const int x = a[0], y = a[1], sx = a[2], sy = a[3], w = a[4], h = a[5];
                // For {200, 60, 2, 1, 7, 5}, left = 200 + 2 + 7 - 12 = 197, so the mirrored graph
                // spans 197..209. Source columns 8 down to 2 land on 200..206, and the area cuts
                // the result to the part.
                const int left = x + sx + w - 12;
                const RECT rect{left + 12, y - sy, left, y - sy + 8};
                want = Expected({x, y, x + w, y + h}, [&] { return softtest::OracleStretch(screen, *view, rect, o); });
                r = DrawGraphPart(x, y, sx, sy, w, h, graph, c.transparent, 1);
                break;
            }
            case PART_STRETCHED: {
                // A 10 x 6 part from (2, 2) doubled onto (100, 100)-(120, 112): the whole graph
                // twice its size from (96, 96).
                const RECT rect{96, 96, 120, 112};
                want =
                    Expected({a[0], a[1], a[2], a[3]}, [&] { return softtest::OracleStretch(screen, *view, rect, o); });
                r = DrawGraphPartStretched(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], graph, c.transparent);
                break;
            }
            }
            ASSERT_EQ(r, 0);
            // The draw must change the painted screen, and the result must match the model byte
            // for byte.
            EXPECT_TRUE(want != painted);
            EXPECT_TRUE(ScreenBytes() == want);
        }
        ASSERT_EQ(SetDrawClipRect(0, 0, 640, 480), 0);

        // The colour fill covers the whole graph under the blend state, whatever the screen's
        // draw area; the area is the screen's again afterwards.
        ASSERT_EQ(SetBlendMode(BLENDMODE_ADD, 160), 0);
        ASSERT_EQ(SetBrightnessRGB(255, 128, 255), 0);
        ASSERT_EQ(SetDrawClipRect(500, 400, 510, 410), 0);
        // The fill colour is made in the graph's own format with alpha 0. The model fills the
        // whole 12 × 8 graph, and the screen's 500..510 area must remain afterwards.
        const uint32_t colour = MakeColourCode(view->base->colourFormat, 40, 200, 90, 0);
        const std::vector<uint8_t> before(view->base->pixels,
                                          view->base->pixels + (size_t)view->base->pitch * view->base->height);
        const std::vector<uint8_t> want =
            Expected({0, 0, 12, 8}, [&] { return softtest::OracleFill(*view, nullptr, colour); });
        ASSERT_EQ(FillGraphColour(graph, 40, 200, 90, 0), 0);
        const std::vector<uint8_t> got(view->base->pixels,
                                       view->base->pixels + (size_t)view->base->pitch * view->base->height);
        EXPECT_NE(got, before);
        EXPECT_TRUE(got == want);
        EXPECT_EQ(g_graphics.drawArea.left, 500);
        EXPECT_EQ(g_graphics.drawArea.bottom, 410);
        ASSERT_EQ(SetBlendMode(BLENDMODE_NONE, 255), 0);
        ASSERT_EQ(SetBrightnessRGB(255, 255, 255), 0);
        ASSERT_EQ(SetDrawClipRect(0, 0, 640, 480), 0);
        DestroyGraph(graph);
    }
}

TEST_F(SoftwareScreenTest, RotatedGraphsGiveTheModelsPixels) {
    for (int bits : {16, 32}) {
        SCOPED_TRACE(bits);
        const int graph = StartWithKeyedSprite(bits);
        ASSERT_NE(graph, -1);
        MEMIMG *view = GraphMemImg(GetGraphEntry(graph));
        const MEMIMG &screen = g_graphics.softScreen.screen;
        const RECT all{0, 0, 640, 480};
        struct Case {
            const char *name;
            float x, y;
            double scale, angle;
            // cosine and sine are the model's exact values for each angle: 0 gives (1, 0), a
            // quarter turn (0, 1), and half a turn (-1, 0). The model takes the position truncated
            // to int.
            int cosine, sine, mode, param, transparent;
        } cases[] = {
            {"as it is", 200.7f, 100.2f, 1.0, 0.0, 1, 0, BLENDMODE_NONE, 255, 1},
            {"a quarter turn doubled", 300.0f, 150.0f, 2.0, 3.14159265358979323846 / 2, 0, 1, BLENDMODE_ALPHA, 90, 1},
            {"half a turn halved", 636.0f, 478.0f, 0.5, 3.14159265358979323846, -1, 0, BLENDMODE_ADD, 255, 0},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            PaintSoftwareScreen();
            ASSERT_EQ(SetBlendMode(c.mode, c.param), 0);
            const softtest::ORACLESETTINGS o = softtest::OracleSettings(c.transparent, nullptr, 128, 255);
            const std::vector<uint8_t> want = Expected(all, [&] {
                return softtest::OracleRotated(screen, *view, (int)c.x, (int)c.y, c.cosine, c.sine, c.scale, o);
            });
            ASSERT_EQ(DrawGraphRotated(c.x, c.y, c.scale, c.angle, graph, c.transparent, 0), 0);
            EXPECT_TRUE(ScreenBytes() == want);
        }
        // Turned: the image mirrored left to right where it stands unturned, every column shown.
        PaintSoftwareScreen();
        ASSERT_EQ(SetBlendMode(BLENDMODE_NONE, 255), 0);
        // Turned at scale 1 around (200, 100), the 12 × 8 sprite covers 194..206 and 96..104; the
        // swapped left and right mirror it.
        const RECT mirrored{206, 96, 194, 104};
        const std::vector<uint8_t> want = Expected(all, [&] {
            return softtest::OracleStretch(screen, *view, mirrored, softtest::OracleSettings(1, nullptr, 128, 255));
        });
        ASSERT_EQ(DrawGraphRotated(200.0f, 100.0f, 1.0, 0.0, graph, 1, 1), 0);
        EXPECT_TRUE(ScreenBytes() == want);
        // A scale of 0 draws nothing.
        const std::vector<uint8_t> before = ScreenBytes();
        // A scale of 0 returns 0 and leaves every screen byte as it was.
        EXPECT_EQ(DrawGraphRotated(200.0f, 100.0f, 0.0, 0.3, graph, 1, 0), 0);
        EXPECT_TRUE(ScreenBytes() == before);
        DestroyGraph(graph);
    }
}

TEST_F(SoftwareScreenTest, FourCornerDrawsGiveTheModelsPixels) {
    for (int bits : {16, 32}) {
        SCOPED_TRACE(bits);
        const int graph = StartWithKeyedSprite(bits);
        // The blend graph, larger than the sprite: its blue channel is the weight byte.
        WriteFile("ramp.bmp", Bmp24(16, 10, [](int x, int y) { return (uint32_t)(x * 15 + y * 11) & 0xFF; }));
        const int ramp = LoadGraphFile("ramp.bmp", 0, 0, 0);
        ASSERT_NE(graph, -1);
        ASSERT_NE(ramp, -1);
        MEMIMG *view = GraphMemImg(GetGraphEntry(graph)), *rampView = GraphMemImg(GetGraphEntry(ramp));
        struct Case {
            const char *name;
            int mode, param, bright[3], transparent;
            bool blendGraph;
            RECT area;
            float c[8];  // top-left, top-right, bottom-right, bottom-left
        };
        const RECT all{0, 0, 640, 480};
        const Case cases[] = {
            // clang-format off
            {"skewed keyed sprite with a blend graph", BLENDMODE_NONE, 255, {255, 255, 255}, 1, true, all,
             {100.7f, 50.2f, 140.3f, 60.9f, 150.0f, 95.5f, 95.2f, 80.1f}},
            {"tilted, added and tinted", BLENDMODE_ADD, 200, {200, 255, 128}, 1, false, all,
             {300.0f, 20.0f, 330.0f, 40.0f, 310.0f, 70.0f, 280.0f, 50.0f}},
            {"squashed half blend past the area", BLENDMODE_ALPHA, 128, {255, 255, 255}, 0, true, {0, 0, 205, 480},
             {190.0f, 200.0f, 240.0f, 202.0f, 241.0f, 207.0f, 189.0f, 206.0f}},
            {"mirrored, subtracted, off the screen's corner", BLENDMODE_SUB, 255, {255, 255, 255}, 1, false, all,
             // clang-format on
             {650.0f, 470.0f, 610.0f, 475.0f, 612.0f, 500.0f, 648.0f, 490.0f}},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            const std::vector<uint8_t> painted = PaintUnder(c.mode, c.param, c.bright, c.area);
            ASSERT_EQ(SetBlendGraph(c.blendGraph ? ramp : -1, 90, 200), 0);
            // The model's two triangles, the second over the first's pixels, corners truncated.
            int x[4], y[4];
            for (int i = 0; i < 4; ++i) {
                x[i] = (int)c.c[2 * i];
                y[i] = (int)c.c[2 * i + 1];
            }
            // The first triangle is top-left, top-right and bottom-left, with texture corners (0,
            // 0), (12, 0) and (0, 8). The second is top-right, bottom-left and bottom-right.
            const int32_t first[12] = {x[0], y[0], 0, 0, x[1], y[1], 12, 0, x[3], y[3], 0, 8};
            const int32_t second[12] = {x[1], y[1], 12, 0, x[3], y[3], 0, 8, x[2], y[2], 12, 8};
            const MEMIMG &screen = g_graphics.softScreen.screen;
            const auto s = softtest::OracleSettings(c.transparent, c.blendGraph ? rampView : nullptr, 90, 200);
            std::vector<uint8_t> want = softtest::ReferenceTriangle(screen, view, first, s, 0);
            // The second triangle is modelled on the first one's result. The painted bytes then go
            // back so the real draw starts from the same screen.
            std::memcpy(screen.base->pixels, want.data(), want.size());
            want = softtest::ReferenceTriangle(screen, view, second, s, 0);
            std::memcpy(screen.base->pixels, painted.data(), painted.size());
            ASSERT_EQ(
                DrawGraphCorners(c.c[0], c.c[1], c.c[2], c.c[3], c.c[4], c.c[5], c.c[6], c.c[7], graph, c.transparent),
                0);
            EXPECT_TRUE(want != painted);
            EXPECT_TRUE(ScreenBytes() == want);
        }
        // A corner that is no number, or past the int range, refuses both triangles it is part
        // of: the top-right and the bottom-left corner are in both.
        PaintSoftwareScreen();
        const std::vector<uint8_t> painted = ScreenBytes();
        ASSERT_EQ(SetBlendMode(BLENDMODE_NONE, 255), 0);
        ASSERT_EQ(SetBlendGraph(-1, 0, 0), 0);
        const float nan = std::nanf("");
        // A NaN in the bottom-left corner, or 3e9 past the int range in the top-right, still
        // returns 0, and the screen keeps every byte.
        EXPECT_EQ(DrawGraphCorners(10.0f, 10.0f, 40.0f, 10.0f, 40.0f, 40.0f, nan, 40.0f, graph, 1), 0);
        EXPECT_EQ(DrawGraphCorners(10.0f, 10.0f, 3e9f, 10.0f, 40.0f, 40.0f, 10.0f, 40.0f, graph, 1), 0);
        EXPECT_TRUE(ScreenBytes() == painted);
        // A blend graph smaller than the graph fails the draw.
        ASSERT_EQ(SetBlendGraph(graph, 90, 200), 0);
        // Here the 12 × 8 sprite is the blend graph for the larger 16 × 10 ramp, and the draw
        // returns -1.
        EXPECT_EQ(DrawGraphCorners(10.0f, 10.0f, 40.0f, 10.0f, 40.0f, 40.0f, 10.0f, 40.0f, ramp, 1), -1);
        ASSERT_EQ(SetBlendGraph(-1, 0, 0), 0);
        ASSERT_EQ(SetBrightnessRGB(255, 255, 255), 0);
        ASSERT_EQ(SetDrawClipRect(0, 0, 640, 480), 0);
        DestroyGraph(graph);
        DestroyGraph(ramp);
    }
}

TEST_F(ScreenTest, ScreenModeChangeWalksItsFallBacks) {
    // Unchanged without force: nothing is done or logged.
    const std::string before = LogBytes();
    // With -1 in each field and no force, the call returns 0 and the log gets no new byte.
    ASSERT_EQ(ChangeScreenMode(-1, -1, -1, 0, -1), 0);
    EXPECT_EQ(LogBytes(), before);

    struct CASE {
        const char *name;
        int width, height, refusals;
        int wantWidth, wantHeight, wantEmulation;
        // refusals is the number of failed loads of d3d9.dll, one per refused start. It decides
        // how far down the fall-backs the change goes.
        int wantResult;  // -1 when a fall-back started in place of what was asked
    };
    const CASE cases[] = {
        {"accepted", 800, 600, 0, 800, 600, 0, 0},
        {"320 refused: emulated on 640", 320, 240, 1, 640, 480, 1, 0},
        {"refused: the previous mode", 1024, 768, 1, 640, 480, 0, -1},
        {"previous refused too: 640 x 480 x 16", 1024, 768, 2, 640, 480, 0, -1},
        {"320 and its emulation refused: the previous mode", 320, 240, 2, 640, 480, 0, -1},
    };
    for (const CASE &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a forced 640 × 480 × 32 with the emulation off. Whatever falls
        // back, the area's right edge equals the width that results, and the screen ends up
        // started.
        ASSERT_EQ(ChangeScreenMode(640, 480, 32, 1, 0), 0);
        g_graphics.drawState.emulation320 = 0;
        D3D9TestFailCall("LoadLibraryA:d3d9.dll", c.refusals);  // each refused start loads once
        ASSERT_EQ(ChangeScreenMode(c.width, c.height, -1, 0, -1), c.wantResult);
        D3D9TestFailCall("LoadLibraryA:d3d9.dll", 0);
        EXPECT_EQ(g_graphics.screenSetup.width, c.wantWidth);
        EXPECT_EQ(g_graphics.screenSetup.height, c.wantHeight);
        EXPECT_EQ(g_graphics.drawState.emulation320, c.wantEmulation);
        EXPECT_EQ(g_graphics.drawArea.right, c.wantWidth);
        EXPECT_EQ(g_graphics.screenSetup.initialised, 1);
    }
    g_graphics.drawState.emulation320 = 0;
    const std::string log = LogBytes();
    // The log must hold the message for the start of the change and the one for its normal end.
    EXPECT_NE(log.find("画面モード変更処理を開始します"), std::string::npos);
    EXPECT_NE(log.find("画面モード変更処理は正常に終了しました"), std::string::npos);
}

}  // namespace
