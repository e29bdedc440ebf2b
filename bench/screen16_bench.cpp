// The 16-bit screen (R5G6B5, the library's default and the one the game plays on) against the
// 32-bit one: the same frame at both depths, on the default device and on the software renderer
// (SelectHardwareRendering(0)), 640 x 480, cleared, drawn and presented as a program pays it (the
// software renderer's present converts the screen image into the window's picture). Frame kinds:
// - sprites: 2,000 alpha sprites of 32 x 32, 500 keyed ones and 500 added ones;
// - turned: 500 turned and scaled alpha sprites;
// - text: 200 lines of 20 Japanese characters in a 16-pixel antialiased face;
// - fills: the opaque graph stretched over the screen, then 8 translucent screen-wide bands;
// - clears: the clear and the present alone.
// The report ends with each kind's 16-bit frame against its 32-bit frame on each renderer (the
// goal: at most 1.1, "NOT MET" otherwise): CPU time, the cases in interleaved rounds, the median
// of the rounds' ratios, the wall figures beside (the machine is shared).
// Run on one core: taskset -c N screen16_bench --rounds=9.
#include "bench/machine_load.h"
#include "bench/rate_pairs.h"
#include "library/graphics/text_draw.h"
#include "tests/graphics/blend_scene.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace blend_scene;

enum Kind { kSprites, kTurned, kText, kFills, kClears, kKinds };
const char *const kKindNames[kKinds] = {"sprites", "turned", "text", "fills", "clears"};

// 60 characters; each line takes 20 of them from its own starting point.
const char kPool[] = "画面の文字を描く速さを比べるためのテキストです今日は晴れて風が強い山の上から海を見下ろす朝の光と"
                     "夜の星空に願いを込めて旅";
constexpr int kPoolChars = 60, kLines = 200, kLineChars = 20, kPixels = 16;

struct Line {
    int x, y;
    std::string text;
};
std::vector<Line> Lines() {
    std::vector<Line> out;
    for (int i = 0; i < kLines; ++i) {
        Line l;
        l.x = (i * 37) % (640 - kLineChars * kPixels + 40) - 20;
        l.y = (i * 23) % (480 - kPixels + 8) - 4;
        for (int k = 0; k < kLineChars; ++k) l.text.append(kPool + ((i * 7 + k) % kPoolChars) * 2, 2);
        out.push_back(l);
    }
    return out;
}

void BM_Screen(benchmark::State &state) {
    const Kind kind = (Kind)state.range(0);
    const int bits = (int)state.range(1);
    const bool software = state.range(2) != 0;
    if (!Start(software, bits)) {
        state.SkipWithError("graphics did not start");
        return;
    }
    const Graphs g = MakeGraphs();
    if (!g.Made()) {
        state.SkipWithError("graphs were not made");
        End();
        return;
    }
    const std::vector<Placed> alpha = FrameSprites(2000, 0), keyed = FrameSprites(500, 1), added = FrameSprites(500, 2),
                              turned = FrameSprites(500, 3);
    const std::vector<Line> lines = Lines();
    const int font = kind == kText ? CreateFontToHandle(nullptr, kPixels, 6, FONTTYPE_ANTIALIAS, 1, 1, 0) : -1;
    const uint32_t white = MakeScreenColour(255, 255, 255);
    auto draw = [&] {
        ClearDrawTarget();
        switch (kind) {
        case kSprites:
            SetBlendMode(BLENDMODE_NONE, 255);
            for (const Placed &p : alpha) DrawGraphAt(p.x, p.y, g.alpha, 1);
            for (const Placed &p : keyed) DrawGraphAt(p.x, p.y, g.keyed, 1);
            SetBlendMode(BLENDMODE_ADD, 255);
            for (const Placed &p : added) DrawGraphAt(p.x, p.y, g.alpha, 1);
            break;
        case kTurned:
            SetBlendMode(BLENDMODE_NONE, 255);
            for (const Placed &p : turned)
                DrawGraphRotatedAt(p.x + kSize / 2, p.y + kSize / 2, p.scale, p.angle, g.alpha, 1, 0);
            break;
        case kText:
            for (const Line &l : lines) DrawTextWithFont(l.x, l.y, l.text.c_str(), white, font, 0, 0);
            break;
        case kFills:
            SetBlendMode(BLENDMODE_NONE, 255);
            DrawGraphStretched(0, 0, 640, 480, g.opaque, 0);
            SetBlendMode(BLENDMODE_ALPHA, 128);
            for (int band = 0; band < 8; ++band) DrawGraphStretched(0, band * 60, 640, band * 60 + 40, g.opaque, 0);
            break;
        default: break;
        }
        SetBlendMode(BLENDMODE_NONE, 255);
        FlushVertexBatch();
        PresentBackScreen();
    };
    draw();  // glyphs and textures made before the first timed frame
    for (auto _ : state) draw();
    state.SetLabel(std::string(software ? "software, " : "device, ") + kKindNames[kind] + ", " + std::to_string(bits) +
                   " bits");
    if (font != -1) FreeFontHandle(font);
    End();
}
BENCHMARK(BM_Screen)
    ->ArgsProduct({{kSprites, kTurned, kText, kFills, kClears}, {32, 16}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    TimesReporter reporter([](const TimesReporter &r) {
        std::printf("load average %s\n", LoadAverage().c_str());
        for (int s = 0; s < 2; ++s)
            for (int k = 0; k < kKinds; ++k) {
                const std::string kind = "BM_Screen/" + std::to_string(k), renderer = "/" + std::to_string(s);
                const std::string at32 = kind + "/32" + renderer, at16 = kind + "/16" + renderer;
                const CaseTime a = r.Time(at16), b = r.Time(at32);
                const RoundRatio ratio = r.Ratio(at16, at32);
                if (a.Ran() && b.Ran() && ratio.Ran())
                    std::printf("%-8s %-8s 16 bits %8.3f ms CPU (wall %8.3f), 32 bits %8.3f ms CPU (wall %8.3f): %5.2f "
                                "x (wall %5.2f), median of %d rounds, goal <= 1.1: %s\n",
                                s ? "software" : "device", kKindNames[k], a.cpu * 1e3, a.wall * 1e3, b.cpu * 1e3,
                                b.wall * 1e3, ratio.cpu, ratio.wall, ratio.rounds,
                                ratio.cpu <= 1.1 ? "met" : "NOT MET");
            }
    });
    return RunWithReporter(argc, argv, reporter);
}
