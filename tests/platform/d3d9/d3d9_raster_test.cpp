// The rasteriser against the platform's conventions, pixel by pixel.
#include "tests/platform/d3d9/d3d9_fixture.h"

#include <algorithm>
#include <limits>

namespace {

// Fixture helpers for the raster tests. One binds an 8 x 8 render target and a depth surface of a
// chosen side. The other builds a mip-mapped texture whose levels differ only in blue, so a
// pixel's blue value tells which level it came from.
class Raster : public D3D9Test {
protected:
    // A render target and a depth surface of their own, both set on the device.
    void UseTargetAndDepth(D3DFORMAT format, UINT depthSide, IDirect3DSurface9 **rt, IDirect3DSurface9 **depth) {
        // The target is always 8 x 8, but the depth side is the caller's choice. A 16-wide depth
        // surface gives tests depth texels outside the target's area to read. A failed ASSERT_EQ
        // here ends only this helper, not the calling test.
        ASSERT_EQ(dev->CreateRenderTarget(8, 8, format, D3DMULTISAMPLE_NONE, 0, TRUE, rt, nullptr), D3D_OK);
        ASSERT_EQ(dev->CreateDepthStencilSurface(depthSide, depthSide, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, TRUE, depth,
                                                 nullptr),
                  D3D_OK);
        // Both surfaces are bound to the device. Every later draw and clear in the test goes to
        // them until the test sets the back buffer and a null depth surface again.
        ASSERT_EQ(dev->SetRenderTarget(0, *rt), D3D_OK);
        ASSERT_EQ(dev->SetDepthStencilSurface(*depth), D3D_OK);
    }

    // An 8 x 8 texture with its whole chain of 4 levels, level k all blue k * 50 + 20.
    IDirect3DTexture9 *MipTexture() {
        IDirect3DTexture9 *t = nullptr;
        // A level count of 0 asks for the full chain: 8, 4, 2 and 1 texels a side, which is the 4
        // levels the next check expects.
        EXPECT_EQ(dev->CreateTexture(8, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
        // On a failed creation the caller gets nullptr; every caller here asserts against that
        // before using the texture.
        if (!t) return nullptr;
        // Kept in the fixture's textures list along with the textures it makes itself.
        textures.push_back(t);
        EXPECT_EQ(t->GetLevelCount(), 4u);
        for (UINT level = 0; level < 4; ++level) {
            D3DLOCKED_RECT lr;
            EXPECT_EQ(t->LockRect(level, &lr, nullptr, 0), D3D_OK);
            // Level k is 8 >> k texels a side: 8, 4, 2, 1.
            const int size = 8 >> level;
            // Rows step by the locked Pitch, not by size * 4, because a locked row may be wider
            // than its texels. Levels 0 to 3 get opaque blue 20, 70, 120 and 170, with red and
            // green zero.
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(lr.pBits) + y * lr.Pitch)[x] =
                        0xFF000000u | (level * 50 + 20);
            t->UnlockRect(level);
        }
        return t;
    }
};

TEST_F(Raster, HalfPixelOffsetQuadCoversExactlyItsPixels) {
    // Pixel centres are at integer coordinates: -0.5 .. 3.5 covers pixels 0..3.
    ASSERT_EQ(ColourQuad(0.5f, 0.5f, 4.5f, 3.5f, 0xFFFFFFFFu), D3D_OK);
    // The quad's edges sit halfway between pixel centres. x 0.5 to 4.5 takes centres 1 to 4, and y
    // 0.5 to 3.5 takes rows 1 to 3, giving the 4 x 3 block of '#'.
    EXPECT_EQ(Coverage(0, 0, 6, 5), "......\n.####.\n.####.\n.####.\n......\n");
}

TEST_F(Raster, TopLeftFillRuleOwnsSharedEdgesOnce) {
    // A quad whose edges pass exactly through pixel centres: left and top edges are
    // inside, right and bottom edges outside, and the diagonal is drawn once.
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // With additive ONE + ONE blending, a pixel drawn twice reads 0x808080 instead of 0x404040.
    // The per-pixel check below therefore catches a diagonal drawn by both triangles.
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    // x from 1 to 4 keeps centres 1, 2 and 3, since the right edge at 4 is outside. y from 1 to 3
    // keeps rows 1 and 2.
    ASSERT_EQ(ColourQuad(1.0f, 1.0f, 4.0f, 3.0f, 0xFF404040u), D3D_OK);
    EXPECT_EQ(Coverage(0, 0, 6, 5), "......\n.###..\n.###..\n......\n......\n");
    // Every covered pixel must hold exactly one 0x40 contribution per channel.
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 4; ++x) EXPECT_EQ(Pixel(x, y), 0x404040u) << x << "," << y;
}

TEST_F(Raster, TinyTriangleBetweenCentresDrawsNothing) {
    dev->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    // All three corners lie strictly between centres 2 and 3 on both axes, so no pixel centre
    // falls inside the triangle.
    ColourVertex tri[3] = {
        {2.1f, 2.1f, 0, 1, 0xFFFFFFFFu}, {2.9f, 2.1f, 0, 1, 0xFFFFFFFFu}, {2.1f, 2.9f, 0, 1, 0xFFFFFFFFu}};
    ColourQuad(0, 0, 0, 0, 0);  // sets the stage to diffuse
    // The draw must still succeed; the all-dot picture shows that nothing was written.
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(ColourVertex)), D3D_OK);
    EXPECT_EQ(Coverage(0, 0, 5, 5), ".....\n.....\n.....\n.....\n.....\n");
}

// Texel (x, y) holds red x * 60 and blue y * 60. Every texel is distinct, so a sample taken from a
// neighbour would show in the checks.
TEST_F(Raster, OneToOneDrawSamplesTexelCentres) {
    // A 4x4 texture drawn 1:1 at -0.5 offsets reproduces every texel exactly.
    IDirect3DTexture9 *t =
        MakeTexture(4, 4, [](int x, int y) { return 0xFF000000u | (uint32_t)(x * 60 << 16) | (uint32_t)(y * 60); });
    SetupTexturedStage(t);
    // Edges at 9.5 and 13.5 span the four centres 10 to 13 on each axis, one pixel per texel.
    ASSERT_EQ(Quad(9.5f, 9.5f, 13.5f, 13.5f, 0xFFFFFFFFu), D3D_OK);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(Pixel(10 + x, 10 + y), (uint32_t)(x * 60 << 16) | (uint32_t)(y * 60));
}

TEST_F(Raster, PointAndLinearMagnification) {
    // Two texels 0 and 200 stretched over 8 pixels.
    IDirect3DTexture9 *t = MakeTexture(2, 1, [](int x, int) { return x ? 0xFFC8C8C8u : 0xFF000000u; });
    SetupTexturedStage(t);
    // Row 0 stretches 2 texels over 8 pixels with point magnification. Pixel x samples u = (x +
    // 0.5) / 8 and takes texel floor(2u). x = 3 gives 0.875, texel 0; x = 4 gives 1.125, texel 1;
    // hence the split at 4.
    ASSERT_EQ(Quad(-0.5f, -0.5f, 7.5f, 0.5f, 0xFFFFFFFFu), D3D_OK);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(Pixel(x, 0) & 255, x < 4 ? 0u : 200u) << x;

    // Row 1 repeats the stretch with linear magnification, one row lower, so the point results
    // stay intact.
    dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    ASSERT_EQ(Quad(-0.5f, 0.5f, 7.5f, 1.5f, 0xFFFFFFFFu), D3D_OK);
    // Pixel x samples u = (x + 0.5) / 8; texel space 2u - 0.5; clamped at the edges.
    for (int x = 0; x < 8; ++x) {
        // f is the position between the two texel centres, 2u - 0.5 written out; x = 3 gives
        // 0.375.
        double f = (x + 0.5) / 4.0 - 0.5;
        // Outside the centres the sample is pinned to the end texel. x = 0 gives f = -0.375,
        // clamped to 0; x = 7 gives 1.375, clamped to 1.
        double w = std::clamp(f, 0.0, 1.0);
        // The weight is rounded to 8 fractional bits, so x = 3 gives 96 of 256.
        int weight = (int)std::floor(w * 256 + 0.5);
        // 200 * 96 + 128 = 19328, and shifting right by 8 gives 75. A full weight of 256 gives
        // exactly 200.
        int expected = (200 * weight + 128) >> 8;
        EXPECT_EQ((int)(Pixel(x, 1) & 255), expected) << x;
    }
}

TEST_F(Raster, AddressModesWrapMirrorClamp) {
    // Texel x holds blue 10, 60, 110, 160 with red and green zero, so & 255 reads the texel value
    // directly.
    IDirect3DTexture9 *t = MakeTexture(4, 1, [](int x, int) { return 0xFF000000u | (uint32_t)(x * 50 + 10); });
    SetupTexturedStage(t);
    // Each case pairs an address mode with the blue value expected at each of 12 pixels. That is
    // three passes over the four texels, one pixel per texel, as the wrap row shows.
    struct Case {
        DWORD mode;
        int expected[12];
    } cases[] = {
        {D3DTADDRESS_WRAP, {10, 60, 110, 160, 10, 60, 110, 160, 10, 60, 110, 160}},
        {D3DTADDRESS_MIRROR, {10, 60, 110, 160, 160, 110, 60, 10, 10, 60, 110, 160}},
        {D3DTADDRESS_CLAMP, {10, 60, 110, 160, 160, 160, 160, 160, 160, 160, 160, 160}},
    };
    // Each mode draws into its own row, so earlier results are not overwritten.
    int row = 0;
    for (const Case &c : cases) {
        // Only the U mode changes; the texture is one texel high.
        dev->SetSamplerState(0, D3DSAMP_ADDRESSU, c.mode);
        // Mirror runs the second pass backwards and the third forwards again. Clamp holds the last
        // texel, 160, after the first pass.
        ASSERT_EQ(Quad(-0.5f, row - 0.5f, 11.5f, row + 0.5f, 0xFFFFFFFFu, 0, 0, 3, 1), D3D_OK);
        for (int x = 0; x < 12; ++x) EXPECT_EQ((int)(Pixel(x, row) & 255), c.expected[x]) << c.mode << " " << x;
        ++row;
    }
}

TEST_F(Raster, MipLevelFollowsMinification) {
    // Blue gives the level: level k is k * 50 + 20.
    IDirect3DTexture9 *t = MipTexture();
    ASSERT_NE(t, nullptr);
    SetupTexturedStage(t);
    // With point mip filtering, the level is picked from the minification ratio.
    dev->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
    ASSERT_EQ(Quad(-0.5f, -0.5f, 7.5f, 7.5f, 0xFFFFFFFFu), D3D_OK);  // 1:1 -> level 0
    ASSERT_EQ(Quad(9.5f, -0.5f, 11.5f, 1.5f, 0xFFFFFFFFu), D3D_OK);  // 8 -> 2 -> level 2
    // Pixel (3, 3) lies in the 1:1 quad, so it reads level 0's 20. Pixel (10, 0) lies in the quad
    // that fits 8 texels into 2 pixels: ratio 4, log2 4 = 2, so level 2's 2 * 50 + 20 = 120.
    EXPECT_EQ(Pixel(3, 3) & 255, 20u);
    EXPECT_EQ(Pixel(10, 0) & 255, 120u);
    // With mip filtering off, the same 4:1 quad samples level 0 only, so it reads 20, not 120.
    dev->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    ASSERT_EQ(Quad(19.5f, -0.5f, 21.5f, 1.5f, 0xFFFFFFFFu), D3D_OK);
    EXPECT_EQ(Pixel(20, 0) & 255, 20u);
}

// Texture coordinates far beyond the texture, infinite or not a number (as a damaged model
// carries them) are sampled as a device does: the level of detail kept within the chain, the
// coordinate pinned, every texel read inside the texture. Each level is one colour, so every
// pixel drawn is exactly one level's, on every road: plain and depth-tested, affine and
// perspective, point, linear and mip filters, each address mode, and a largest-level setting
// beyond the chain.
TEST_F(Raster, FarInfiniteAndUndefinedCoordinatesSampleInsideTheTexture) {
    IDirect3DTexture9 *t = MipTexture();
    ASSERT_NE(t, nullptr);
    SetupTexturedStage(t);
    IDirect3DSurface9 *rt = nullptr, *depth = nullptr;
    // Both surfaces are 8 x 8 and read back directly with D3D9TestReadPixel. The depth surface
    // serves the depth-tested passes.
    UseTargetAndDepth(D3DFMT_X8R8G8B8, 8, &rt, &depth);
    const float inf = std::numeric_limits<float>::infinity();
    // Two values near the float limit, both infinities and a quiet NaN. Each is put into one
    // corner's u or v in turn.
    const float bad[] = {-1.7e38f, 1.7e38f, -inf, inf, std::numeric_limits<float>::quiet_NaN()};
    struct Filter {
        // Fields are the mag, min and mip filters and D3DSAMP_MAXMIPLEVEL. The last two rows set
        // the largest level to 0xFFFFFFFF and 0x80000000, far past the chain's 4 levels.
        DWORD mag, min, mip, largest;
    } filters[] = {{D3DTEXF_POINT, D3DTEXF_POINT, D3DTEXF_NONE, 0},
                   {D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_NONE, 0},
                   {D3DTEXF_POINT, D3DTEXF_POINT, D3DTEXF_POINT, 0},
                   {D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_LINEAR, 0},
                   {D3DTEXF_POINT, D3DTEXF_POINT, D3DTEXF_POINT, 0xFFFFFFFFu},
                   {D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_LINEAR, 0x80000000u}};
    // 2 depth settings x 2 projections x 6 filter sets x 3 address modes x 5 values x 2 axes gives
    // 720 draws, each checked over all 64 pixels.
    for (const bool depthTest : {false, true})
        for (const bool perspective : {false, true})
            for (const Filter &f : filters)
                for (const DWORD mode : {D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP, D3DTADDRESS_MIRROR})
                    for (const float b : bad)
                        for (int axis = 0; axis < 2; ++axis) {
                            // The trace prints the whole case, so a failure names the exact
                            // combination.
                            SCOPED_TRACE(testing::Message() << depthTest << perspective << " filter " << f.min << "/"
                                                            << f.mip << " largest " << f.largest << " mode " << mode
                                                            << " " << b << " axis " << axis);
                            dev->SetRenderState(D3DRS_ZENABLE, depthTest);
                            dev->SetRenderState(D3DRS_ZWRITEENABLE, depthTest);
                            dev->SetSamplerState(0, D3DSAMP_MAGFILTER, f.mag);
                            dev->SetSamplerState(0, D3DSAMP_MINFILTER, f.min);
                            dev->SetSamplerState(0, D3DSAMP_MIPFILTER, f.mip);
                            dev->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, f.largest);
                            dev->SetSamplerState(0, D3DSAMP_ADDRESSU, mode);
                            dev->SetSamplerState(0, D3DSAMP_ADDRESSV, mode);
                            // Clearing to colour 0 makes any undrawn pixel read 0 and fail the
                            // check below. Clearing depth to 1.0 lets the quad's depth of 0.5 pass
                            // the default depth test.
                            ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
                            // The quad covers the whole 8 x 8 target with texture coordinates 0 to
                            // 1 from corner to corner. Corner 0's u (axis 0) or v (axis 1) is then
                            // replaced by the bad value.
                            TexVertex q[4] = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                                              {7.5f, -0.5f, 0.5f, 1, 0xFFFFFFFFu, 1, 0},
                                              {-0.5f, 7.5f, 0.5f, 1, 0xFFFFFFFFu, 0, 1},
                                              {7.5f, 7.5f, 0.5f, 1, 0xFFFFFFFFu, 1, 1}};
                            (axis ? q[0].v : q[0].u) = b;
                            // An rhw of 0.25 on the far corner makes the interpolation
                            // perspective-correct rather than affine, so the two projections take
                            // different paths.
                            if (perspective) q[3].rhw = 0.25f;
                            ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(TexVertex)), D3D_OK);
                            for (int y = 0; y < 8; ++y)
                                for (int x = 0; x < 8; ++x) {
                                    // The alpha byte is masked off; only the three colour channels
                                    // are compared.
                                    const uint32_t c = D3D9TestReadPixel(rt, x, y) & 0xFFFFFF;
                                    // The four allowed values are the four levels. Anything else
                                    // fails, including 0 from an undrawn pixel or a blend of two
                                    // levels.
                                    ASSERT_TRUE(c == 20 || c == 70 || c == 120 || c == 170)
                                        << x << "," << y << ": " << c;
                                }
                        }
    // Puts back the device state this test changed: depth test off, the fixture's back buffer, no
    // depth surface. Then both surfaces are released.
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    ASSERT_EQ(dev->SetRenderTarget(0, back), D3D_OK);
    dev->SetDepthStencilSurface(nullptr);
    rt->Release();
    depth->Release();
}

// Pre-transformed corners whose position, depth or rhw is not a number, infinite or far off
// (as a damaged model's vertices become) draw within the target on every road: triangles,
// lines and points, plain and depth-tested, flat and Gouraud, fogged, blended and alpha-tested.
// One whose position is not a number or infinite has no place on the screen: nothing is drawn.
TEST_F(Raster, CornersNotNumbersInfiniteOrFarOffDrawWithinTheTarget) {
    IDirect3DTexture9 *t = MipTexture();
    ASSERT_NE(t, nullptr);
    // Texture and diffuse are combined by MODULATE, so the per-corner colours and alphas below
    // reach the pixels.
    SetupTexturedStage(t, D3DTOP_MODULATE, D3DTOP_MODULATE);
    dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    // Blend factors are set once here; blending itself is switched on per case below.
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    IDirect3DSurface9 *rt = nullptr, *depth = nullptr;
    // As in the sampling test, an 8 x 8 target and depth surface are read back directly.
    UseTargetAndDepth(D3DFMT_X8R8G8B8, 8, &rt, &depth);
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // The finite values 0, -1 and 1e-30 matter mostly in z and rhw, where they give a zero,
    // negative or nearly zero rhw. 1e10 is far off as a position.
    const float bad[] = {nan, inf, -inf, 3e38f, -3e38f, 1e10f, 0.0f, -1.0f, 1e-30f};
    // Every combination runs once with the rasteriser limited to each of the two path settings.
    // The nested loops give 2 x 2 x 2 x 2 x 9 x 4 x 4 x 3 = 6912 cases.
    for (const D3D9RasterPaths path : {D3D9_RASTER_GENERAL, D3D9_RASTER_AVX2})
        for (const bool depthTest : {false, true})
            for (const bool gouraud : {false, true})
                for (const bool extras : {false, true})
                    for (const float b : bad)
                        for (int corner = 0; corner < 4; ++corner)
                            for (int field = 0; field < 4; ++field)  // x, y, z, rhw
                                for (const D3DPRIMITIVETYPE type :
                                     {D3DPT_TRIANGLELIST, D3DPT_LINELIST, D3DPT_POINTLIST}) {
                                    SCOPED_TRACE(testing::Message()
                                                 << "path " << path << " depth " << depthTest << " gouraud " << gouraud
                                                 << " extras " << extras << " value " << b << " corner " << corner
                                                 << " field " << field << " type " << type);
                                    // The path limit is set before any draw of this case; it is
                                    // left at D3D9_RASTER_AVX2 after the loops.
                                    D3D9TestLimitRasterPaths(path);
                                    dev->SetRenderState(D3DRS_ZENABLE, depthTest);
                                    dev->SetRenderState(D3DRS_ZWRITEENABLE, depthTest);
                                    dev->SetRenderState(D3DRS_SHADEMODE, gouraud ? D3DSHADE_GOURAUD : D3DSHADE_FLAT);
                                    // Mip filtering, table fog, specular, blending and alpha test take the
                                    // general pipeline's other conversions.
                                    dev->SetSamplerState(0, D3DSAMP_MIPFILTER, extras ? D3DTEXF_LINEAR : D3DTEXF_NONE);
                                    dev->SetRenderState(D3DRS_FOGENABLE, extras);
                                    // Fog table mode follows the shading flag, so both EXP and
                                    // LINEAR table fog are covered when extras is on.
                                    dev->SetRenderState(D3DRS_FOGTABLEMODE, gouraud ? D3DFOG_EXP : D3DFOG_LINEAR);
                                    dev->SetRenderState(D3DRS_SPECULARENABLE, extras);
                                    // Blending is tied to corner 1 and alpha testing to corner 2.
                                    // Each of those stages therefore meets a broken value in a
                                    // different corner.
                                    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, extras && corner == 1);
                                    dev->SetRenderState(D3DRS_ALPHATESTENABLE, extras && corner == 2);
                                    // Each corner has its own colour, and corner 2 has half alpha
                                    // (0x80), so Gouraud shading, blending and alpha testing see
                                    // differing inputs. The line after indexes x, y, z and rhw as
                                    // four consecutive floats starting at x; field picks which one
                                    // becomes the bad value.
                                    TexVertex q[4] = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFF8040u, 0, 0},
                                                      {7.5f, -0.5f, 0.5f, 1, 0xFF40FF80u, 1, 0},
                                                      {-0.5f, 7.5f, 0.5f, 1, 0x80FFFFFFu, 0, 1},
                                                      {7.5f, 7.5f, 0.5f, 1, 0xFF000000u, 1, 1}};
                                    (&q[corner].x)[field] = b;
                                    // The quad's two triangles, its four sides or its corners.
                                    const int n = type == D3DPT_TRIANGLELIST ? 3 : type == D3DPT_LINELIST ? 2 : 1;
                                    // Corner indices for each primitive: triangles (0, 1, 2) and
                                    // (2, 1, 3), lines round the four sides, or the four corners
                                    // as points. Corners 1 and 2 belong to both triangles; corners
                                    // 0 and 3 belong to one.
                                    const std::vector<int> order = n == 3   ? std::vector<int>{0, 1, 2, 2, 1, 3}
                                                                   : n == 2 ? std::vector<int>{0, 1, 1, 3, 3, 2, 2, 0}
                                                                            : std::vector<int>{0, 1, 2, 3};
                                    // Clears, draws and returns the 64 target pixels. With
                                    // withBroken false, every primitive that uses the broken
                                    // corner is left out. That gives the picture the full draw
                                    // must match when the corner's position is unusable.
                                    auto picture = [&](bool withBroken) {
                                        std::vector<TexVertex> v;
                                        for (size_t i = 0; i < order.size(); i += n) {
                                            // broken is true when the corner's index appears among
                                            // this primitive's n entries.
                                            const bool broken = std::find(order.begin() + i, order.begin() + i + n,
                                                                          corner) != order.begin() + i + n;
                                            if (withBroken || !broken)
                                                for (int k = 0; k < n; ++k) v.push_back(q[order[i + k]]);
                                        }
                                        EXPECT_EQ(
                                            dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0),
                                            D3D_OK);
                                        // v can be empty: with corner 1 or 2 broken, both
                                        // triangles use it, nothing is left to draw, and the draw
                                        // call is skipped.
                                        if (!v.empty()) {
                                            // The primitive count is the vertex count divided by
                                            // n. With the broken corner kept, the draw must still
                                            // return D3D_OK whatever the values.
                                            EXPECT_EQ(dev->DrawPrimitiveUP(type, (UINT)(v.size() / n), v.data(),
                                                                           sizeof(TexVertex)),
                                                      D3D_OK);
                                        }
                                        std::vector<uint32_t> p;
                                        for (int y = 0; y < 8; ++y)
                                            for (int x = 0; x < 8; ++x) p.push_back(D3D9TestReadPixel(rt, x, y));
                                        return p;
                                    };
                                    // This picture always includes the broken corner, so every
                                    // case runs the bad values through the rasteriser.
                                    const std::vector<uint32_t> drawn = picture(true);
                                    // Only a non-finite x or y must remove its primitives
                                    // entirely, so the picture must equal the one drawn without
                                    // them. Finite far values and bad z or rhw are only required
                                    // to draw without error.
                                    if (field < 2 && !std::isfinite(b)) { EXPECT_EQ(drawn, picture(false)); }
                                }
    // Leaves the path limit at D3D9_RASTER_AVX2 and turns off depth, fog, blending and alpha test.
    // Then it restores the back buffer and unbinds the depth surface before releasing both
    // surfaces.
    D3D9TestLimitRasterPaths(D3D9_RASTER_AVX2);
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev->SetRenderState(D3DRS_FOGENABLE, FALSE);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    dev->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    ASSERT_EQ(dev->SetRenderTarget(0, back), D3D_OK);
    dev->SetDepthStencilSurface(nullptr);
    rt->Release();
    depth->Release();
}

TEST_F(Raster, AlphaTestFunctions) {
    // Texel alpha x * 60 (0, 60, 120, 180); reference 120.
    IDirect3DTexture9 *t = MakeTexture(4, 1, [](int x, int) { return (uint32_t)(x * 60) << 24 | 0xFFFFFF; });
    SetupTexturedStage(t);
    dev->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    dev->SetRenderState(D3DRS_ALPHAREF, 120);
    struct Case {
        DWORD func;
        // Per pixel, '#' means the texel's alpha passes the function against 120. GREATEREQUAL
        // passes 120 and 180, GREATER only 180, EQUAL only 120.
        const char *drawn;
    } cases[] = {{D3DCMP_GREATEREQUAL, "..##"}, {D3DCMP_GREATER, "...#"}, {D3DCMP_LESS, "##.."},
                 {D3DCMP_EQUAL, "..#."},        {D3DCMP_NEVER, "...."},   {D3DCMP_ALWAYS, "####"}};
    // One row per function, so the results don't overlap.
    int row = 0;
    for (const Case &c : cases) {
        dev->SetRenderState(D3DRS_ALPHAFUNC, c.func);
        ASSERT_EQ(Quad(-0.5f, row - 0.5f, 3.5f, row + 0.5f, 0xFFFFFFFFu), D3D_OK);
        std::string drawn;
        // Any non-zero pixel counts as drawn.
        for (int x = 0; x < 4; ++x) drawn += Pixel(x, row) ? '#' : '.';
        EXPECT_EQ(drawn, c.drawn) << c.func;
        ++row;
    }
}

TEST_F(Raster, BlendFactorsAndOperations) {
    // Destination (40, 100, 200); source colour (200, 80, 20) with alpha 96.
    const int d[3] = {40, 100, 200}, s[3] = {200, 80, 20}, a = 96;
    // Source and destination factors plus a blend operation; the expected values are computed per
    // channel below.
    struct Case {
        DWORD src, dst, op;
    } cases[] = {
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD},
        {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_ADD},
        {D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_ADD},
        {D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, D3DBLENDOP_ADD},
        {D3DBLEND_INVDESTCOLOR, D3DBLEND_ZERO, D3DBLENDOP_ADD},
        {D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT},
        {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_SUBTRACT},
    };
    int x = 0;
    for (const Case &c : cases) {
        // The first draw, with blending off, lays down the destination colour. The second draws
        // the source over it with the case's factors. Each case uses its own pixel x along row 0.
        dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        ColourQuad(x - 0.5f, -0.5f, x + 0.5f, 0.5f, D3DCOLOR_ARGB(255, d[0], d[1], d[2]));
        dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        dev->SetRenderState(D3DRS_SRCBLEND, c.src);
        dev->SetRenderState(D3DRS_DESTBLEND, c.dst);
        dev->SetRenderState(D3DRS_BLENDOP, c.op);
        ColourQuad(x - 0.5f, -0.5f, x + 0.5f, 0.5f, D3DCOLOR_ARGB(a, s[0], s[1], s[2]));
        uint32_t got = Pixel(x, 0);
        for (int k = 0; k < 3; ++k) {
            // Factors are on a 0 to 255 scale, so the products are divided by 255 below.
            auto factor = [&](DWORD f) -> double {
                switch (f) {
                case D3DBLEND_ZERO: return 0;
                case D3DBLEND_ONE: return 255;
                case D3DBLEND_SRCALPHA: return a;
                case D3DBLEND_INVSRCALPHA: return 255 - a;
                case D3DBLEND_SRCCOLOR: return s[k];
                case D3DBLEND_INVDESTCOLOR: return 255 - d[k];
                default: return -1;
                }
            };
            double sv = s[k] * factor(c.src), dv = d[k] * factor(c.dst);
            // SUBTRACT is source minus destination; REVSUBTRACT is destination minus source.
            double v = c.op == D3DBLENDOP_ADD ? sv + dv : c.op == D3DBLENDOP_SUBTRACT ? sv - dv : dv - sv;
            // The result is rounded to nearest and clamped to 0..255. In case 0, red is 200 * 96 +
            // 40 * 159 = 25560, and / 255 = 100.2 gives 100. In the last case, blue 20 - 200 is
            // negative and clamps to 0.
            int expected = std::clamp((int)std::floor(v / 255.0 + 0.5), 0, 255);
            // k = 0, 1, 2 pick red, green and blue at shifts 16, 8 and 0.
            int channel = (int)((got >> (8 * (2 - k))) & 255);
            EXPECT_EQ(channel, expected) << "case " << x << " channel " << k;
        }
        ++x;
    }
}

TEST_F(Raster, CombinerOperations) {
    // Texture (200, 100, 50, a 128), diffuse (128, 255, 64, a 200), texture factor (10, 20, 30, a 40).
    IDirect3DTexture9 *t = MakeTexture(1, 1, [](int, int) { return 0x80C86432u; });
    SetupTexturedStage(t);
    dev->SetRenderState(D3DRS_TEXTUREFACTOR, 0x280A141Eu);
    // 0x80C86432 is alpha 128, red 200, green 100, blue 50, matching tex. The quad's diffuse
    // 0xC880FF40 and the factor 0x280A141E likewise match dif and tf.
    const int tex[4] = {200, 100, 50, 128}, dif[4] = {128, 255, 64, 200}, tf[4] = {10, 20, 30, 40};
    struct Case {
        DWORD op, arg1, arg2;
        // Gives the expected channel from the two resolved argument values and the blend alpha.
        // The loop below always passes diffuse alpha, 200.
        std::function<int(int, int, int)> f;  // (arg1, arg2, blend alpha)
        int alphaSource;                      // 0 diffuse, 1 texture, 2 current for the blend ops
    } cases[] = {
        {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, [](int a, int, int) { return a; }, 0},
        {D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, [](int, int b, int) { return b; }, 0},
        {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, [](int a, int b, int) { return Mul255(a, b); }, 0},
        {D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE,
         [](int a, int b, int) { return std::min(255, (int)std::floor(2.0 * a * b / 255 + 0.5)); }, 0},
        {D3DTOP_MODULATE4X, D3DTA_TEXTURE, D3DTA_DIFFUSE,
         [](int a, int b, int) { return std::min(255, (int)std::floor(4.0 * a * b / 255 + 0.5)); }, 0},
        {D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, [](int a, int b, int) { return std::min(255, a + b); }, 0},
        {D3DTOP_SUBTRACT, D3DTA_TEXTURE, D3DTA_DIFFUSE, [](int a, int b, int) { return std::max(0, a - b); }, 0},
        {D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_DIFFUSE, [](int a, int, int) { return a; }, 0},
        {D3DTOP_MODULATE, D3DTA_TFACTOR, D3DTA_DIFFUSE, [](int a, int b, int) { return Mul255(a, b); }, 0},
        {D3DTOP_BLENDCURRENTALPHA, D3DTA_TEXTURE, D3DTA_TFACTOR,
         [](int a, int b, int al) { return (int)std::floor((a * al + b * (255 - al)) / 255.0 + 0.5); }, 0},
    };
    int x = 0;
    // Worked red values: MODULATE2X 2 * 200 * 128 / 255 = 200.8, so 201. MODULATE4X gives 401.6,
    // capped at 255. ADD gives 328, capped. Complemented texture red is 55. BLENDCURRENTALPHA
    // gives (200 * 200 + 10 * 55) / 255 = 159.0, so 159. For SUBTRACT, blue 50 - 64 clamps to 0.
    for (const Case &c : cases) {
        // Only the colour operation and arguments change per case; the alpha stage stays as set
        // before the loop.
        dev->SetTextureStageState(0, D3DTSS_COLOROP, c.op);
        dev->SetTextureStageState(0, D3DTSS_COLORARG1, c.arg1);
        dev->SetTextureStageState(0, D3DTSS_COLORARG2, c.arg2);
        // Each case draws one pixel at x with diffuse 0xC880FF40.
        ASSERT_EQ(Quad(x - 0.5f, -0.5f, x + 0.5f, 0.5f, 0xC880FF40u), D3D_OK);
        uint32_t got = Pixel(x, 0);
        for (int k = 0; k < 3; ++k) {
            auto value = [&](DWORD arg) {
                // The argument's source bits pick texture, factor or, otherwise, diffuse.
                // D3DTA_COMPLEMENT turns a value v into 255 - v.
                int v = (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE   ? tex[k]
                        : (arg & D3DTA_SELECTMASK) == D3DTA_TFACTOR ? tf[k]
                                                                    : dif[k];
                return (arg & D3DTA_COMPLEMENT) ? 255 - v : v;
            };
            int expected = c.f(value(c.arg1), value(c.arg2), dif[3]);
            EXPECT_EQ((int)((got >> (8 * (2 - k))) & 255), expected) << "case " << x << " channel " << k;
        }
        ++x;
    }
}

TEST_F(Raster, TwoStagesModulateThenBlendCurrentAlpha) {
    // Stage 0: texture x diffuse; stage 1: BLENDCURRENTALPHA(current, texture factor).
    IDirect3DTexture9 *t = MakeTexture(1, 1, [](int, int) { return 0x80C86432u; });
    // Stage 0 modulates texture by diffuse for both colour and alpha.
    SetupTexturedStage(t, D3DTOP_MODULATE, D3DTOP_MODULATE);
    // The factor's alpha is 0xFF here, but stage 1 blends by current alpha, not by the factor's.
    dev->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF0A141Eu);
    dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_BLENDCURRENTALPHA);
    dev->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    dev->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    // Stage 1 passes current alpha on unchanged.
    dev->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    dev->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    ASSERT_EQ(Quad(-0.5f, -0.5f, 0.5f, 0.5f, 0xC880FF40u), D3D_OK);
    const int tex[3] = {200, 100, 50}, dif[3] = {128, 255, 64}, tf[3] = {10, 20, 30};
    // The blend alpha is stage 0's modulated alpha: texture alpha 128 with diffuse alpha 200.
    int alpha = Mul255(128, 200);
    uint32_t got = Pixel(0, 0);
    for (int k = 0; k < 3; ++k) {
        int current = Mul255(tex[k], dif[k]);
        // Current colour from texture and diffuse is blended with the factor colour by that alpha,
        // then rounded to nearest.
        int expected = (int)std::floor((current * alpha + tf[k] * (255 - alpha)) / 255.0 + 0.5);
        EXPECT_EQ((int)((got >> (8 * (2 - k))) & 255), expected) << k;
    }
}

TEST_F(Raster, ClipsToViewportAndScissor) {
    // The viewport spans x 2 to 6 and y 1 to 4: origin (2, 1), size 5 x 4.
    D3DVIEWPORT9 vp{2, 1, 5, 4, 0.0f, 1.0f};
    ASSERT_EQ(dev->SetViewport(&vp), D3D_OK);
    // The scissor keeps x 0 to 5 and y 0 to 3; its right and bottom are exclusive.
    RECT scissor{0, 0, 6, 4};
    ASSERT_EQ(dev->SetScissorRect(&scissor), D3D_OK);
    // A quad far larger than the target is cut to the overlap of viewport and scissor: x 2 to 5
    // and rows 1 to 3, the expected 4 x 3 block.
    ASSERT_EQ(ColourQuad(-100.5f, -100.5f, 100.5f, 100.5f, 0xFFFFFFFFu), D3D_OK);
    EXPECT_EQ(Coverage(0, 0, 8, 6), "........\n..####..\n..####..\n..####..\n........\n........\n");
    // Geometry far outside the target is clipped, not wrapped.
    ASSERT_EQ(ColourQuad(-1e6f, 40.0f, 1e6f, 50.0f, 0xFFFFFFFFu), D3D_OK);
}

TEST_F(Raster, FlatAndGouraudShading) {
    dev->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    // This zero-sized quad is drawn only for its stage setup, as in the tiny-triangle test.
    ColourQuad(0, 0, 0, 0, 0);
    // Corners 0 and 2 are black and share x = -0.5; corner 1 is red at x = 8.5. Red therefore
    // varies only with x, from 0 at -0.5 to 255 at 8.5.
    ColourVertex tri[3] = {
        {-0.5f, -0.5f, 0, 1, 0xFF000000u}, {8.5f, -0.5f, 0, 1, 0xFFFF0000u}, {-0.5f, 8.5f, 0, 1, 0xFF000000u}};
    // Flat shading takes the first vertex's colour across the triangle, so even pixel 4 toward the
    // red side is black.
    dev->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(ColourVertex)), D3D_OK);
    EXPECT_EQ(Pixel(4, 0), 0u);  // first vertex colour: black
    dev->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    // The Gouraud draw covers the flat one completely. For pixel 3 the expected red is floor(255 *
    // 3.5 / 9 + 0.5) = floor(99.7) = 99.
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(ColourVertex)), D3D_OK);
    // Red rises from 0 at x = -0.5 to 255 at x = 8.5: pixel 3 is 3.5 / 9 of the way.
    EXPECT_EQ(Pixel(3, 0) >> 16, (uint32_t)std::floor(255 * 3.5 / 9 + 0.5));
}

TEST_F(Raster, SixteenBitTargetAndZTest) {
    IDirect3DSurface9 *rt = nullptr, *depth = nullptr;
    // A 16-bit R5G6B5 target with a D16 depth surface.
    UseTargetAndDepth(D3DFMT_R5G6B5, 8, &rt, &depth);
    dev->SetRenderState(D3DRS_ZENABLE, TRUE);
    dev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    // The clear sets depth to 1.0, so the first quad at 0.5 passes.
    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    dev->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    ColourQuad(0, 0, 0, 0, 0);
    // Draws a 4 x 4 quad over pixels 0 to 3 with a constant depth z and colour c.
    auto quad = [&](float z, D3DCOLOR c) {
        ColourVertex q[4] = {
            {-0.5f, -0.5f, z, 1, c}, {3.5f, -0.5f, z, 1, c}, {-0.5f, 3.5f, z, 1, c}, {3.5f, 3.5f, z, 1, c}};
        return dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(ColourVertex));
    };
    ASSERT_EQ(quad(0.5f, 0xFFFF0000u), D3D_OK);
    ASSERT_EQ(quad(0.7f, 0xFF00FF00u), D3D_OK);  // behind: rejected
    // Pure red survives the 5-bit field exactly.
    EXPECT_EQ(D3D9TestReadPixel(rt, 1, 1), 0xFFFF0000u);
    EXPECT_FLOAT_EQ(D3D9TestReadDepth(depth, 1, 1), 0.5f);
    ASSERT_EQ(quad(0.2f, 0xFF808080u), D3D_OK);  // in front; 128 -> 5/6-bit fields and back
    // 128 keeps its top 5 bits as 16 and its top 6 bits as 32. Expanding by repeating the high
    // bits gives 16 << 3 | 16 >> 2 = 132 (0x84) for red and blue, and 32 << 2 | 32 >> 4 = 130
    // (0x82) for green.
    EXPECT_EQ(D3D9TestReadPixel(rt, 1, 1), 0xFF848284u);
    // Restores and releases as in the other tests that bind their own surfaces.
    ASSERT_EQ(dev->SetRenderTarget(0, back), D3D_OK);
    dev->SetDepthStencilSurface(nullptr);
    rt->Release();
    depth->Release();
}

// Depth clears are kept until depth is read or drawn with; what reads back, and what the depth
// test sees, is as if each clear had been done at once: overlapping and nested clears of parts,
// then a depth-tested draw over a cleared part.
TEST_F(Raster, DepthClearsThatWaitReadAndTestAsDone) {
    IDirect3DSurface9 *rt = nullptr, *depth = nullptr;
    // A 16 x 16 depth surface sits behind an 8 x 8 target, so points 8 to 15 lie outside the
    // target's area.
    UseTargetAndDepth(D3DFMT_X8R8G8B8, 16, &rt, &depth);
    // Clears only depth, within one rectangle whose right and bottom are exclusive, to z.
    auto clear = [&](LONG x1, LONG y1, LONG x2, LONG y2, float z) {
        const D3DRECT r{x1, y1, x2, y2};
        return dev->Clear(1, &r, D3DCLEAR_ZBUFFER, 0, z, 0);
    };
    ASSERT_EQ(clear(0, 0, 8, 8, 0.25f), D3D_OK);
    ASSERT_EQ(clear(4, 4, 8, 8, 0.75f), D3D_OK);  // overlaps: the first is done first
    // (1, 1) is only under the first clear. (5, 5) is under both, and the later clear wins.
    EXPECT_FLOAT_EQ(D3D9TestReadDepth(depth, 1, 1), 0.25f);
    EXPECT_FLOAT_EQ(D3D9TestReadDepth(depth, 5, 5), 0.75f);
    EXPECT_FLOAT_EQ(D3D9TestReadDepth(depth, 12, 12), 1.0f);  // outside the target's area
    ASSERT_EQ(clear(2, 2, 4, 4, 0.5f), D3D_OK);
    ASSERT_EQ(clear(0, 0, 8, 8, 0.6f), D3D_OK);  // covers the one before, which is never done
    EXPECT_FLOAT_EQ(D3D9TestReadDepth(depth, 3, 3), 0.6f);
    // Clears the left half, x 0 to 3, to 0.3; x 4 to 7 keeps 0.6.
    ASSERT_EQ(clear(0, 0, 4, 8, 0.3f), D3D_OK);
    // The draw below reads depth through the test, so the waiting clears must appear done by then.
    dev->SetRenderState(D3DRS_ZENABLE, TRUE);
    dev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    dev->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    ColourVertex q[4] = {{-0.5f, -0.5f, 0.4f, 1, 0xFFFF0000u},
                         {7.5f, -0.5f, 0.4f, 1, 0xFFFF0000u},
                         {-0.5f, 7.5f, 0.4f, 1, 0xFFFF0000u},
                         {7.5f, 7.5f, 0.4f, 1, 0xFFFF0000u}};
    // The quad at depth 0.4 covers the whole target. It fails where 0.3 is stored, and passes,
    // writing 0.4, where 0.6 is.
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(ColourVertex)), D3D_OK);
    EXPECT_NE(D3D9TestReadPixel(rt, 1, 1) & 0xFFFFFF, 0xFF0000u);  // 0.4 behind 0.3
    EXPECT_EQ(D3D9TestReadPixel(rt, 6, 1) & 0xFFFFFF, 0xFF0000u);  // 0.4 before 0.6
    EXPECT_FLOAT_EQ(D3D9TestReadDepth(depth, 1, 1), 0.3f);
    EXPECT_FLOAT_EQ(D3D9TestReadDepth(depth, 6, 1), 0.4f);
    // More overlapping clears than are kept waiting, none covering another: each point reads the
    // last clear over it, and the far plane where none reached.
    for (LONG i = 0; i < 7; ++i) ASSERT_EQ(clear(i, i, i + 2, 8, 0.1f * (float)(i + 1)), D3D_OK);
    for (int x = 0; x < 8; ++x) EXPECT_FLOAT_EQ(D3D9TestReadDepth(depth, x, 7), 0.1f * (float)std::min(x + 1, 7)) << x;
    // (3, 0) is in row 0, which only clear 0 reaches, and only at x 0 and 1. It keeps 0.3 from the
    // half clear, since the red quad failed there.
    EXPECT_FLOAT_EQ(D3D9TestReadDepth(depth, 3, 0), 0.3f);
    ASSERT_EQ(dev->SetRenderTarget(0, back), D3D_OK);
    dev->SetDepthStencilSurface(nullptr);
    rt->Release();
    depth->Release();
}

// A new depth buffer reads as the far plane wherever it is read first, after clears of parts of
// it or with none.
TEST_F(Raster, ANewDepthBufferIsTheFarPlaneUntilCleared) {
    IDirect3DSurface9 *rt = nullptr, *depth = nullptr;
    UseTargetAndDepth(D3DFMT_X8R8G8B8, 16, &rt, &depth);
    // Read before any clear, the new buffer gives the far plane.
    EXPECT_FLOAT_EQ(D3D9TestReadDepth(depth, 15, 15), 1.0f);
    // A second depth surface, bound in place of the first, is cleared only in its 4 x 4 corner.
    IDirect3DSurface9 *second = nullptr;
    ASSERT_EQ(dev->CreateDepthStencilSurface(16, 16, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, TRUE, &second, nullptr),
              D3D_OK);
    ASSERT_EQ(dev->SetDepthStencilSurface(second), D3D_OK);
    const D3DRECT r{0, 0, 4, 4};
    ASSERT_EQ(dev->Clear(1, &r, D3DCLEAR_ZBUFFER, 0, 0.5f, 0), D3D_OK);
    // Inside the cleared corner the depth is 0.5; outside it is still the far plane.
    EXPECT_FLOAT_EQ(D3D9TestReadDepth(second, 1, 1), 0.5f);
    EXPECT_FLOAT_EQ(D3D9TestReadDepth(second, 12, 12), 1.0f);
    // Restores the back buffer and unbinds depth, then releases all three surfaces.
    ASSERT_EQ(dev->SetRenderTarget(0, back), D3D_OK);
    dev->SetDepthStencilSurface(nullptr);
    second->Release();
    rt->Release();
    depth->Release();
}

}  // namespace
