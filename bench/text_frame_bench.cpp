// A frame of text through the whole library against SDL_ttf, as a program pays it: the clear, 200
// lines of 20 Japanese characters in a 16-pixel antialiased face (the packaged Gothic face on both
// sides) spread over a 640 x 480 screen of 32 bits (and 16, the library's default), and the
// present, drawn by the default device and by the software renderer; the yardstick clears a
// 640 x 480 window's surface, renders each line with SDL_ttf's blended (antialiased) renderer,
// blends it onto the surface, as a program drawing text with it does, the face read into memory
// once, and presents the window (to SDL2's dummy video driver without a display, as the library
// presents to its host). Both keep glyphs in their caches (the library's glyph cache, SDL_ttf's
// own, whose few slots Japanese text shares, so that it renders some glyphs again). The report
// ends with each renderer's frame against SDL_ttf's (the goal: at most 1): the median of the
// interleaved rounds' ratios of CPU time.
// Run on one core: taskset -c N text_frame_bench --rounds=9.
#include "bench/rate_pairs.h"
#include "library/graphics/text_draw.h"
#include "tests/graphics/blend_scene.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 200, kLineChars = 20, kPixels = 16;

// 60 characters, each line 20 of them from its own starting point. The same text in both
// encodings: Shift-JIS for the library (the literals' run-time charset), UTF-8 for SDL_ttf.
const char kPool[] = "画面の文字を描く速さを比べるためのテキストです今日は晴れて風が強い山の上から海を見下ろす朝の光と"
                     "夜の星空に願いを込めて旅";
const char8_t kPoolUtf8[] =
    u8"画面の文字を描く速さを比べるためのテキストです今日は晴れて風が強い山の上から海を見下ろす朝の光と"
    u8"夜の星空に願いを込めて旅";
constexpr int kPoolChars = 60;
static_assert(sizeof kPool - 1 == kPoolChars * 2, "the pool is 60 two-byte characters");

struct Line {
    int x, y;
    std::string text;
};

// Every line's place and text: `bytesPerChar` 2 for Shift-JIS, 3 for UTF-8.
std::vector<Line> Lines(const char *pool, int bytesPerChar) {
    std::vector<Line> out;
    for (int i = 0; i < kLines; ++i) {
        Line l;
        l.x = (i * 37) % (640 - kLineChars * kPixels + 40) - 20;
        l.y = (i * 23) % (480 - kPixels + 8) - 4;
        for (int k = 0; k < kLineChars; ++k) {
            const int c = (i * 7 + k) % kPoolChars;
            l.text.append(pool + c * bytesPerChar, (size_t)bytesPerChar);
        }
        out.push_back(l);
    }
    return out;
}

void BM_TextFrame(benchmark::State &state) {
    const bool software = state.range(0) != 0;
    const int bits = (int)state.range(1);
    if (!blend_scene::Start(software, bits)) {
        state.SkipWithError("graphics did not start");
        return;
    }
    const int font = CreateFontToHandle(nullptr, kPixels, 6, FONTTYPE_ANTIALIAS, 1, 1, 0);
    const std::vector<Line> lines = Lines(kPool, 2);
    const uint32_t white = MakeScreenColour(255, 255, 255);
    // Every character cached before the first frame.
    for (const Line &l : lines) DrawTextWithFont(l.x, l.y, l.text.c_str(), white, font, 0, 0);
    FlushVertexBatch();
    for (auto _ : state) {
        ClearDrawTarget();
        for (const Line &l : lines) DrawTextWithFont(l.x, l.y, l.text.c_str(), white, font, 0, 0);
        FlushVertexBatch();
        PresentBackScreen();
    }
    state.counters["glyphs/s"] =
        benchmark::Counter((double)kLines * kLineChars * state.iterations(), benchmark::Counter::kIsRate);
    state.SetLabel(std::string(software ? "software renderer" : "default device") + ", " + std::to_string(bits) +
                   " bits");
    FreeFontHandle(font);
    blend_scene::End();
}
// At 32 bits (SDL_ttf's surface has as many), and on the library's default 16-bit screen.
BENCHMARK(BM_TextFrame)->ArgsProduct({{0, 1}, {32, 16}})->Unit(benchmark::kMillisecond);

// The packaged Gothic face's file, as the library's font host finds it.
std::string GothicFile() {
    FcInit();
    FcPattern *pattern = FcNameParse((const FcChar8 *)"IPAGothic");
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    std::string file;
    FcChar8 *path = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) file = (const char *)path;
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return file;
}

void BM_TtfTextFrame(benchmark::State &state) {
    // The face read into memory once, so that SDL_ttf reads no file while it draws.
    std::vector<char> face;
    if (FILE *f = std::fopen(GothicFile().c_str(), "rb")) {
        char buffer[65536];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) face.insert(face.end(), buffer, buffer + n);
        std::fclose(f);
    }
    if (!SDL_getenv("DISPLAY") && !SDL_getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_Window *window =
        SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 ? SDL_CreateWindow("text", 0, 0, 640, 480, SDL_WINDOW_HIDDEN) : nullptr;
    SDL_Surface *screen = window ? SDL_GetWindowSurface(window) : nullptr;
    if (face.empty() || !screen || TTF_Init() != 0) {
        state.SkipWithError("SDL_ttf did not start");
        return;
    }
    TTF_Font *font = TTF_OpenFontRW(SDL_RWFromConstMem(face.data(), (int)face.size()), 1, kPixels);
    if (!font) {
        state.SkipWithError("the face did not open");
        return;
    }
    const std::vector<Line> lines = Lines(reinterpret_cast<const char *>(kPoolUtf8), 3);
    const SDL_Color white{255, 255, 255, 255};
    auto frame = [&] {
        SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
        for (const Line &l : lines) {
            SDL_Surface *text = TTF_RenderUTF8_Blended(font, l.text.c_str(), white);
            SDL_Rect at{l.x, l.y, 0, 0};
            SDL_BlitSurface(text, nullptr, screen, &at);
            SDL_FreeSurface(text);
        }
        SDL_UpdateWindowSurface(window);
    };
    frame();  // every glyph in SDL_ttf's cache
    for (auto _ : state) frame();
    state.counters["glyphs/s"] =
        benchmark::Counter((double)kLines * kLineChars * state.iterations(), benchmark::Counter::kIsRate);
    state.SetLabel("SDL_ttf");
    TTF_CloseFont(font);
    TTF_Quit();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_TtfTextFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    TimesReporter reporter([](const TimesReporter &r) {
        for (const char *c : {"BM_TextFrame/0/32", "BM_TextFrame/1/32", "BM_TextFrame/0/16", "BM_TextFrame/1/16"})
            r.PrintRatio(c, "BM_TtfTextFrame");
    });
    return RunWithReporter(argc, argv, reporter);
}
