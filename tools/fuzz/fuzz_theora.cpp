// A libFuzzer-style entry point for the movie roads a program takes, linked with fuzz_driver.cpp:
// fuzz_theora corpus/ ... The input becomes a movie file that LoadGraphFile loads. An Ogg Theora
// movie (the decoder's open and index, the sound track as a stream sound) has its graph drawn as
// the fake clock moves on and around the movie's end, with the message pump refilling the sound,
// then the decoder is sought to its middle, last and first frames and converted to RGB and YUV
// each time. Any other movie plays through the DirectShow stand-in: its pictures converted and
// handed to the renderer, its sound resampled, the loop seeking it back to the start, each step
// waited for. The library starts once, headless.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "library/base/library.h"
#include "library/graphics/draw2d.h"
#include "library/graphics/graph.h"
#include "library/movie/movie.h"
#include "platform/testing.h"
#include "platform/testing/dshow.h"
#include "tools/fuzz/fuzz_library.h"

namespace {

void DrawAfter(int graph, ULONGLONG ms) {
    PlatformTestAdvanceFakeClockMs(ms);
    ProcessWindowMessages();
    DrawGraphAt(0, 0, graph, 0);
}

// The streaming threads do what is due at each step before the graph is drawn.
void PlayDirectShow(int graph, MOVIEREC *movie) {
    for (ULONGLONG ms : {0, 40, 300, 1000, 5000}) {
        PlatformTestAdvanceFakeClockMs(ms);
        DShowTestWaitSettled();
        ProcessWindowMessages();
        DrawGraphAt(0, 0, graph, 0);
        if (ms == 300) movie->playType |= MOVIE_PLAY_LOOP;
    }
}

void Play(int graph) {
    MOVIEREC *movie = GetMovieRecord(GetGraphEntry(graph)->boundMovie);
    if (!movie) return;
    if (!movie->theora) {
        PlayDirectShow(graph, movie);
        return;
    }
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
    // A picture conversion that wrote past its sample is a fault the sanitizers do not see.
    if (DShowTestSampleOverruns() != 0) {
        std::fprintf(stderr, "a picture conversion wrote past its sample\n");
        std::abort();
    }
    PlatformTestUseFakeClock(false);
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return 0;
}
