// CPU time of one title-state frame of the game as its main loop pays it: the message pump, the
// loop's clear, the input step, the frame's own clear, update, draw (with the stretch of the
// 320 x 240 work area to 640 x 480) and the present, without the frame wait (the loop's clock
// jumps a period at each reading) and with the present's wait for the vertical blank switched
// off, in window mode and full screen (a 16-bit display). Beside it a plain copy of one 640 x 480
// 32-bit frame, the machine's memory yardstick. The cases run in interleaved rounds; the verdict
// (the window's title frame under 0.4 ms) is the median of the rounds' CPU times, each frame's
// ratio to the copy the median of the rounds' ratios. Run it in a demo data folder
// (tools/make-demo-data) so that the title picture loads; elsewhere its draws are skipped.
// Run on one core: taskset -c N game_frame_bench --rounds=9.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/game_bench_start.h"
#include "bench/machine_load.h"
#include "bench/rate_pairs.h"
#include "game/frame/cur_game.h"

namespace {

constexpr double kGoalMs = 0.4;

// The loop's clock, a frame period further at every reading: the frame wait ends at once.
uint64_t JumpingClock() {
    static uint64_t now = 0;
    return now += kFramePeriodUs;
}

void BM_TitleFrame(benchmark::State &state, bool fullScreen) {
    if (!StartGameForBench(state, false, fullScreen)) return;
    GameGraphicsCalls &g = GameGraphics();
    {
        CurGame game;
        game.frameClock = JumpingClock;
        game.OnLoad();
        for (auto _ : state) {
            // The loop's body: pump, clear, then the frame (which clears again before it draws).
            if (ProcessWindowMessages() != 0 || g.clearDrawTarget() != 0 || !game.RunOneFrame()) {
                state.SkipWithError("the loop ended");
                break;
            }
        }
    }
    EndLibrary();
}
// Full screen first: started after a window-mode run, the library stays in window mode.
BENCHMARK_CAPTURE(BM_TitleFrame, FullScreen, true)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_TitleFrame, Window, false)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_MemcpyOneFrame(benchmark::State &state) {
    std::vector<uint32_t> from(640 * 480, 0x00808080u), to(640 * 480);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyOneFrame)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char **argv) {
    TimesReporter reporter([](const TimesReporter &r) {
        std::printf("load average %s\n", LoadAverage().c_str());
        for (const char *name : {"BM_TitleFrame/FullScreen", "BM_TitleFrame/Window"}) {
            r.PrintRatio(name, "BM_MemcpyOneFrame");
            const CaseTime t = r.Time(name);
            if (t.Ran() && std::strstr(name, "Window"))
                std::printf("  title frame in a window %.3f ms CPU, goal < %.1f ms: %s\n", t.cpu * 1e3, kGoalMs,
                            t.cpu * 1e3 < kGoalMs ? "met" : "NOT MET");
        }
    });
    return RunWithReporter(argc, argv, reporter);
}
