// Real movie files through the DirectShow stand-in, as the library opens them: each kind's
// pictures at their times, seeking, looping and stopping as AdvanceMovieFrame drives them, pause
// and resume, the sound track's volume and timing in the mixed output, files from an archive
// through the temporary copy, and refusals.
#include "tests/movie/movie_file_fixture.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "library/movie/movie_internal.h"
#include "platform/testing/sound.h"
#include "tools/kla/kla_writer.h"

namespace {

using movies::FileKind;

constexpr int kWidth = 160, kHeight = 120;
constexpr ULONGLONG kFrameMs = 40;  // 25 frames a second

// Each kind opens through LoadGraphFile with its size and length, and every picture reaches the
// graph while its time lasts, with its colours.
TEST_F(MovieFileTest, EachKindShowsEveryFrameAtItsTime) {
    for (const FileKind &k : movies::FileKinds()) {
        SCOPED_TRACE(k.name);
        if (!WriteKind(k)) continue;
        Start(false, 32);
        const ULONGLONG base = PlatformTestFakeClockMs();
        const int graph = LoadGraphFile(k.file, 0, 0, 0);
        ASSERT_NE(graph, -1) << LogBytes();
        MOVIEREC *rec = MovieOf(graph);
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(rec->theora, 0);
        EXPECT_EQ(rec->width, kWidth);
        EXPECT_EQ(rec->height, kHeight);
        EXPECT_NEAR((double)rec->frameTime, 1.2e7, 0.5e6) << "30 frames at 25 a second";
        EXPECT_EQ(rec->stopPosition, rec->frameTime);
        for (int n = 0; n < 30; n++) {
            At(base, n * kFrameMs + kFrameMs / 2);
            uint32_t colour = 0;
            ASSERT_EQ(Shown(graph, kWidth, kHeight, &colour), n) << "at " << n * kFrameMs + kFrameMs / 2 << " ms";
            EXPECT_TRUE(MovieColourNear(colour, MoviePatternColour(n)))
                << std::hex << colour << " for " << MoviePatternColour(n);
        }
        EXPECT_EQ(rec->stopped, 0);
        At(base, 30 * kFrameMs + 100);
        Shown(graph, kWidth, kHeight);
        EXPECT_EQ(rec->stopped, 1) << "the end reached";
        EXPECT_EQ(rec->wantsToPlay, 0);
        EXPECT_EQ(DestroyGraph(graph), 0);
        EXPECT_EQ(PlatformTestLiveThreadCount(), threads_);
        EndLibrary();
    }
}

}  // namespace
