// 2D sprites through the library's batch: the draw state set per sprite, six vertices queued,
// flushed when full. The same 2,000 32x32 sprites per frame as the raster benchmark, so the
// difference is what the state cache and the batch cost on top of the device.
#include "library/graphics/draw_area.h"
#include "library/graphics/device.h"
#include "library/graphics/draw_params.h"
#include "library/graphics/graphics_state.h"
#include "library/graphics/render_state.h"
#include "library/graphics/vertex_batch.h"
#include "platform/d3d9/d3d9.h"
#include "platform/testing/d3d9.h"
#include "sprite_scene.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

struct Scene {
    IDirect3D9 *d3d = nullptr;
    IDirect3DDevice9 *dev = nullptr;
    IDirect3DSurface9 *back = nullptr;
    IDirect3DTexture9 *texture = nullptr;
    // The sprite positions are computed once per Scene and reused by every frame.
    const std::vector<std::pair<int, int>> positions = SpritePositions();

    explicit Scene(bool binaryAlpha) {
        D3D9TestReset();
        D3D9TestSetPacing(false);
        OpenStandInDevice(kWidth, kHeight, 0, &d3d, &dev);
        dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
        texture = MakeSpriteTexture(dev, binaryAlpha);
        // The render state is zeroed before ResetDrawSettings and RestoreDeviceStates run, so each
        // benchmark starts from the same cached values.
        std::memset(&g_graphics.renderState, 0, sizeof g_graphics.renderState);
        ResetDrawSettings();
        g_graphics.drawArea = MakeDrawArea(0, 0, kWidth, kHeight);
        g_graphics.deviceState.device = dev;
        g_graphics.screenSetup.direct3D = 1;
        g_graphics.screenSetup.bits = 32;
        g_graphics.deviceState.backBuffer = back;
        RestoreDeviceStates();
    }
    ~Scene() {
        // The scene is ended first; the objects are then released in the reverse order of their
        // creation: texture, back buffer, device, Direct3D object.
        LeaveDeviceScene();
        // Unbinds stages 0 to 7 so the device no longer refers to the texture when it is released
        // below.
        for (int i = 0; i < 8; ++i) dev->SetTexture(i, nullptr);
        // Clears the globals so nothing uses the device after it is released.
        std::memset(&g_graphics.renderState, 0, sizeof g_graphics.renderState);
        g_graphics.deviceState.device = nullptr;
        g_graphics.screenSetup.direct3D = 0;
        g_graphics.deviceState.backBuffer = nullptr;
        texture->Release();
        back->Release();
        dev->Release();
        d3d->Release();
    }

    // What a 1:1 graph draw does per sprite: the draw state, then six vertices.
    void Frame(int alphaKind) {
        EnterDeviceScene();
        for (auto &p : positions) {
            SetDrawStateForDraw(texture, alphaKind, DRAWFLAG_TEXALPHA | DRAWFLAG_POINT);
            // The pointer is only written before CommitBatchVertices(6) commits those six
            // vertices.
            auto *v = static_cast<VERTEX2DTEX *>(ReserveBatchVertices(VERTEXKIND_TEX1, D3DPT_TRIANGLELIST, 6));
            // The -0.5 shift lines D3D9 pixel centres up with texel centres. A sprite at (100, 40)
            // gives l 99.5, t 39.5, r 131.5, b 71.5.
            float l = (float)p.first - 0.5f, t = (float)p.second - 0.5f, r = l + kSize, b = t + kSize;
            uint32_t c = g_graphics.vertexBatch.colour;
            float z = g_graphics.drawState.depth2D;
            // Two triangles, (l,t)(r,t)(l,b) and (r,t)(r,b)(l,b), with texture coordinates 0 to 1
            // across the sprite.
            v[0] = {l, t, z, 1, c, 0, 0};
            v[1] = {r, t, z, 1, c, 1, 0};
            v[2] = {l, b, z, 1, c, 0, 1};
            v[3] = {r, t, z, 1, c, 1, 0};
            v[4] = {r, b, z, 1, c, 1, 1};
            v[5] = {l, b, z, 1, c, 0, 1};
            CommitBatchVertices(6);
        }
        // Draws whatever is still queued before the scene ends.
        FlushVertexBatch();
        LeaveDeviceScene();
    }
};

void Report(benchmark::State &state) {
    // Each iteration draws 2,000 × 32 × 32 = 2,048,000 pixels, about 2.05 Mpix. kIsRate divides
    // the total by the elapsed seconds.
    state.counters["Mpix/s"] =
        benchmark::Counter((double)state.iterations() * kSprites * kSize * kSize / 1e6, benchmark::Counter::kIsRate);
}

void BM_BatchSpritesAlphaTest(benchmark::State &state) {
    // The alpha-test run uses the binary-alpha texture; the blend run below uses the other one.
    Scene scene(true);
    for (auto _ : state) scene.Frame(ALPHAKIND_TEST);
    Report(state);
}
BENCHMARK(BM_BatchSpritesAlphaTest)->Unit(benchmark::kMillisecond);

void BM_BatchSpritesAlphaBlend(benchmark::State &state) {
    Scene scene(false);
    for (auto _ : state) scene.Frame(ALPHAKIND_BLEND);
    Report(state);
}
BENCHMARK(BM_BatchSpritesAlphaBlend)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
