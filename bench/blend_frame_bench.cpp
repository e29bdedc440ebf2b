// Blend modes and a sprite frame through the whole library, on the default device and on the
// software renderer (SelectHardwareRendering(0)), 640 x 480 at 32 bits:
// - ModeTable: 500 alpha sprites of 32 x 32 in each public blend mode; the report ends with each
//   mode's time against alpha's on the same renderer (the goal: at most 2);
// - Frame: a whole frame as a program pays it: the clear, 2,000 alpha sprites, 500 turned and
//   scaled ones and 500 additive ones, and the present (also on a 16-bit screen, the library's
//   default); SdlFrame draws the same frame with SDL2's software renderer on a window (textures
//   with the same blend modes), cleared and presented likewise, and the report ends with each
//   renderer's frame against SDL2's (the goal: at most 1), and against one memcpy of the frame,
//   the memory bandwidth's bound;
// - Turned: the frame's 500 turned and scaled sprites alone, against SDL2's RenderCopyEx of the
//   same sprites (SdlTurned; the goal on the default device: at most 0.7).
// Times, ratios and verdicts come from CPU time, the wall time beside them (the machine is shared);
// the cases run in interleaved rounds and each ratio is the median of the rounds' ratios. Without
// a display SDL2 presents to its dummy video driver's window, as the library does to its host's.
// Run on one core: taskset -c N blend_frame_bench --rounds=9.
#include "bench/memcpy_yardstick.h"
#include "bench/rate_pairs.h"
#include "tests/graphics/blend_scene.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

using namespace blend_scene;

constexpr int kModeSprites = 500;
constexpr int kAlphaSprites = 2000, kTurnedSprites = 500, kAddSprites = 500;
constexpr double kPi = 3.14159265358979323846;

bool StartFor(benchmark::State &state, bool software, Graphs &g, int bits = 32) {
    if (!Start(software, bits)) {
        state.SkipWithError("graphics did not start");
        return false;
    }
    g = MakeGraphs();
    if (!g.Made()) {
        state.SkipWithError("graphs were not made");
        return false;
    }
    return true;
}

void BM_ModeTable(benchmark::State &state) {
    const int mode = kModes[state.range(0)];
    const bool software = state.range(1) != 0;
    Graphs g;
    if (!StartFor(state, software, g)) return;
    const std::vector<Placed> at = FrameSprites(kModeSprites, 0);
    SetBlendMode(mode, 255);
    for (auto _ : state) {
        for (const Placed &p : at) DrawGraphAt(p.x, p.y, g.alpha, 1);
        FlushVertexBatch();
    }
    SetBlendMode(BLENDMODE_NONE, 255);
    state.SetLabel(std::string(software ? "software" : "device") + " mode " + std::to_string(mode));
    End();
}
BENCHMARK(BM_ModeTable)->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_Frame(benchmark::State &state) {
    const bool software = state.range(0) != 0;
    const int bits = state.range(1) ? (int)state.range(1) : 32;
    Graphs g;
    if (!StartFor(state, software, g, bits)) return;
    const std::vector<Placed> alpha = FrameSprites(kAlphaSprites, 0), turned = FrameSprites(kTurnedSprites, 1),
                              added = FrameSprites(kAddSprites, 2);
    for (auto _ : state) {
        ClearDrawTarget();
        SetBlendMode(BLENDMODE_NONE, 255);
        for (const Placed &p : alpha) DrawGraphAt(p.x, p.y, g.alpha, 1);
        for (const Placed &p : turned)
            DrawGraphRotatedAt(p.x + kSize / 2, p.y + kSize / 2, p.scale, p.angle, g.alpha, 1, 0);
        SetBlendMode(BLENDMODE_ADD, 255);
        for (const Placed &p : added) DrawGraphAt(p.x, p.y, g.alpha, 1);
        SetBlendMode(BLENDMODE_NONE, 255);
        FlushVertexBatch();
        PresentBackScreen();
    }
    state.SetLabel(std::string(software ? "software" : "device") + ", " + std::to_string(bits) + " bits");
    End();
}
// The frame at 32 bits (SDL2's surface has as many), and on the library's default 16-bit screen.
BENCHMARK(BM_Frame)->ArgsProduct({{0, 1}, {32, 16}})->Unit(benchmark::kMillisecond);

// The frame's turned sprites alone.
void BM_Turned(benchmark::State &state) {
    const bool software = state.range(0) != 0;
    Graphs g;
    if (!StartFor(state, software, g)) return;
    const std::vector<Placed> turned = FrameSprites(kTurnedSprites, 1);
    SetBlendMode(BLENDMODE_NONE, 255);
    for (auto _ : state) {
        for (const Placed &p : turned)
            DrawGraphRotatedAt(p.x + kSize / 2, p.y + kSize / 2, p.scale, p.angle, g.alpha, 1, 0);
        FlushVertexBatch();
    }
    state.SetLabel(software ? "software" : "device");
    End();
}
BENCHMARK(BM_Turned)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// SDL2's software renderer on an ARGB8888 surface of the screen's size, or on a 640 x 480 window
// (its surface), with the alpha sprite as a blended and as an added texture.
struct SdlScene {
    SDL_Window *window = nullptr;
    SDL_Surface *target = nullptr, *sprite = nullptr;
    SDL_Renderer *renderer = nullptr;
    SDL_Texture *blended = nullptr, *added = nullptr;
    explicit SdlScene(bool onWindow = false) {
        if (onWindow) {
            if (!SDL_getenv("DISPLAY") && !SDL_getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
            window = SDL_CreateWindow("frame", 0, 0, 640, 480, SDL_WINDOW_HIDDEN);
            renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
        } else {
            target = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 32, SDL_PIXELFORMAT_ARGB8888);
            renderer = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
        }
        sprite = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!renderer || !sprite) return;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                static_cast<uint32_t *>(sprite->pixels)[y * sprite->pitch / 4 + x] = AlphaTexel(x, y);
        blended = SDL_CreateTextureFromSurface(renderer, sprite);
        added = SDL_CreateTextureFromSurface(renderer, sprite);
        SDL_SetTextureBlendMode(blended, SDL_BLENDMODE_BLEND);
        SDL_SetTextureBlendMode(added, SDL_BLENDMODE_ADD);
    }
    ~SdlScene() {
        if (blended) SDL_DestroyTexture(blended);
        if (added) SDL_DestroyTexture(added);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (sprite) SDL_FreeSurface(sprite);
        if (target) SDL_FreeSurface(target);
        if (window) {
            SDL_DestroyWindow(window);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }
    bool Made() const { return blended && added; }
    void Turned(const std::vector<Placed> &turned) {
        for (const Placed &p : turned) {
            const int side = (int)std::lround(kSize * p.scale);
            const SDL_Rect r{p.x + kSize / 2 - side / 2, p.y + kSize / 2 - side / 2, side, side};
            SDL_RenderCopyEx(renderer, blended, nullptr, &r, p.angle * 180.0 / kPi, nullptr, SDL_FLIP_NONE);
        }
    }
};

// The yardstick: SDL2's software renderer drawing the same frame on a window, cleared and
// presented.
void BM_SdlFrame(benchmark::State &state) {
    SdlScene sdl(true);
    if (!sdl.Made()) {
        state.SkipWithError("SDL's software renderer did not start");
        return;
    }
    const std::vector<Placed> alpha = FrameSprites(kAlphaSprites, 0), turned = FrameSprites(kTurnedSprites, 1),
                              add = FrameSprites(kAddSprites, 2);
    for (auto _ : state) {
        SDL_SetRenderDrawColor(sdl.renderer, 0, 0, 0, 255);
        SDL_RenderClear(sdl.renderer);
        for (const Placed &p : alpha) {
            const SDL_Rect r{p.x, p.y, kSize, kSize};
            SDL_RenderCopy(sdl.renderer, sdl.blended, nullptr, &r);
        }
        sdl.Turned(turned);
        for (const Placed &p : add) {
            const SDL_Rect r{p.x, p.y, kSize, kSize};
            SDL_RenderCopy(sdl.renderer, sdl.added, nullptr, &r);
        }
        SDL_RenderPresent(sdl.renderer);
    }
    state.SetLabel("SDL2 software renderer");
}
BENCHMARK(BM_SdlFrame)->Unit(benchmark::kMillisecond);

// SDL2's RenderCopyEx of the frame's turned sprites alone.
void BM_SdlTurned(benchmark::State &state) {
    SdlScene sdl;
    if (!sdl.Made()) {
        state.SkipWithError("SDL's software renderer did not start");
        return;
    }
    const std::vector<Placed> turned = FrameSprites(kTurnedSprites, 1);
    for (auto _ : state) {
        sdl.Turned(turned);
        SDL_RenderFlush(sdl.renderer);
        benchmark::DoNotOptimize(sdl.target->pixels);
    }
    state.SetLabel("SDL2 RenderCopyEx");
}
BENCHMARK(BM_SdlTurned)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    // The console's lines, then the ratios from each case's median CPU time.
    TimesReporter reporter([](const TimesReporter &r) {
        const char *renderer[2] = {"device", "software"};
        for (int s = 0; s < 2; ++s) {
            const std::string alpha = "BM_ModeTable/1/" + std::to_string(s);
            for (int m = 0; m < 6; ++m) {
                const std::string mode = "BM_ModeTable/" + std::to_string(m) + "/" + std::to_string(s);
                const CaseTime t = r.Time(mode);
                const RoundRatio ratio = r.Ratio(mode, alpha);
                if (t.Ran() && ratio.Ran())
                    std::printf("%-8s mode %d: %8.3f ms CPU (wall %8.3f), %5.2f x alpha's (wall %5.2f)\n", renderer[s],
                                kModes[m], t.cpu * 1e3, t.wall * 1e3, ratio.cpu, ratio.wall);
            }
        }
        const CaseTime sdl = r.Time("BM_SdlFrame");
        const double copy = MemcpyFrameSeconds();
        if (sdl.Ran())
            std::printf("SDL2 frame %8.3f ms CPU (wall %8.3f); a 640 x 480 x 4 memcpy %.3f ms CPU\n", sdl.cpu * 1e3,
                        sdl.wall * 1e3, copy * 1e3);
        for (int bits : {32, 16})
            for (int s = 0; s < 2; ++s) {
                const std::string frame = "BM_Frame/" + std::to_string(s) + "/" + std::to_string(bits);
                const CaseTime t = r.Time(frame);
                const RoundRatio ratio = r.Ratio(frame, "BM_SdlFrame");
                if (t.Ran() && ratio.Ran())
                    std::printf("%-8s frame at %d bits %8.3f ms CPU (wall %8.3f), %5.2f x SDL2's (wall %5.2f; median "
                                "of %d rounds), %6.1f memcpys\n",
                                renderer[s], bits, t.cpu * 1e3, t.wall * 1e3, ratio.cpu, ratio.wall, ratio.rounds,
                                t.cpu / copy);
            }
        r.PrintRatio("BM_Turned/0", "BM_SdlTurned");
        r.PrintRatio("BM_Turned/1", "BM_SdlTurned");
    });
    return RunWithReporter(argc, argv, reporter);
}
