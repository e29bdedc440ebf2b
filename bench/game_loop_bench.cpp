// The game's main loop at its own pace: 600 title-state frames with the pump, the clear, the
// frame body and the frame wait, timed on the wall clock after 60 frames to settle (the pace is
// the wall clock's), with the process's CPU time per frame and in the pump and the clear (their
// wall time beside). At 60 frames a second they take 10 s. Run it in a demo data folder
// (tools/make-demo-data); the host is the one the environment picks (KELMOR_HOST=headless, or sdl2
// under a display).
#include <benchmark/benchmark.h>

#include "bench/game_bench_start.h"
#include "bench/clocks.h"
#include "game/frame/cur_game.h"
#include "game/frame/sound_lists.h"

namespace {

constexpr int kSettleFrames = 60;
constexpr int kFrames = 600;

// The loop of GameFrame::RunGameLoop for a given number of frames; false when it ended early.
// Adds the time spent in the pump and the clear before each frame body to *outside.
bool RunFrames(CurGame &game, int frames, Clocks *outside) {
    for (int i = 0; i < frames; ++i) {
        const Clocks t = Clocks::Now(true);
        if (ProcessWindowMessages() != 0 || GameGraphics().clearDrawTarget() != 0) return false;
        *outside += Clocks::Now(true) - t;
        if (!game.RunOneFrame()) return false;
    }
    return true;
}

void BM_MainLoop600Frames(benchmark::State &state) {
    if (!StartGameForBench(state, true)) return;
    GetSoundLists().LoadSoundLists();  // the title's music plays, as in the game
    {
        CurGame game;
        game.OnLoad();
        for (auto _ : state) {
            Clocks outside;
            if (!RunFrames(game, kSettleFrames, &outside)) {
                state.SkipWithError("the loop ended while settling");
                break;
            }
            outside = Clocks{};
            const Clocks start = Clocks::Now(true);
            bool ran = RunFrames(game, kFrames, &outside);
            const Clocks spent = Clocks::Now(true) - start;
            if (!ran) {
                state.SkipWithError("the loop ended early");
                break;
            }
            // The pace is the wall clock's by its nature; what the frames cost is CPU time.
            const double seconds = spent.wall;
            state.SetIterationTime(seconds);
            state.counters["seconds"] = seconds;
            state.counters["fps"] = kFrames / seconds;
            state.counters["off_10s_pct"] = (seconds - 10.0) * 10.0;
            state.counters["cpu_ms/frame"] = spent.cpu * 1000.0 / kFrames;
            state.counters["pump_clear_ms"] = outside.cpu * 1000.0 / kFrames;
            state.counters["pump_clear_wall_ms"] = outside.wall * 1000.0 / kFrames;
        }
    }
    EndLibrary();
}
BENCHMARK(BM_MainLoop600Frames)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
