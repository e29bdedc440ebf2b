// The game's per-frame screen capture on the Direct3D stand-in: the top-left 320 x 240 of the
// back screen copied into a blank graph made anew each frame (the old one destroyed first), as
// the game's scaled present does, against the same copy into one drawable graph kept across
// frames. Each side runs a batch of frames once a round, the rounds interleaved; the verdict is
// on what the game pays each frame, the capture with the graph's making, against the kept graph:
// the median of the rounds' CPU-time ratios (goal: at most 1.5, "NOT MET" otherwise), on the
// 16-bit screen the game plays on and on a 32-bit one. Beside it, what making the graph costs (a
// round's frames that only destroy and make the graph) and a memset of the new graph's texture
// bytes: the zeroing every new texture gets at its creation, most of the making. The capture alone
// (the making taken out) and the pair with the stretched draw of the graph to 640 x 480 follow.
// Arguments: --rounds=N (15 by default), --frames=N a round (200 by default).
#include "bench/clocks.h"
#include "bench/machine_load.h"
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

// The bytes of the graph's textures.
size_t TextureBytes(int graph) {
    const GRAPHENTRY *entry = GetGraphEntry(graph);
    if (!entry || !entry->source || entry->source->desc.software) return 0;
    GRAPHSOURCE *source = entry->source;
    const COLOURFORMAT *format = GetGraphColourFormat(source->formatCode);
    size_t bytes = 0;
    for (int i = 0; i < source->tileCount; ++i)
        bytes += (size_t)GraphTiles(source)[i].textureWidth * GraphTiles(source)[i].textureHeight *
                 (format ? format->bytesPerPixel : 4);
    return bytes;
}

// A memset of as many bytes as the new graph's textures hold, a frame at a time.
void TextureZeroFrames(std::vector<uint8_t> &texture, int frames) {
    for (int i = 0; i < frames; ++i) {
        std::memset(texture.data(), i & 1, texture.size());
        asm volatile("" : : "r"(texture.data()) : "memory");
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

// The verdict: the game's frame (capture with the graph's making) against the kept graph's.
void PrintVerdict(const RoundsTimes &t, size_t mine, size_t yardstick, int frames) {
    const Clocks ratio = t.Ratio(mine, yardstick);
    PrintPair("capture with the graph's making", t, mine, yardstick, frames);
    std::printf("  %-32s ratio %.2f, goal <= 1.5: %s\n", "verdict (what the game pays)", ratio.cpu,
                ratio.cpu <= 1.5 ? "met" : "NOT MET");
}

// What making the graph costs a frame, and how much of it the zeroing of its new texture is.
void PrintMaking(const RoundsTimes &t, size_t made, size_t zero, size_t textureBytes, int frames) {
    const double making = t.Median(made).cpu / frames * 1e6, zeroing = t.Median(zero).cpu / frames * 1e6;
    std::printf("  %-32s %8.1f us CPU a frame, of which the zeroing of the new texture (a memset of its %zu KB: "
                "%.1f us, %.0f%%) is most\n",
                "making the graph", making, textureBytes / 1024, zeroing, making > 0 ? zeroing / making * 100 : 0.0);
}

// Side `mine` less side `made` in each round, against `yardstick`: the CPU of the capture alone.
void PrintCaptureAlone(const RoundsTimes &t, size_t mine, size_t made, size_t yardstick, int frames) {
    std::vector<double> alone, ratio;
    for (size_t r = 0; r < t.times[mine].size(); ++r) {
        const double a = t.times[mine][r].cpu - t.times[made][r].cpu;
        alone.push_back(a);
        if (t.times[yardstick][r].cpu > 0) ratio.push_back(a / t.times[yardstick][r].cpu);
    }
    std::printf("  %-32s new graph %8.1f us CPU                 kept drawable %8.1f us CPU                 "
                "ratio %.2f\n",
                "capture alone (making taken out)", MedianOf(alone) / frames * 1e6,
                t.Median(yardstick).cpu / frames * 1e6, MedianOf(ratio));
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
    s.fresh = CreateBlankGraph(kWidth, kHeight);
    std::vector<uint8_t> texture(TextureBytes(s.fresh));
    // The drawn pairs draw over the screen, the capture's source: they go after the copies, and
    // the screen holds the same picture for both sides of a round.
    const RoundsTimes t = InterleavedRounds(rounds, {
                                                        [&] { NewGraphFrames(s, frames, false); },
                                                        [&] { KeptGraphFrames(s, frames, false); },
                                                        [&] { NewGraphFrames(s, frames, true); },
                                                        [&] { KeptGraphFrames(s, frames, true); },
                                                        [&] { MadeGraphFrames(s, frames); },
                                                        [&] { TextureZeroFrames(texture, frames); },
                                                    });
    std::printf("%d-bit screen, %d rounds of %d frames, load average %s\n", bits, rounds, frames,
                LoadAverage().c_str());
    PrintVerdict(t, 0, 1, frames);
    PrintMaking(t, 4, 5, texture.size(), frames);
    PrintCaptureAlone(t, 0, 4, 1, frames);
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
