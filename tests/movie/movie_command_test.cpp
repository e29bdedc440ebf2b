// Movie files as ffmpeg's command line makes them with its defaults: containers whose start time or
// first picture's time is not 0 (Matroska and WebM behind a sound encoder's delay, MPEG-TS behind
// its mux delay with x264's B-frames, ASF behind its preroll). Each plays from its first picture,
// the one the decoder itself makes first, every frame at its time and in order, its sound from the
// start, again after a stop, and from the middle after a seek.
#include "tests/movie/movie_file_fixture.h"

#include <cmath>
#include <cstdlib>

#include "library/movie/movie_internal.h"
#include "platform/testing/sound.h"
#include "tools/movwrite/movie_command.h"
#include "tools/movwrite/movie_read.h"

// Parameters print as their names.
void PrintTo(const MovieCommandKind &k, std::ostream *out) { *out << k.name; }

namespace {

constexpr int kWidth = 160, kHeight = 120, kFrames = 50;
constexpr ULONGLONG kFrameMs = 40;  // 25 frames a second
constexpr double kToneStart = 0.1;

class MovieCommandTest : public MovieFileTest, public ::testing::WithParamInterface<MovieCommandKind> {
protected:
    // The clock moves on from *ms to `to` after `base` in steps of 10 ms at most, so that the
    // sound is fed as it plays.
    static void StepTo(ULONGLONG base, ULONGLONG *ms, ULONGLONG to) {
        if (*ms >= to) At(base, *ms);
        while (*ms < to) At(base, *ms = std::min(*ms + 10, to));
    }
};

// The mix's first sample past a tenth of full scale, in seconds.
double Onset(const int16_t *frames, size_t count) {
    size_t at = 0;
    while (at < count && std::abs(frames[2 * at]) < 3277) at++;
    return (double)at / 44100.0;
}

TEST_P(MovieCommandTest, PlaysFromItsFirstPictureEveryFrameInOrderWithItsSound) {
    const MovieCommandKind &k = GetParam();
    if (!MovieCommandHasEncoders(k))
        GTEST_SKIP() << "ffmpeg's command line with the " << k.video << " and " << k.audio << " encoders";
    MovieSpec spec;
    spec.frames = kFrames;
    spec.toneStart = kToneStart;
    const std::vector<uint8_t> bytes = EncodeMovieByCommand(k, spec);
    ASSERT_FALSE(bytes.empty());
    WriteFile(k.file, bytes);
    MoviePicture first;
    ASSERT_TRUE(ReadFirstMoviePicture((dir_ / k.file).string(), &first));
    ASSERT_EQ(first.width, kWidth);
    ASSERT_EQ(ReadMoviePatternNumber(kWidth, kHeight, [&](int x, int y) { return first.At(x, y); }), 0);
    int cx, cy;
    MoviePatternColourPoint(kWidth, kHeight, &cx, &cy);
    // Frame n starts n frames after the first picture's time.
    const ULONGLONG firstMs = (ULONGLONG)std::lround(std::max(first.seconds, 0.0) * 1000);

    const int graph = LoadMovie(k.file);
    ASSERT_NE(graph, -1) << LogBytes();
    MOVIEREC *rec = MovieOf(graph);
    const ULONGLONG base = base_;
    At(base, 0);
    uint32_t colour = 0;
    EXPECT_EQ(Shown(graph, kWidth, kHeight, &colour), 0) << "the first picture at once";
    EXPECT_TRUE(MovieColourNear(colour, first.At(cx, cy))) << std::hex << colour << " for " << first.At(cx, cy);

    SoundTestStartCapture();
    std::vector<int> shown;
    ULONGLONG ms = 0;
    for (int n = 0; n < kFrames; n++) {
        StepTo(base, &ms, firstMs + n * kFrameMs + kFrameMs / 2);
        shown.push_back(Shown(graph, kWidth, kHeight, &colour));
        if (shown.back() == n) {
            EXPECT_TRUE(MovieColourNear(colour, MoviePatternColour(n)))
                << "frame " << n << ": " << std::hex << colour << " for " << MoviePatternColour(n);
        }
    }
    std::vector<int> every(kFrames);
    for (int n = 0; n < kFrames; n++) every[(size_t)n] = n;
    EXPECT_EQ(shown, every) << "each frame at its time";
    size_t count = 0;
    const int16_t *mix = SoundTestCaptured(&count);
    ASSERT_GE(count, 44100u);
    // The tone starts as long after the first picture as in the frames fed to the encoder (a
    // sound encoder's delay moves both).
    EXPECT_NEAR(Onset(mix, count), first.seconds + kToneStart, 0.025) << "the tone's start in the mix";
    SoundTestStopCapture();

    At(base, firstMs + kFrames * kFrameMs + 200);
    Shown(graph, kWidth, kHeight);
    EXPECT_EQ(rec->stopped, 1) << "the end reached";

    // Stopped (back to the start) and run again: its first picture once more, and on in order.
    ASSERT_EQ(rec->control->Stop(), S_OK);
    const ULONGLONG again = PlatformTestFakeClockMs();
    ASSERT_EQ(rec->control->Run(), S_OK);
    ms = 0;
    StepTo(again, &ms, 0);
    EXPECT_EQ(Shown(graph, kWidth, kHeight), 0);
    StepTo(again, &ms, firstMs + 10 * kFrameMs + kFrameMs / 2);
    EXPECT_EQ(Shown(graph, kWidth, kHeight), 10);

    // Sought into the middle: the picture of that time at once, and on from there.
    LONGLONG to = (LONGLONG)(firstMs + 37 * kFrameMs + 5) * 10000;
    ASSERT_EQ(rec->seeking->SetPositions(&to, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning), S_OK);
    const ULONGLONG seeked = PlatformTestFakeClockMs();
    ms = 0;
    StepTo(seeked, &ms, 0);
    EXPECT_EQ(Shown(graph, kWidth, kHeight), 37);
    StepTo(seeked, &ms, 2 * kFrameMs);
    EXPECT_EQ(Shown(graph, kWidth, kHeight), 39);
    EXPECT_EQ(DestroyGraph(graph), 0);
}

INSTANTIATE_TEST_SUITE_P(CommandLineFiles, MovieCommandTest, ::testing::ValuesIn(MovieCommandKinds()),
                         [](const ::testing::TestParamInfo<MovieCommandKind> &info) {
                             return std::string(info.param.name);
                         });

// A long WebM movie played through: the demuxer notes a seek hint for every sound packet it reads
// (about 43 a second of Vorbis), and those it keeps stay bounded however long the movie plays.
TEST_F(MovieFileTest, ALongWebmMovieKeepsItsSeekHintsBounded) {
    const MovieCommandKind *webm = nullptr;
    for (const MovieCommandKind &k : MovieCommandKinds())
        if (std::string(k.name) == "Vp8VorbisInWebm") webm = &k;
    ASSERT_NE(webm, nullptr);
    if (!MovieCommandHasEncoders(*webm)) GTEST_SKIP() << "ffmpeg's command line with the libvpx and libvorbis encoders";
    constexpr int kSeconds = 180;
    MovieSpec spec;
    spec.container = webm->container;
    spec.videoCodec = webm->video;
    spec.audioCodec = webm->audio;
    spec.fps = 2;  // few pictures: the sound's packets are what is counted
    spec.frames = kSeconds * spec.fps;
    // One encoder thread: many are slower on a busy machine.
    const std::vector<uint8_t> bytes = EncodeMovieByCommand(spec, {"-threads", "1"});
    ASSERT_FALSE(bytes.empty());
    WriteFile(webm->file, bytes);
    const int graph = LoadMovie(webm->file);
    ASSERT_NE(graph, -1) << LogBytes();
    MOVIEREC *rec = MovieOf(graph);
    ULONGLONG ms = 0;
    while (!rec->stopped && ms < (kSeconds + 5) * 1000) {
        At(base_, ms += 500);  // a picture a step
        Shown(graph, kWidth, kHeight);
    }
    EXPECT_EQ(rec->stopped, 1) << "played to its end";
    EXPECT_GE(rec->pictureCount, spec.frames - 1);
    // 64 KiB of 24-byte entries, where the sound alone brings over 7,000.
    EXPECT_LE(DShowTestMostIndexEntries(), 2731);
    EXPECT_GT(DShowTestMostIndexEntries(), 1000) << "the hints are counted";
    EXPECT_EQ(DestroyGraph(graph), 0);
}

}  // namespace
