// A libFuzzer-style entry point for the Ogg Theora road a program takes, linked with
// fuzz_driver.cpp: fuzz_theora corpus/ ... The input becomes a movie file that LoadGraphFile loads
// (the decoder's open and index, the sound track as a stream sound); its graph is drawn as the fake
// clock moves on and around the movie's end, with the message pump refilling the sound, then the
// decoder is sought to its middle, last and first frames and converted to RGB and YUV each time.
// The library starts once, headless.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "library/base/library.h"
#include "library/graphics/draw2d.h"
#include "library/graphics/graph.h"
#include "library/movie/movie.h"
#include "platform/testing.h"
#include "tools/fuzz/fuzz_library.h"

namespace {

void DrawAfter(int graph, ULONGLONG ms) {
    PlatformTestAdvanceFakeClockMs(ms);
    ProcessWindowMessages();
    DrawGraphAt(0, 0, graph, 0);
}

void Play(int graph) {
    MOVIEREC *movie = GetMovieRecord(GetGraphEntry(graph)->boundMovie);
    if (!movie || !movie->theora) return;
    for (ULONGLONG ms : {0, 40, 300, 1000}) DrawAfter(graph, ms);
    movie->playType |= MOVIE_PLAY_LOOP;
    for (ULONGLONG ms : {5000, 20000, 33}) DrawAfter(graph, ms);

    THEORADEC *decoder = movie->decoder;
    THEORAINFO info;
    GetTheoraInfo(decoder, &info);
    CreateTheoraYuvSurface(decoder);
    for (int64_t target : {info.frameCount / 2, info.frameCount - 1, (int64_t)0, info.frameCount / 3}) {
        SeekTheoraFrame(decoder, (int)target);
        ConvertTheoraFrame(decoder, 1, 1);
        StepTheoraFrames(decoder, 1);
        ConvertTheoraFrame(decoder, 1, 1);
    }
    DrawAfter(graph, 100);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (!FuzzLibraryStarted() || size > 0x7FFFFFFF) return 0;
    const std::string path = WriteFuzzFile("fuzz.ogv", data, size);
    // The movie's frames follow the clock: the fake one makes each run repeat exactly.
    PlatformTestUseFakeClock(true);
    const int graph = LoadGraphFile(path.c_str(), 0, 0, 0);
    if (graph != -1) {
        Play(graph);
        DestroyGraph(graph);
    }
    PlatformTestUseFakeClock(false);
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return 0;
}
