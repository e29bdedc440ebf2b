// Blend modes and a sprite frame through the whole library, on the default device and on the
// software renderer (SelectHardwareRendering(0)), 640 x 480 at 32 bits:
// - ModeTable: 500 alpha sprites of 32 x 32 in each public blend mode; the report ends with each
//   mode's time against alpha's on the same renderer (the goal: at most 2);
// - Frame: 2,000 alpha sprites, 500 turned and scaled ones and 500 additive ones, cleared first
//   (also on a 16-bit screen, the library's default);
//   SdlFrame draws the same frame with SDL2's software renderer on a surface (textures with the
//   same blend modes), and the report ends with each renderer's frame against SDL2's (the goal:
//   at most 1), and against one memcpy of the frame, the memory bandwidth's bound.
// Run on one core: taskset -c N bench_blend_frame --benchmark_repetitions=9.
#include "bench/memcpy_yardstick.h"
#include "tests/graphics/blend_scene.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

namespace {

using namespace blend_scene;

constexpr int kModeSprites = 500;
constexpr int kAlphaSprites = 2000, kTurnedSprites = 500, kAddSprites = 500;
constexpr double kPi = 3.14159265358979323846;

// The frame's sprites: where each lands (partly past the edges) and how each turned one turns.
struct Placed {
    int x, y;
    double angle, scale;
};
std::vector<Placed> FrameSprites(int count, int salt) {
    std::vector<Placed> out;
    for (int n = 0; n < count; ++n) {
        Placed p{};
        Place(n * 3 + salt, p.x, p.y);
        p.angle = 0.37 * n;
        p.scale = 0.75 + 0.125 * (n % 5);
        out.push_back(p);
    }
    return out;
}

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
BENCHMARK(BM_ModeTable)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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
    }
    state.SetLabel(std::string(software ? "software" : "device") + ", " + std::to_string(bits) + " bits");
    End();
}
// The frame at 32 bits (SDL2's surface has as many), and on the library's default 16-bit screen.
BENCHMARK(BM_Frame)->ArgsProduct({{0, 1}, {32, 16}})->Unit(benchmark::kMillisecond)->UseRealTime();

// The yardstick: SDL2's software renderer drawing the same frame onto an ARGB8888 surface.
void BM_SdlFrame(benchmark::State &state) {
    SDL_Surface *target = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer *renderer = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
    SDL_Surface *sprite = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!renderer || !sprite) {
        state.SkipWithError("SDL's software renderer did not start");
        return;
    }
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            static_cast<uint32_t *>(sprite->pixels)[y * sprite->pitch / 4 + x] = AlphaTexel(x, y);
    SDL_Texture *blended = SDL_CreateTextureFromSurface(renderer, sprite);
    SDL_Texture *added = SDL_CreateTextureFromSurface(renderer, sprite);
    SDL_SetTextureBlendMode(blended, SDL_BLENDMODE_BLEND);
    SDL_SetTextureBlendMode(added, SDL_BLENDMODE_ADD);
    const std::vector<Placed> alpha = FrameSprites(kAlphaSprites, 0), turned = FrameSprites(kTurnedSprites, 1),
                              add = FrameSprites(kAddSprites, 2);
    for (auto _ : state) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (const Placed &p : alpha) {
            const SDL_Rect r{p.x, p.y, kSize, kSize};
            SDL_RenderCopy(renderer, blended, nullptr, &r);
        }
        for (const Placed &p : turned) {
            const int side = (int)std::lround(kSize * p.scale);
            const SDL_Rect r{p.x + kSize / 2 - side / 2, p.y + kSize / 2 - side / 2, side, side};
            SDL_RenderCopyEx(renderer, blended, nullptr, &r, p.angle * 180.0 / kPi, nullptr, SDL_FLIP_NONE);
        }
        for (const Placed &p : add) {
            const SDL_Rect r{p.x, p.y, kSize, kSize};
            SDL_RenderCopy(renderer, added, nullptr, &r);
        }
        SDL_RenderFlush(renderer);
        benchmark::DoNotOptimize(target->pixels);
    }
    state.SetLabel("SDL2 software renderer");
    SDL_DestroyTexture(blended);
    SDL_DestroyTexture(added);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(sprite);
    SDL_FreeSurface(target);
}
BENCHMARK(BM_SdlFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The console report, then the ratios from each case's time (the median of repetitions when
// there are repetitions).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (r.error_occurred || r.iterations == 0) continue;
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (r.run_type == Run::RT_Aggregate && !median) continue;
            std::string name = r.run_name.str();
            const size_t real = name.find("/real_time");
            if (real != std::string::npos) name.erase(real);
            if (median || !medians_.count(name)) seconds_[name] = r.GetAdjustedRealTime() / 1e3;
            if (median) medians_[name] = true;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto ms = [&](const std::string &name) {
            auto it = seconds_.find(name);
            return it == seconds_.end() ? -1.0 : it->second * 1e3;
        };
        const char *renderer[2] = {"device", "software"};
        for (int s = 0; s < 2; ++s) {
            const double alpha = ms("BM_ModeTable/1/" + std::to_string(s));
            for (int m = 0; m < 6; ++m) {
                const double t = ms("BM_ModeTable/" + std::to_string(m) + "/" + std::to_string(s));
                if (t > 0 && alpha > 0)
                    std::printf("%-8s mode %d: %8.3f ms, %5.2f x alpha's\n", renderer[s], kModes[m], t, t / alpha);
            }
        }
        const double sdl = ms("BM_SdlFrame"), copy = MemcpyFrameSeconds() * 1e3;
        std::printf("SDL2 frame %8.3f ms; a 640 x 480 x 4 memcpy %.3f ms\n", sdl, copy);
        for (int bits : {32, 16})
            for (int s = 0; s < 2; ++s) {
                const double t = ms("BM_Frame/" + std::to_string(s) + "/" + std::to_string(bits));
                if (t > 0 && sdl > 0)
                    std::printf("%-8s frame at %d bits %8.3f ms, %5.2f x SDL2's, %6.1f memcpys\n", renderer[s], bits, t,
                                t / sdl, t / copy);
            }
    }

private:
    std::map<std::string, double> seconds_;
    std::map<std::string, bool> medians_;
};

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
