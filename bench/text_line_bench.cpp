// One line of 20 Japanese characters drawn again and again, edged and antialiased, at 48, 150 and
// 300 pixels in the packaged Gothic face, and a line of 20 Latin letters at 64 pixels in a face
// whose widest glyph is nearly two em (DejaVu Sans): the CPU time of one draw after the line's
// first, on the default device (the Direct3D stand-in, its vertex batch drawn after each line) and
// on the software renderer, with the glyphs rendered again per draw on the default device.
// Rounds interleave the two renderers (their order swaps every round); the verdict is the median
// of the rounds' ratios, default device against software renderer (the goal: about 1).
// Run on one core: taskset -c N text_line_bench [rounds] [draws] [a case's label, or a part of it]
#include "bench/clocks.h"
#include "library/graphics/font.h"
#include "library/graphics/text_draw.h"
#include "tests/graphics/blend_scene.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Case {
    const char *label;
    const char *face;  // null: the packaged Gothic face
    int size;
    const char *text;
};

// 20 distinct characters each (Shift-JIS in the binary).
const char kJapanese[] = "画面の文字を描く速さ比べるためテキスト今";
const char kLatin[] = "ABCDEFGHIJKLMNOPQRST";
static_assert(sizeof kJapanese - 1 == 40, "20 two-byte characters");

const Case kCases[] = {
    {"Gothic 48 px", nullptr, 48, kJapanese},
    {"Gothic 150 px", nullptr, 150, kJapanese},
    {"Gothic 300 px", nullptr, 300, kJapanese},
    {"DejaVu Sans 64 px", "DejaVu Sans", 64, kLatin},
};

// Glyph cells written into the default device's cache texture (an edged font writes two a glyph).
int g_transfers = 0;
int CountedTransfer(int graph, const BASEIMAGE *image, int x, int y, int w, int h) {
    ++g_transfers;
    return kGraphFontTextures.transferCacheRect(graph, image, x, y, w, h);
}

struct Result {
    double cpu = -1;       // seconds a draw
    double rendered = -1;  // glyphs rendered again a draw (default device)
    int capacity = 0;
};

Result Measure(const Case &c, bool software, int draws) {
    Result r;
    if (!blend_scene::Start(software, 32)) return r;
    g_fontTextureHooks.transferCacheRect = CountedTransfer;
    const int font = CreateFontToHandle(c.face, c.size, -1, FONTTYPE_EDGE | FONTTYPE_ANTIALIAS, 1, 1, 0);
    const uint32_t white = MakeScreenColour(255, 255, 255), black = MakeScreenColour(0, 0, 0);
    if (font != -1) {
        r.capacity = LookupFontRec(font)->capacity;
        // The first draw renders every glyph; it is not counted.
        DrawTextWithFont(-40, 20, c.text, white, font, black, 0);
        FlushVertexBatch();
        g_transfers = 0;
        const Clocks start = Clocks::Now();
        for (int i = 0; i < draws; ++i) {
            DrawTextWithFont(-40, 20, c.text, white, font, black, 0);
            FlushVertexBatch();
        }
        r.cpu = (Clocks::Now() - start).cpu / draws;
        r.rendered = (double)g_transfers / 2 / draws;
        FreeFontHandle(font);
    }
    g_fontTextureHooks = kGraphFontTextures;
    blend_scene::End();
    return r;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char **argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const int draws = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    const std::string only = argc > 3 ? argv[3] : "";
    std::printf("%-20s %9s %18s %18s %9s %12s\n", "line of 20", "cache", "default device", "software", "ratio",
                "rendered/draw");
    for (const Case &c : kCases) {
        if (std::string(c.label).find(only) == std::string::npos) continue;
        std::vector<double> hardware, software, ratios, rendered;
        int capacity = 0, softCapacity = 0;
        for (int round = 0; round < rounds; ++round) {
            Result h, s;
            if (round % 2 == 0) {
                h = Measure(c, false, draws);
                s = Measure(c, true, draws);
            } else {
                s = Measure(c, true, draws);
                h = Measure(c, false, draws);
            }
            if (h.cpu <= 0 || s.cpu <= 0) continue;
            hardware.push_back(h.cpu);
            software.push_back(s.cpu);
            ratios.push_back(h.cpu / s.cpu);
            rendered.push_back(h.rendered);
            capacity = h.capacity;
            softCapacity = s.capacity;
        }
        if (ratios.empty()) {
            std::printf("%-20s did not run (no graphics, or the face is missing)\n", c.label);
            continue;
        }
        std::printf("%-20s %4d/%-4d %12.3f ms CPU %12.3f ms CPU %9.2f %12.1f\n", c.label, capacity, softCapacity,
                    Median(hardware) * 1e3, Median(software) * 1e3, Median(ratios), Median(rendered));
    }
    std::printf("cache: glyph entries of the default device / of the software renderer; ratio: the median of %d "
                "rounds' ratios, default device / software renderer\n",
                rounds);
    return 0;
}
