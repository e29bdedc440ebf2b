// The 3D state: projection from the target size, device projection through the viewport
// matrices, the light table and its refresh, fog settings, and the programmable path's
// constants and shader base numbers.
#include "render_fixture.h"

#include "library/graphics/device.h"

#include "library/graphics/graphics_state.h"
#include "library/graphics/state3d.h"

#include <cmath>

namespace {

// Fixture that shuts the 3D state down and resets it around each test, so lights, matrices and
// flags from one test do not leak into the next.
class State3DTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        ShutdownState3D();
        ResetState3D();
        // Cleared so a test can see whether its own calls set the flag again.
        g_graphics.drawState.lightsChanged = 0;
        // Lights are made only while the graphics run.
        g_graphics.graphBridge.started = 1;
    }
    void TearDown() override {
        // ShaderConstantTest turns programmable shaders on; resetting the flag before
        // ShutdownState3D keeps it from reaching later fixtures.
        g_graphics.deviceState.programmableShaders = 0;
        ShutdownState3D();
        g_graphics.graphBridge.started = 0;
        RenderTest::TearDown();
    }
    // Reads the matrix the device actually holds, to compare with the library's own copy.
    MAT44 DeviceTransform(D3DTRANSFORMSTATETYPE type) {
        MAT44 m;
        dev->GetTransform(type, reinterpret_cast<D3DMATRIX *>(&m));
        return m;
    }
    // A tolerance of 0 demands exact equality, used where a matrix must be stored as given rather
    // than recomputed.
    static void ExpectMatrixNear(const MAT44 &a, const MAT44 &b, float tolerance = 1e-5f) {
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
    }
};

TEST_F(State3DTest, PerspectiveOnA640By480TargetHasAspectThreeQuartersAndReachesTheDevice) {
    SetProjectionTarget(640, 480);
    // 1.0471976 radians is 60 degrees, so cot(30 degrees) is about 1.7321 in m[5], and m[0] is
    // that times 480 / 640 = 0.75, about 1.2990. With near 10 and far 10000, m[10] = far / (far -
    // near).
    ASSERT_EQ(SetPerspectiveFov(1.0471976f), 0);
    const float cot = 1.0f / std::tan(1.0471976f / 2);
    EXPECT_NEAR(g_graphics.state3D.projection.m[5], cot, 1e-5f);
    EXPECT_NEAR(g_graphics.state3D.projection.m[0], cot * 0.75f, 1e-5f);
    // Default range 10 .. 10000.
    EXPECT_NEAR(g_graphics.state3D.projection.m[10], 10000.0f / 9990.0f, 1e-5f);
    ExpectMatrixNear(DeviceTransform(D3DTS_PROJECTION), g_graphics.state3D.projection);

    // With near 1 and far 2 the perspective is rebuilt: m[10] = 2 / (2 - 1) = 2 and m[14] = -near
    // x far / (far - near) = -2.
    ASSERT_EQ(SetProjectionRange(1.0f, 2.0f), 0);
    EXPECT_NEAR(g_graphics.state3D.projection.m[10], 2.0f, 1e-5f);
    EXPECT_NEAR(g_graphics.state3D.projection.m[14], -2.0f, 1e-5f);
}

TEST_F(State3DTest, AFieldOfViewOfZeroKeepsTheProjectionLoadedBefore) {
    SetProjectionTarget(640, 480);
    ASSERT_EQ(SetPerspectiveFov(1.0471976f), 0);
    const MAT44 before = g_graphics.state3D.projection;
    Record();
    // A zero field of view is refused with -1, and neither the stored matrix nor the device
    // projection (transform state 3) changes.
    EXPECT_EQ(SetPerspectiveFov(0.0f), -1);
    EXPECT_EQ(CountOf(Calls(), "SetTransform(3)"), 0);
    ExpectMatrixNear(g_graphics.state3D.projection, before, 0.0f);
    ExpectMatrixNear(DeviceTransform(D3DTS_PROJECTION), before, 0.0f);
}

TEST_F(State3DTest, ExplicitProjectionIsKeptAsGiven) {
    SetProjectionTarget(640, 480);
    MAT44 m = MakeMatrixFromRows(2, 0, 0, 0, 3, 0, 0, 0, 4, 5, 6, 7);
    ASSERT_EQ(SetProjectionMatrixExplicit(&m), 0);
    ExpectMatrixNear(g_graphics.state3D.projection, m, 0.0f);
    // SetProjectionRange still returns 0 after an explicit matrix but leaves that matrix as given.
    ASSERT_EQ(SetProjectionRange(1.0f, 50.0f), 0);  // no recomputation for an explicit matrix
    ExpectMatrixNear(g_graphics.state3D.projection, m, 0.0f);
}

// A point keeps its pixel on the target when the draw area narrows the device viewport.
TEST_F(State3DTest, DeviceProjectionKeepsThePictureInPlaceWithinTheDrawArea) {
    SetProjectionTarget(640, 480);
    SetPerspectiveFov(1.0471976f);
    MAT44 screen, area;
    MakeViewportMatrix(&screen, 320, 240, 640, 480);
    // The area arguments are built as half of 100 and 200 plus offsets of 40 and 30, next to the
    // screen's 320, 240 for the full 640 by 480 target.
    MakeViewportMatrix(&area, 100 * 0.5f + 40, 200 * 0.5f + 30, 100, 200);
    SetScreenViewportMatrix(&screen);
    ASSERT_EQ(SetDrawAreaViewportMatrix(&area), 0);

    const float p[4] = {30.0f, -20.0f, 200.0f, 1.0f};
    auto apply = [](const float in[4], const MAT44 &m, float out[4]) {
        for (int c = 0; c < 4; ++c)
            out[c] = in[0] * m.m[c] + in[1] * m.m[4 + c] + in[2] * m.m[8 + c] + in[3] * m.m[12 + c];
    };
    float clip[4], ndc[4], pixel[4];
    // Expected pixel: the point through the library projection, divided by w, then through the
    // full-target viewport matrix.
    apply(p, g_graphics.state3D.projection, clip);
    for (float &v : clip) v /= clip[3];
    apply(clip, screen, pixel);

    // Actual pixel: the point through the projection the device holds, divided by w, then through
    // the draw area's viewport matrix; x and y must agree to within 1e-3.
    const MAT44 device = DeviceTransform(D3DTS_PROJECTION);
    float dclip[4], dpixel[4];
    apply(p, device, dclip);
    for (int i = 0; i < 4; ++i) ndc[i] = dclip[i] / dclip[3];
    apply(ndc, area, dpixel);
    EXPECT_NEAR(dpixel[0], pixel[0], 1e-3f);
    EXPECT_NEAR(dpixel[1], pixel[1], 1e-3f);
}

TEST_F(State3DTest, CombinedMatricesAndBillboardRows) {
    MAT44 view, proj, world, screen;
    MakeRotYMatrix(&view, 0.5f);
    view.m[12] = 3;
    view.m[13] = 4;
    MakeTranslateMatrix(&world, 1, 2, 3);
    MakeScaleMatrix(&proj, 2, 2, 2);
    MakeViewportMatrix(&screen, 10, 20, 40, 60);
    SetWorldMatrix(&world);
    SetViewMatrix(&view);
    SetProjectionMatrix(&proj);
    SetScreenViewportMatrix(&screen);
    EXPECT_EQ(g_graphics.state3D.combinedValid, 0);
    // The setters leave combinedValid at 0; UpdateCombinedMatrices builds the products and sets it
    // to 1.
    UpdateCombinedMatrices();
    EXPECT_EQ(g_graphics.state3D.combinedValid, 1);
    MAT44 vp, all;
    MakeProductMatrix(&vp, &view, &proj);
    MakeProductMatrix(&all, &world, &vp);
    // The expected full product is world, then view, then projection, then screen viewport, in
    // row-vector order.
    MakeProductMatrix(&all, &all, &screen);
    ExpectMatrixNear(g_graphics.state3D.viewProjection, vp);
    ExpectMatrixNear(g_graphics.state3D.worldViewProjectionViewport, all);
    // The billboard's 3 x 3 part is the transpose of the view's, and its translation row is zero.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(g_graphics.state3D.billboard.m[r * 4 + c], view.m[c * 4 + r]);
    EXPECT_FLOAT_EQ(g_graphics.state3D.billboard.m[12], 0.0f);
    EXPECT_FLOAT_EQ(g_graphics.state3D.billboard.m[13], 0.0f);
    EXPECT_EQ(g_graphics.drawState.worldMatrixLoaded, 1);
    EXPECT_EQ(g_graphics.drawState.viewMatrixLoaded, 1);
    // Transform state 256 is the world matrix.
    ExpectMatrixNear(DeviceTransform(D3DTS_WORLD), world, 0.0f);
    ExpectMatrixNear(DeviceTransform(D3DTS_VIEW), view, 0.0f);
    // The model code's own world matrix clears both flags.
    LoadWorldMatrix(reinterpret_cast<const D3DMATRIX *>(&view));
    EXPECT_EQ(g_graphics.drawState.worldMatrixLoaded, 0);
    EXPECT_EQ(g_graphics.drawState.viewMatrixLoaded, 0);
}

TEST_F(State3DTest, MatrixSettersFlushTheBatchFirst) {
    // Queues a rectangle in the batch without drawing it yet.
    ASSERT_EQ(FillRectBatched(0, 0, 4, 4, 0xFFFFFF, 1), 0);
    Record();
    MAT44 world;
    MakeTranslateMatrix(&world, 1, 0, 0);
    SetWorldMatrix(&world);
    std::vector<std::string> calls = Calls();
    // DrawPrimitiveUP must come before SetTransform(256), so geometry queued before the change is
    // drawn with the old world matrix.
    int draw = IndexOf(calls, "DrawPrimitiveUP"), transform = IndexOf(calls, "SetTransform(256)");
    ASSERT_GE(draw, 0);
    EXPECT_LT(draw, transform);
}

TEST_F(State3DTest, DirectionalLightDirectionIsNormalisedAndDefaultsFilled) {
    VEC3 d{0, 2, 0};
    int h = CreateDirectionalLight(&d);
    ASSERT_GE(h, 0);
    // Bits 27 to 30 of a handle hold its type.
    EXPECT_EQ((h >> 27) & 0xF, HTYPE_LIGHT);
    LIGHTREC *l = GetLightRec(h);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->light.Type, D3DLIGHT_DIRECTIONAL);
    // The given (0, 2, 0) is stored normalised as (0, 1, 0).
    EXPECT_FLOAT_EQ(l->light.Direction.x, 0.0f);
    EXPECT_FLOAT_EQ(l->light.Direction.y, 1.0f);
    EXPECT_FLOAT_EQ(l->light.Direction.z, 0.0f);
    EXPECT_FLOAT_EQ(l->light.Diffuse.r, 1.0f);
    EXPECT_FLOAT_EQ(l->light.Ambient.g, 0.33f);
    EXPECT_FLOAT_EQ(l->light.Attenuation0, 0.1f);
    EXPECT_FLOAT_EQ(l->light.Falloff, 1.0f);
    // The device index stays -1 until a refresh places the light on the device.
    EXPECT_EQ(l->deviceIndex, -1);
    EXPECT_EQ(l->enabled, 1);
    EXPECT_EQ(g_graphics.drawState.lightsChanged, 1);
    // A plain new light is directional too (the device refuses type 0).
    EXPECT_EQ(GetLightRec(CreateLight())->light.Type, D3DLIGHT_DIRECTIONAL);
}

TEST_F(State3DTest, StaleAndForeignHandlesAreRefused) {
    // A handle keeps the slot in its low 16 bits, a check id from bit 16 and the type from bit 27;
    // a deleted handle, an old check id on a reused slot, a changed type and -1 are all refused.
    int h = CreateLight();
    EXPECT_EQ(DeleteLight(h), 0);
    EXPECT_EQ(DeleteLight(h), -1);
    EXPECT_EQ(GetLightRec(h), nullptr);
    int live = CreateLight();
    // Same slot, other check id.
    EXPECT_EQ(live & 0xFFFF, h & 0xFFFF);
    EXPECT_NE(live, h);
    EXPECT_EQ(DeleteLight(h), -1);
    // Swaps the type field for 1 while keeping the slot and check id of a live light.
    EXPECT_EQ(DeleteLight((live & ~(0xF << 27)) | (1 << 27)), -1);  // a graph handle's type
    EXPECT_EQ(DeleteLight(-1), -1);
    // Only the live light remains after all the refused deletes.
    EXPECT_EQ(g_graphics.state3D.lightCount, 1);
}

TEST_F(State3DTest, AFullTableReusesTheFirstFreeSlotAndCheckIdsWrap) {
    std::vector<int> handles;
    for (int i = 0; i < LIGHT_SLOTS; ++i) handles.push_back(CreateLight());
    EXPECT_EQ(g_graphics.state3D.lightUsedEnd, LIGHT_SLOTS);
    // Check ids count 0..2047 and wrap.
    const int first = (handles[0] >> 16) & 0x7FF;
    // Each creation takes the next check id modulo LIGHT_CHECK_IDS, so with 2048 ids handle 2048
    // gets the same id as handle 0.
    for (int i : {1, 2047, 2048, 4095}) EXPECT_EQ((handles[i] >> 16) & 0x7FF, (first + i) % LIGHT_CHECK_IDS) << i;
    // With every slot taken, creation returns -1.
    EXPECT_EQ(CreateLight(), -1);
    DeleteLight(handles[9]);
    DeleteLight(handles[5]);
    // With slots 9 and 5 freed, the next creation takes slot 5, the lowest free one, and the one
    // after takes slot 9.
    int reused = CreateLight();
    EXPECT_EQ(reused & 0xFFFF, 5);
    EXPECT_EQ((CreateLight() & 0xFFFF), 9);
    EXPECT_EQ(g_graphics.state3D.lightCount, LIGHT_SLOTS);
}

TEST_F(State3DTest, DeletingTheHighestLightShrinksTheUsedEndPastEmptySlots) {
    int a = CreateLight(), b = CreateLight(), c = CreateLight(), d = CreateLight();
    (void)a;
    // Deleting b and c leaves slot 3 in use, so lightUsedEnd stays 4; deleting d then drops it
    // past the empty slots 2 and 1 down to 1.
    DeleteLight(b);
    DeleteLight(c);
    EXPECT_EQ(g_graphics.state3D.lightUsedEnd, 4);
    DeleteLight(d);
    EXPECT_EQ(g_graphics.state3D.lightUsedEnd, 1);
    DeleteLight(a);
    EXPECT_EQ(g_graphics.state3D.lightUsedEnd, 0);
    EXPECT_EQ(g_graphics.state3D.lightCount, 0);
}

TEST_F(State3DTest, DeleteAllLightsKeepsTheDefaultLight) {
    int def = CreateDefaultLight();
    CreateLight();
    CreateLight();
    // A second call returns the same handle instead of making another light.
    EXPECT_EQ(CreateDefaultLight(), def);  // made once
    DeleteAllLights();
    EXPECT_EQ(g_graphics.state3D.lightCount, 1);
    LIGHTREC *l = GetLightRec(def);
    ASSERT_NE(l, nullptr);
    // The default direction is (1, -1, 1) normalised, each component 1 / sqrt(3), about 0.5774.
    const float n = 1.0f / std::sqrt(3.0f);
    EXPECT_NEAR(l->light.Direction.x, n, 1e-6f);
    EXPECT_NEAR(l->light.Direction.y, -n, 1e-6f);
    EXPECT_NEAR(l->light.Direction.z, n, 1e-6f);
}

TEST_F(State3DTest, RefreshCompactsDeviceIndicesAndDisablesTheTail) {
    int h[4];
    for (int &x : h) x = CreateLight();
    for (int i = 0; i < 4; ++i) GetLightRec(h[i])->light.Range = (float)(i + 1);
    // The first refresh sends all four lights to device indices 0 to 3 in slot order, enables them
    // and clears lightsChanged.
    RefreshLights();
    BOOL on = FALSE;
    D3DLIGHT9 got{};
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(dev->GetLightEnable(i, &on), D3D_OK);
        EXPECT_TRUE(on);
        EXPECT_EQ(GetLightRec(h[i])->deviceIndex, i);
    }
    EXPECT_EQ(g_graphics.drawState.lightsChanged, 0);

    // Nothing changed: nothing sent.
    Record();
    RefreshLights();
    EXPECT_EQ(CountOf(Calls(), "SetLight"), 0);

    DeleteLight(h[1]);
    Record();
    // Only lights whose device index moves are sent again, and the index left over at the end is
    // switched off.
    RefreshLights();
    std::vector<std::string> calls = Calls();
    // Lights 2 and 3 move down to indices 1 and 2; light 0 keeps its index and is not sent.
    EXPECT_EQ(CountOf(calls, "SetLight("), 2);
    EXPECT_EQ(CountOf(calls, "LightEnable(3, 0)"), 1);
    EXPECT_EQ(GetLightRec(h[2])->deviceIndex, 1);
    EXPECT_EQ(GetLightRec(h[3])->deviceIndex, 2);
    ASSERT_EQ(dev->GetLight(1, &got), D3D_OK);
    EXPECT_FLOAT_EQ(got.Range, 3.0f);
    ASSERT_EQ(dev->GetLight(2, &got), D3D_OK);
    EXPECT_FLOAT_EQ(got.Range, 4.0f);
    ASSERT_EQ(dev->GetLightEnable(3, &on), D3D_OK);
    EXPECT_FALSE(on);

    // Marking every light changed sends them all again.
    MarkLightsChanged();
    Record();
    RefreshLights();
    EXPECT_EQ(CountOf(Calls(), "SetLight("), 3);
}

TEST_F(State3DTest, LitDrawsRefreshChangedLights) {
    CreateLight();
    ASSERT_EQ(g_graphics.drawState.lightsChanged, 1);
    // A draw with DRAWFLAG_LIGHTING refreshes pending light changes first, so light 0 is enabled
    // on the device afterwards.
    SetDrawStateForDraw(nullptr, ALPHAKIND_NONE, DRAWFLAG_LIGHTING);
    EXPECT_EQ(g_graphics.drawState.lightsChanged, 0);
    BOOL on = FALSE;
    ASSERT_EQ(dev->GetLightEnable(0, &on), D3D_OK);
    EXPECT_TRUE(on);
}

TEST_F(State3DTest, EnableLightingActsOnlyOnAChange) {
    Record();
    // Render state 137 is D3DRS_LIGHTING; nothing is sent when the value already matches.
    EXPECT_EQ(EnableLighting(1), 0);  // already on
    EXPECT_EQ(CountOf(Calls(), "SetRenderState(137"), 0);
    // Forced on so that turning lighting off is a real change and is sent.
    g_graphics.renderState.lighting = TRUE;
    EXPECT_EQ(EnableLighting(0), 0);
    EXPECT_EQ(g_graphics.drawState.lightingOff, 1);
    EXPECT_EQ(CountOf(Calls(), "SetRenderState(137, 0)"), 1);
    // Lit draws stay unlit while the library lighting is off.
    SetDrawStateForDraw(nullptr, ALPHAKIND_NONE, DRAWFLAG_LIGHTING);
    DWORD lighting = 1;
    dev->GetRenderState(D3DRS_LIGHTING, &lighting);
    EXPECT_EQ(lighting, 0u);
}

TEST_F(State3DTest, FogSettingsAreStoredAndSent) {
    // Red 1, green 2 and blue 3 are packed as 0xFF010203 with full alpha.
    EXPECT_EQ(SetFogColour(1, 2, 3), 0);
    EXPECT_EQ(g_graphics.drawState.fogColour, 0xFF010203u);
    EXPECT_EQ(SetFogMode2D(1), 0);
    EXPECT_EQ(g_graphics.drawState.fogMode, 1);
    EXPECT_EQ(SetFogRangeSetting(5.0f, 50.0f), 0);
    DWORD v = 0;
    dev->GetRenderState(D3DRS_FOGCOLOR, &v);
    EXPECT_EQ(v, 0xFF010203u);
    dev->GetRenderState(D3DRS_FOGVERTEXMODE, &v);
    EXPECT_EQ(v, 1u);
    dev->GetRenderState(D3DRS_FOGEND, &v);
    float end;
    // The device keeps float render states as their bit pattern, so the DWORD is copied into a
    // float to read FOGEND back.
    std::memcpy(&end, &v, 4);
    EXPECT_FLOAT_EQ(end, 50.0f);

    g_graphics.drawState.fogEnable = 1;
    Record();
    // FOGENABLE is render state 28; the second call sends nothing because the value did not
    // change.
    SyncFogEnable();
    SyncFogEnable();
    EXPECT_EQ(CountOf(Calls(), "SetRenderState(28, 1)"), 1);
}

TEST_F(State3DTest, RestoreAllDrawStatesSendsTheMatricesAgain) {
    MAT44 world, view;
    MakeTranslateMatrix(&world, 1, 2, 3);
    MakeTranslateMatrix(&view, 4, 5, 6);
    SetWorldMatrix(&world);
    SetViewMatrix(&view);
    SetProjectionTarget(640, 480);
    SetPerspectiveFov(1.0f);
    Record();
    // Transform states 256, 2 and 3 are world, view and projection, each sent again exactly once.
    ASSERT_EQ(RestoreAllDrawStates(), 0);
    std::vector<std::string> calls = Calls();
    EXPECT_EQ(CountOf(calls, "SetTransform(256)"), 1);
    EXPECT_EQ(CountOf(calls, "SetTransform(2)"), 1);
    EXPECT_EQ(CountOf(calls, "SetTransform(3)"), 1);
}

TEST_F(State3DTest, ResetDrawSettingsKeepsTheDefaultLightAndResetsTheProjection) {
    // The first call creates the default light. The second must keep that handle without adding a
    // light, while field of view, near and far, and fog go back to their defaults.
    ResetDrawSettings();
    int def = g_graphics.state3D.defaultLight;
    ASSERT_NE(GetLightRec(def), nullptr);
    g_graphics.state3D.fieldOfView = 2.0f;
    ResetDrawSettings();
    EXPECT_EQ(g_graphics.state3D.defaultLight, def);
    EXPECT_EQ(g_graphics.state3D.lightCount, 1);
    EXPECT_FLOAT_EQ(g_graphics.state3D.fieldOfView, 1.0471976f);
    EXPECT_FLOAT_EQ(g_graphics.state3D.nearZ, 10.0f);
    EXPECT_FLOAT_EQ(g_graphics.state3D.farZ, 10000.0f);
    EXPECT_EQ(g_graphics.drawState.fogColour, 0xFFFFFFFFu);
    EXPECT_EQ(g_graphics.drawState.fogMode, 3);
    EXPECT_FLOAT_EQ(g_graphics.drawState.fogEnd, 1500.0f);
}

// ---- programmable path ----------------------------------------------------------

class ShaderConstantTest : public State3DTest {
protected:
    void SetUp() override {
        State3DTest::SetUp();
        // With programmable shaders on, the setters also upload shader constants, which the tests
        // read back.
        g_graphics.deviceState.programmableShaders = 1;
    }
    // Reads float constant registers back from the device, four floats per register.
    std::vector<float> VertexF(UINT start, UINT count) { return D3D9TestShaderConstantsF(dev, false, start, count); }
    std::vector<float> PixelF(UINT start, UINT count) { return D3D9TestShaderConstantsF(dev, true, start, count); }
};

TEST_F(ShaderConstantTest, ViewAndProjectionLoadTransposedConstants) {
    MAT44 view = MakeMatrixFromRows(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
    SetViewMatrix(&view);
    // The view lands transposed in vertex registers 6 to 9: element (r, col) equals view element
    // (col, r).
    std::vector<float> c = VertexF(6, 4);
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col) EXPECT_FLOAT_EQ(c[r * 4 + col], view.m[col * 4 + r]);
    MAT44 proj = MakeMatrixFromRows(2, 0, 0, 0, 3, 0, 0, 0, 4, 1, 1, 1);
    SetProjectionMatrix(&proj);
    // The projection lands transposed in vertex registers 2 to 5.
    c = VertexF(2, 4);
    EXPECT_FLOAT_EQ(c[0 * 4 + 3], 1.0f);  // row 0 of the transpose = column 0: (2, 0, 0, 1)
    EXPECT_FLOAT_EQ(c[0], 2.0f);
}

TEST_F(ShaderConstantTest, LightConstantsFollowTheView) {
    MAT44 view;
    MakeTranslateMatrix(&view, 10, 0, 0);
    SetViewMatrix(&view);
    D3DLIGHT9 l{};
    l.Type = D3DLIGHT_SPOT;
    l.Position = D3DVECTOR{1, 2, 3};
    l.Direction = D3DVECTOR{0, 0, 1};
    l.Diffuse = D3DCOLORVALUE{0.5f, 0.25f, 1, 1};
    l.Range = 3;
    l.Theta = 1.0f;
    l.Phi = 2.0f;
    ASSERT_EQ(SetLightState(1, &l), 0);
    // Light 1's vertex registers start at 14 + 7 x 1 = 21, seven per light.
    std::vector<float> c = VertexF(14 + 7, 7);
    EXPECT_FLOAT_EQ(c[0], 11.0f);  // position through the view
    EXPECT_FLOAT_EQ(c[1], 2.0f);
    EXPECT_FLOAT_EQ(c[3], 1.0f);
    EXPECT_FLOAT_EQ(c[4 + 2], 1.0f);  // direction: no translation
    EXPECT_FLOAT_EQ(c[4 + 3], 0.0f);
    EXPECT_FLOAT_EQ(c[8], 0.5f);   // diffuse
    // Range 3 is stored squared, 9, in the first component of the light's sixth register.
    EXPECT_FLOAT_EQ(c[20], 9.0f);  // range squared
    // Spot factor 1 / (cos(Theta / 2) - cos(Phi / 2)) with Theta 1 and Phi 2, in the w of the
    // light's seventh register.
    EXPECT_NEAR(c[27], 1.0f / (std::cos(0.5f) - std::cos(1.0f)), 1e-4f);
    // Light 1's pixel registers start at 9 + 3; their second component carries diffuse green 0.25.
    EXPECT_FLOAT_EQ(PixelF(9 + 3, 1)[1], 0.25f);
    // Both boolean registers read from 5 + 3 are set for this light.
    std::vector<BOOL> b = D3D9TestShaderConstantsB(dev, false, 5 + 3, 2);
    EXPECT_TRUE(b[0]);
    EXPECT_TRUE(b[1]);

    // A new view moves the position constant.
    MakeTranslateMatrix(&view, 0, 100, 0);
    SetViewMatrix(&view);
    // A view translated by 100 in y moves the position constant from 2 to 102.
    EXPECT_FLOAT_EQ(VertexF(14 + 7, 1)[1], 102.0f);
}

TEST_F(ShaderConstantTest, AmbientConstantsMultiplyTheMaterial) {
    D3DLIGHT9 l{};
    l.Type = D3DLIGHT_DIRECTIONAL;
    l.Direction = D3DVECTOR{0, 0, 1};
    l.Ambient = D3DCOLORVALUE{0.5f, 0.5f, 0.5f, 1};
    SetLightState(0, &l);
    EnableLightState(0, 1);
    D3DMATERIAL9 m{};
    m.Ambient = D3DCOLORVALUE{0.5f, 1, 0, 1};
    m.Emissive = D3DCOLORVALUE{0.125f, 0, 0, 0};
    ApplyMaterial(&m);
    SetAmbientColour(0xFF808080u);
    UploadLightShaderConstants();
    // Register 18, inside light 0's block from 14, holds light ambient times material ambient: 0.5
    // x 0.5 = 0.25 and 0.5 x 1 = 0.5.
    std::vector<float> light = VertexF(18, 1);
    EXPECT_FLOAT_EQ(light[0], 0.25f);
    EXPECT_FLOAT_EQ(light[1], 0.5f);
    EXPECT_FLOAT_EQ(PixelF(11, 1)[0], 0.25f);
    std::vector<float> global = VertexF(1, 1);
    // The global ambient 128 / 255 is scaled by material ambient red 0.5, plus emissive red 0.125;
    // blue is 0 because material ambient blue is 0.
    EXPECT_NEAR(global[0], 128.0f / 255 * 0.5f + 0.125f, 1e-6f);
    EXPECT_FLOAT_EQ(global[2], 0.0f);
    // Pixel register 1 holds the unscaled ambient, 128 / 255.
    EXPECT_NEAR(PixelF(1, 1)[1], 128.0f / 255, 1e-6f);
}

// One set of inputs for shader selection and the base numbers it must produce.
struct SelectionCase {
    int lightingOff;
    DWORD types[3];  // 0 = not enabled
    int fogMode;     // with fog on; 0 = fog off
    int vertexBase, pixelBase;
};

class ShaderSelectionTest : public ShaderConstantTest, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(ShaderSelectionTest, BaseNumbersFromLightsLightingAndFog) {
    const SelectionCase &c = GetParam();
    g_graphics.drawState.lightingOff = c.lightingOff;
    for (int i = 0; i < 3; ++i) {
        if (!c.types[i]) continue;
        D3DLIGHT9 l{};
        l.Type = c.types[i];
        l.Direction = D3DVECTOR{0, 0, 1};
        SetLightState(i, &l);
        EnableLightState(i, 1);
    }
    // Fog enable is set first because SetFogMode is the call that recomputes the base numbers.
    SetFogEnableState(c.fogMode != 0);
    SetFogMode(c.fogMode);  // recomputes the selection
    // With a directional light in slot 0, a point light in slot 1, a spot light in slot 2 and fog
    // mode 3, the vertex base is 2 x 8 + 3 x 128 + 0x6000 + 4096 + 1 x 32 + 3 x 512. The pixel
    // base is 1728 + 432 + 2 x 72 + 1 x 24 + 1 x 8.
    EXPECT_EQ(g_graphics.state3D.vertexShaderBase, c.vertexBase);
    EXPECT_EQ(g_graphics.state3D.pixelShaderBase, c.pixelBase);
}

// Vertex: t2 x 8 + t0 x 128 + L x 0x6000 + A x 4096 + t1 x 32 + F x 512.
// Pixel: L x 1728 + A x 432 + k(t0) x 72 + k(t1) x 24 + k(t2) x 8, k = 2 directional, 1 other.
INSTANTIATE_TEST_SUITE_P(
    LightSets, ShaderSelectionTest,
    ::testing::Values(SelectionCase{1, {0, 0, 0}, 0, 0, 0}, SelectionCase{0, {0, 0, 0}, 0, 0x6000, 1728},
                      SelectionCase{0, {D3DLIGHT_DIRECTIONAL, 0, 0}, 0, 0x6000 + 4096 + 384, 1728 + 432 + 144},
                      SelectionCase{0,
                                    {D3DLIGHT_DIRECTIONAL, D3DLIGHT_POINT, D3DLIGHT_SPOT},
                                    3,
                                    16 + 384 + 0x6000 + 4096 + 32 + 1536,
                                    1728 + 432 + 144 + 24 + 8},
                      SelectionCase{1, {0, D3DLIGHT_SPOT, 0}, 1, 4096 + 64 + 512, 432 + 24}));

}  // namespace
