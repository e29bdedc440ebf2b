// The game's per-frame screen capture on the Direct3D stand-in: the top-left 320 x 240 of the
// back screen copied into a blank graph made anew each frame (the old one destroyed first), as
// the game's scaled present does, against the same copy into one drawable graph kept across
// frames. Each side runs a batch of frames once a round, the rounds interleaved; the verdict is
// the median of the rounds' CPU-time ratios, on the 16-bit screen the game plays on and on a
// 32-bit one. The capture is shown alone (a round's frames that only destroy and make the graph
// taken from its frames that also capture into it) and with the graph's making; the same pair
// with the stretched draw of the graph to 640 x 480 is shown beside.
// Arguments: --rounds=N (15 by default), --frames=N a round (200 by default).
#include "bench/clocks.h"
#include "bench/standin_graphics.h"
#include "library/graphics/draw2d.h"
#include "library/graphics/graph.h"
#include "library/graphics/screen.h"
#include "library/graphics/vertex_batch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 320, kHeight = 240;

// Coloured squares over the capture's area, so that the copy carries a picture.
bool DrawPicture() {
    SetDrawableGraphMode(1);
    const int tile = CreateBlankGraph(40, 40);
    SetDrawableGraphMode(0);
    if (tile == -1 || ClearScreen() != 0) return false;
    for (int y = 0; y < kHeight; y += 40)
        for (int x = 0; x < kWidth; x += 40) {
            if (FillGraphColour(tile, x * 255 / kWidth, y * 255 / kHeight, 128, 255) != 0) return false;
            if (DrawGraphAt(x, y, tile, 0) != 0) return false;
        }
    DestroyGraph(tile);
    return true;
}

struct Sides {
    int fresh = 0;  // the graph the last "new blank graph" frame made
    int kept = -1;
    bool failed = false;
};

void NewGraphFrames(Sides &s, int frames, bool draw) {
    for (int i = 0; i < frames; ++i) {
        DestroyGraph(s.fresh);
        s.fresh = CreateBlankGraph(kWidth, kHeight);
        if (s.fresh == -1 || GetDrawScreenGraph(0, 0, kWidth, kHeight, s.fresh) != 0) s.failed = true;
        if (draw && DrawGraphStretched(0, 0, 640, 480, s.fresh, 0) != 0) s.failed = true;
    }
    // The last draw goes now, not in the next side's first capture.
    FlushVertexBatch();
}

// The new-graph frames without their capture: what making the graph costs.
void MadeGraphFrames(Sides &s, int frames) {
    for (int i = 0; i < frames; ++i) {
        DestroyGraph(s.fresh);
        s.fresh = CreateBlankGraph(kWidth, kHeight);
        if (s.fresh == -1) s.failed = true;
    }
}

void KeptGraphFrames(Sides &s, int frames, bool draw) {
    for (int i = 0; i < frames; ++i) {
        if (GetDrawScreenGraph(0, 0, kWidth, kHeight, s.kept) != 0) s.failed = true;
        if (draw && DrawGraphStretched(0, 0, 640, 480, s.kept, 0) != 0) s.failed = true;
    }
    FlushVertexBatch();
}

void PrintPair(const char *what, const RoundsTimes &t, size_t mine, size_t yardstick, int frames) {
    const Clocks a = t.Median(mine), b = t.Median(yardstick), ratio = t.Ratio(mine, yardstick);
    std::printf("  %-32s new graph %8.1f us CPU (wall %8.1f)   kept drawable %8.1f us CPU (wall %8.1f)   "
                "ratio %.2f (wall %.2f)\n",
                what, a.cpu / frames * 1e6, a.wall / frames * 1e6, b.cpu / frames * 1e6, b.wall / frames * 1e6,
                ratio.cpu, ratio.wall);
}

// Side `mine` less side `made` in each round, against `yardstick`: the CPU of the capture alone.
void PrintCaptureAlone(const RoundsTimes &t, size_t mine, size_t made, size_t yardstick, int frames) {
    std::vector<double> alone, ratio;
    for (size_t r = 0; r < t.times[mine].size(); ++r) {
        const double a = t.times[mine][r].cpu - t.times[made][r].cpu;
        alone.push_back(a);
        if (t.times[yardstick][r].cpu > 0) ratio.push_back(a / t.times[yardstick][r].cpu);
    }
    const double r = MedianOf(ratio);
    std::printf("  %-32s new graph %8.1f us CPU                 kept drawable %8.1f us CPU                 "
                "ratio %.2f   goal <= 1.5: %s\n",
                "capture alone", MedianOf(alone) / frames * 1e6, t.Median(yardstick).cpu / frames * 1e6, r,
                r <= 1.5 ? "met" : "NOT MET");
}

bool RunDepth(int bits, int rounds, int frames) {
    if (!StartStandInGraphics(0, 0, bits) || !DrawPicture()) {
        std::printf("%d-bit screen: graphics did not start\n", bits);
        EndStandInGraphics();
        return false;
    }
    Sides s;
    SetDrawableGraphMode(1);
    s.kept = CreateBlankGraph(kWidth, kHeight);
    SetDrawableGraphMode(0);
    // The drawn pairs draw over the screen, the capture's source: they go after the copies, and
    // the screen holds the same picture for both sides of a round.
    const RoundsTimes t = InterleavedRounds(rounds, {
        [&] { NewGraphFrames(s, frames, false); },
        [&] { KeptGraphFrames(s, frames, false); },
        [&] { NewGraphFrames(s, frames, true); },
        [&] { KeptGraphFrames(s, frames, true); },
        [&] { MadeGraphFrames(s, frames); },
    });
    double load[3] = {};
    getloadavg(load, 3);
    std::printf("%d-bit screen, %d rounds of %d frames, load average %.1f %.1f %.1f\n", bits, rounds, frames, load[0],
                load[1], load[2]);
    PrintCaptureAlone(t, 0, 4, 1, frames);
    PrintPair("capture with the graph's making", t, 0, 1, frames);
    PrintPair("the same + stretched draw", t, 2, 3, frames);
    if (s.failed) std::printf("  a capture or draw failed\n");
    EndStandInGraphics();
    return !s.failed;
}

}  // namespace

int main(int argc, char **argv) {
    int frames = 200;
    std::vector<char *> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--frames=", 9) == 0) frames = std::max(1, std::atoi(argv[i] + 9));
        else rest.push_back(argv[i]);
    }
    const int rounds = RoundsArgument((int)rest.size(), rest.data(), 15);
    bool ok = true;
    for (int bits : {16, 32}) ok = RunDepth(bits, rounds, frames) && ok;
    return ok ? 0 : 1;
}
