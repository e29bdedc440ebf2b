// Fill rate of the Direct3D 9 stand-in: 2,000 32x32 sprites a frame on a 320x240
// target, point-sampled with alpha test and alpha-blended, and a 320x240 -> 640x480
// stretch; pixman doing the same compositing for comparison; and the clear of a 640 x 480 render
// target of 16 and 32 bits against a memset of its bytes (the goal: at most 2 times; the game
// clears twice a frame). The verdicts come from CPU time, the cases in interleaved rounds, the
// median of the rounds' ratios.
#include "platform/d3d9/d3d9.h"
#include "platform/testing/d3d9.h"
#include "platform/testing.h"
#include "rate_pairs.h"
#include "sprite_scene.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};

struct Scene {
    IDirect3D9 *d3d = nullptr;
    IDirect3DDevice9 *dev = nullptr;
    IDirect3DTexture9 *texture = nullptr;
    std::vector<Vertex> vertices;

    Scene() {
        D3D9TestReset();
        D3D9TestSetPacing(false);
        OpenStandInDevice(kWidth, kHeight, 0, &d3d, &dev);
        texture = MakeSpriteTexture(dev, false);
        dev->SetTexture(0, texture);
        dev->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        dev->SetRenderState(D3DRS_LIGHTING, FALSE);
        dev->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
        // SELECTARG1 with the default first argument (the texture) takes both colour and alpha
        // from the texel alone, so the white vertex colour does not tint anything.
        dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        // Clamp keeps samples at u or v of exactly 1 from wrapping to the opposite edge of the
        // sprite.
        dev->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        dev->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        // Sprite positions spread over the target, partly clipped at the edges.
        for (const auto &[left, top] : SpritePositions()) {
            // The half-pixel shift lines texel centres up with pixel centres under Direct3D 9's
            // rules, so a 32 x 32 quad covers exactly kSize x kSize pixels, one texel each.
            float x = (float)left - 0.5f, y = (float)top - 0.5f;
            float x1 = x + kSize, y1 = y + kSize;
            // Two triangles per sprite: (x,y)(x1,y)(x,y1) and (x1,y)(x1,y1)(x,y1). Their corners
            // map to texture coordinates 0 and 1, and every vertex is opaque white.
            Vertex q[6] = {{x, y, 0, 1, 0xFFFFFFFFu, 0, 0},   {x1, y, 0, 1, 0xFFFFFFFFu, 1, 0},
                           {x, y1, 0, 1, 0xFFFFFFFFu, 0, 1},  {x1, y, 0, 1, 0xFFFFFFFFu, 1, 0},
                           {x1, y1, 0, 1, 0xFFFFFFFFu, 1, 1}, {x, y1, 0, 1, 0xFFFFFFFFu, 0, 1}};
            vertices.insert(vertices.end(), q, q + 6);
        }
    }
    ~Scene() {
        texture->Release();
        dev->Release();
        d3d->Release();
    }

    void Frame() {
        dev->BeginScene();
        // The library's batch: at most 2,340 vertices per call.
        for (size_t at = 0; at < vertices.size(); at += 2340) {
            // 2,340 vertices is 780 whole triangles. Every sprite adds 6 vertices, so the last
            // chunk is whole triangles too. For example, 2,000 sprites give 12,000 vertices: five
            // calls of 2,340 and one of 300.
            size_t n = std::min<size_t>(2340, vertices.size() - at);
            dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, (UINT)(n / 3), &vertices[at], sizeof(Vertex));
        }
        dev->EndScene();
    }
};

// The sprite cases on the rasteriser's fastest path, and limited to SSE2.
void SpritesAlphaTest(benchmark::State &state, D3D9RasterPaths path) {
    Scene scene;
    // The limit is set after the device is open and holds for every frame timed below.
    D3D9TestLimitRasterPaths(path);
    scene.dev->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    // With reference 1 and GREATEREQUAL, only texels whose alpha is 0 are dropped. Every other
    // texel is written opaque, since blending stays off.
    scene.dev->SetRenderState(D3DRS_ALPHAREF, 1);
    scene.dev->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    for (auto _ : state) scene.Frame();
    // Counts each sprite's full area, clipped parts included, so the rate is per pixel asked for.
    ReportPixels(state, (double)kSprites * kSize * kSize);
}
void BM_SpritesAlphaTest(benchmark::State &state) { SpritesAlphaTest(state, D3D9_RASTER_AVX2); }
void BM_SpritesAlphaTestSse2(benchmark::State &state) { SpritesAlphaTest(state, D3D9_RASTER_SSE2); }
BENCHMARK(BM_SpritesAlphaTest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpritesAlphaTestSse2)->Unit(benchmark::kMillisecond);

void SpritesAlphaBlend(benchmark::State &state, D3D9RasterPaths path) {
    Scene scene;
    D3D9TestLimitRasterPaths(path);
    scene.dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // Standard blend: source times its alpha plus destination times one minus that alpha.
    scene.dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    scene.dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    for (auto _ : state) scene.Frame();
    ReportPixels(state, (double)kSprites * kSize * kSize);
}
void BM_SpritesAlphaBlend(benchmark::State &state) { SpritesAlphaBlend(state, D3D9_RASTER_AVX2); }
void BM_SpritesAlphaBlendSse2(benchmark::State &state) { SpritesAlphaBlend(state, D3D9_RASTER_SSE2); }
BENCHMARK(BM_SpritesAlphaBlend)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpritesAlphaBlendSse2)->Unit(benchmark::kMillisecond);

void BM_Stretch320To640(benchmark::State &state) {
    Scene scene;
    IDirect3DSurface9 *big = nullptr, *back = nullptr;
    // The 640 x 480 target receives the whole back buffer. With null rectangles StretchRect scales
    // surface to surface, and D3DTEXF_NONE samples the nearest texel.
    scene.dev->CreateRenderTarget(640, 480, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &big, nullptr);
    scene.dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    for (auto _ : state) scene.dev->StretchRect(back, nullptr, big, nullptr, D3DTEXF_NONE);
    ReportPixels(state, 640.0 * 480.0);
    // Both surfaces hold references of their own, released here before the Scene destructor
    // releases the device.
    back->Release();
    big->Release();
}
BENCHMARK(BM_Stretch320To640)->Unit(benchmark::kMillisecond);

// pixman doing the same: OVER of premultiplied sprites (blend), or of sprites whose
// alpha is 0 or 255 (the alpha-tested case), and a nearest 2x scale.
struct PixmanScene {
    std::vector<uint32_t> target = std::vector<uint32_t>(kWidth * kHeight);
    std::vector<uint32_t> sprite = std::vector<uint32_t>(kSize * kSize);
    pixman_image_t *dst, *src;
    const std::vector<std::pair<int, int>> positions = SpritePositions();
    explicit PixmanScene(bool binaryAlpha) {
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                // Premultiplies each channel by alpha/255, truncating, as PIXMAN_OP_OVER on
                // a8r8g8b8 expects. Example: 0x80FF0000 has a = 128, so red becomes 255 * 128 /
                // 255 = 128, giving 0x80800000.
                uint32_t c = SpriteTexel(x, y), a = c >> 24;
                // Forcing any nonzero alpha to 255 turns OVER into copy-or-skip, matching the
                // alpha test with reference 1.
                if (binaryAlpha) a = a ? 255 : 0;
                uint32_t r = ((c >> 16) & 255) * a / 255, g = ((c >> 8) & 255) * a / 255, b = (c & 255) * a / 255;
                sprite[y * kSize + x] = a << 24 | r << 16 | g << 8 | b;
            }
        }
        // x8r8g8b8 ignores the destination's top byte, as the device's X8R8G8B8 target does.
        dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, target.data(), kWidth * 4);
        src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSize, kSize, sprite.data(), kSize * 4);
    }
    ~PixmanScene() {
        pixman_image_unref(dst);
        pixman_image_unref(src);
    }
    void Frame() {
        for (auto &p : positions)
            pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, p.first, p.second, kSize, kSize);
    }
};

void BM_PixmanSpritesBinaryAlpha(benchmark::State &state) {
    PixmanScene scene(true);
    for (auto _ : state) scene.Frame();
    ReportPixels(state, (double)kSprites * kSize * kSize);
}
BENCHMARK(BM_PixmanSpritesBinaryAlpha)->Unit(benchmark::kMillisecond);

void BM_PixmanSpritesOver(benchmark::State &state) {
    PixmanScene scene(false);
    for (auto _ : state) scene.Frame();
    ReportPixels(state, (double)kSprites * kSize * kSize);
}
BENCHMARK(BM_PixmanSpritesOver)->Unit(benchmark::kMillisecond);

void BM_PixmanStretch320To640(benchmark::State &state) {
    std::vector<uint32_t> small(kWidth * kHeight, 0xFF336699u), big(640 * 480);
    pixman_image_t *src = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, small.data(), kWidth * 4);
    pixman_image_t *dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, 640, 480, big.data(), 640 * 4);
    pixman_transform_t scale;
    // pixman's transform maps destination coordinates to source ones. A 0.5 scale therefore makes
    // each 640 x 480 output pixel sample the 320 x 240 source at half its position: a
    // nearest-neighbour 2x enlargement.
    pixman_transform_init_scale(&scale, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
    pixman_image_set_transform(src, &scale);
    pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
    for (auto _ : state) pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, 640, 480);
    ReportPixels(state, 640.0 * 480.0);
    pixman_image_unref(src);
    pixman_image_unref(dst);
}
BENCHMARK(BM_PixmanStretch320To640)->Unit(benchmark::kMillisecond);

// The clear of a 640 x 480 render target, in a colour whose bytes differ (no memset does it).
void BM_Clear(benchmark::State &state) {
    const int bits = (int)state.range(0);
    Scene scene;
    IDirect3DSurface9 *target = nullptr;
    scene.dev->CreateRenderTarget(640, 480, bits == 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE,
                                  &target, nullptr);
    if (!target || scene.dev->SetRenderTarget(0, target) != D3D_OK) {
        state.SkipWithError("no render target");
        if (target) target->Release();
        return;
    }
    // The XOR happens before each use, so the clears alternate between 0x00326798 and 0x00336699.
    // No two consecutive clears write the same value.
    D3DCOLOR colour = 0x00336699u;
    for (auto _ : state) scene.dev->Clear(0, nullptr, D3DCLEAR_TARGET, colour ^= 0x00010101u, 1.0f, 0);
    ReportPixels(state, 640.0 * 480.0);
    target->Release();
}
BENCHMARK(BM_Clear)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

// The yardstick: memset of the same bytes.
void BM_MemsetClear(benchmark::State &state) {
    // 640 * 480 * 2 = 614,400 bytes for 16 bits, and 1,228,800 bytes for 32 bits: the render
    // target's pixel bytes.
    std::vector<uint8_t> bytes((size_t)640 * 480 * (state.range(0) / 8));
    int value = 0x33;
    for (auto _ : state) {
        // Alternates the bytes 0x32 and 0x33, like the changing clear colour. The two calls after
        // it keep the store from being optimised away.
        std::memset(bytes.data(), value ^= 1, bytes.size());
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
    ReportPixels(state, 640.0 * 480.0);
}
BENCHMARK(BM_MemsetClear)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) {
    // Each pair is this rasteriser's case and its pixman counterpart. They are compared by
    // throughput in Mpix/s.
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"BM_SpritesAlphaTest", "BM_PixmanSpritesBinaryAlpha"},
        {"BM_SpritesAlphaTestSse2", "BM_PixmanSpritesBinaryAlpha"},
        {"BM_SpritesAlphaBlend", "BM_PixmanSpritesOver"},
        {"BM_SpritesAlphaBlendSse2", "BM_PixmanSpritesOver"},
        {"BM_Stretch320To640", "BM_PixmanStretch320To640"}};
    TimesReporter reporter([&pairs](const TimesReporter &r) {
        for (const auto &[mine, yardstick] : pairs) {
            const auto a = r.Rate(mine, "Mpix/s"), b = r.Rate(yardstick, "Mpix/s");
            const RoundRatio ratio = r.RateRatio(mine, yardstick, "Mpix/s");
            // A pair is skipped when either case has no rate (not run, or skipped with an error)
            // or there are no rounds to take a ratio from.
            if (a.first <= 0 || b.first <= 0 || !ratio.Ran()) continue;
            std::printf("%-24s %9.1f Mpix/s CPU (wall %7.1f)   %-24s %9.1f Mpix/s CPU (wall %7.1f)   ratio %.2f "
                        "(wall %.2f), median of %d rounds\n",
                        ShownName(mine), a.first, a.second, ShownName(yardstick), b.first, b.second, ratio.cpu,
                        ratio.wall, ratio.rounds);
        }
        for (const char *bits : {"16", "32"}) {
            const std::string mine = std::string("BM_Clear/") + bits, memset = std::string("BM_MemsetClear/") + bits;
            r.PrintRatio(mine, memset);
            // ratio.cpu is the median over rounds of the clear's CPU time divided by the memset's.
            // A value of 2 or less means the clear costs at most two memsets of the same bytes.
            const RoundRatio ratio = r.Ratio(mine, memset);
            if (ratio.Ran())
                std::printf("  %s-bit clear: %.2f x a memset of its bytes, goal <= 2: %s\n", bits, ratio.cpu,
                            ratio.cpu <= 2.0 ? "met" : "NOT MET");
        }
    });
    return RunWithReporter(argc, argv, reporter);
}
