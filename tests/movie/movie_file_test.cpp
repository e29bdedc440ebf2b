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
        const int graph = LoadMovie(k.file);
        const ULONGLONG base = base_;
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

// Played whole, each picture comes over once and counts once as shown: none before the first
// (the picture the graph prerolls at the start is the first, not one more), and the last picture
// drawn on after the end counts no more. A handle with no frame callback counts its pictures too.
TEST_F(MovieFileTest, APlayedMovieCountsEachPictureOnce) {
    for (const FileKind &k : movies::FileKinds()) {
        SCOPED_TRACE(k.name);
        if (!WriteKind(k)) continue;
        DShowTestReset();
        const int graph = LoadMovie(k.file);
        ASSERT_NE(graph, -1) << LogBytes();
        MOVIEREC *rec = MovieOf(graph);
        EXPECT_EQ(rec->pictureCount, 0) << "nothing shown at the open";
        for (int n = 0; n < 30; n++) {
            At(base_, n * kFrameMs + kFrameMs / 2);
            ASSERT_EQ(Shown(graph, kWidth, kHeight), n);
            EXPECT_EQ(DShowTestDelivered(), n + 1);
            EXPECT_EQ(rec->pictureCount, n + 1) << "at picture " << n;
        }
        for (ULONGLONG after : {30 * kFrameMs + 100, 30 * kFrameMs + 500}) {
            At(base_, after);
            EXPECT_EQ(Shown(graph, kWidth, kHeight), 29);
        }
        EXPECT_EQ(rec->stopped, 1);
        EXPECT_EQ(DShowTestDelivered(), 30);
        EXPECT_EQ(rec->pictureCount, 30);
        EXPECT_EQ(DestroyGraph(graph), 0);

        const int movie = OpenMovie(k.file, nullptr, nullptr, 0);
        ASSERT_NE(movie, -1) << LogBytes();
        rec = GetMovieRecord(movie);
        ASSERT_EQ(PlayMovie(movie), 0);
        const ULONGLONG base = PlatformTestFakeClockMs();
        for (int n = 0; n < 30; n++) {
            At(base, n * kFrameMs + kFrameMs / 2);
            ASSERT_EQ(AdvanceMovieFrame(movie), 0);
        }
        EXPECT_EQ(rec->pictureCount, 30);
        EXPECT_EQ(CloseMovieHandle(movie), 0);
        EndLibrary();
    }
}

// The graph takes every picture from the decoder to its texture in one conversion, with no 24-bit
// picture on the way and one staging strip kept from picture to picture; the texture holds what
// the frame image holds when that is asked for. A frame callback of the program's own finds the
// frame image filled with every picture.
TEST_F(MovieFileTest, PicturesGoStraightToTheTextureAndTheFrameImageToACallbackThatAsks) {
    for (const FileKind &k : movies::FileKinds()) {
        SCOPED_TRACE(k.name);
        if (!WriteKind(k)) continue;
        DShowTestReset();
        const int graph = LoadMovie(k.file);
        ASSERT_NE(graph, -1) << LogBytes();
        MOVIEREC *rec = MovieOf(graph);
        const int movie = GetGraphEntry(graph)->boundMovie;
        D3D9TestRecordCalls(true);
        for (int n = 0; n < 10; n++) {
            At(base_, n * kFrameMs + kFrameMs / 2);
            ASSERT_EQ(Shown(graph, kWidth, kHeight), n);
        }
        int staging = 0;
        for (const std::string &call : D3D9TestTakeCalls())
            staging += call.rfind("CreateOffscreenPlainSurface(", 0) == 0;
        D3D9TestRecordCalls(false);
        EXPECT_EQ(staging, 1) << "one staging strip for all the pictures";
        EXPECT_EQ(DShowTestRgb24Conversions(), 0) << "no 24-bit picture on the way";
        EXPECT_EQ(TextureDiffersFromFrameImage(graph), 0);
        EXPECT_EQ(DShowTestRgb24Conversions(), 1) << "the frame image made when asked for";

        static MOVIEREC *seen;
        static int filled;
        seen = rec;
        filled = 0;
        ASSERT_EQ(SetMovieFrameCallback(
                      movie, [](int, int) { filled += seen->frameImage.pixels != nullptr; }, 0),
                  0);
        for (int n = 10; n < 15; n++) {
            At(base_, n * kFrameMs + kFrameMs / 2);
            AdvanceMovieFrame(movie);
        }
        EXPECT_EQ(filled, 5);
        EXPECT_EQ(DShowTestRgb24Conversions(), 6);
        EXPECT_EQ(DestroyGraph(graph), 0);
        EndLibrary();
    }
}

// A picture-only MPEG-1 file (B-frames, a keyframe every 12) plays to its end and stops; with the
// loop bit AdvanceMovieFrame seeks it back to 0 and runs it on; a seek into the middle of a group
// shows the picture of that time at once.
TEST_F(MovieFileTest, SeeksLoopsAndStopsAsTheMovieLayerDrivesThem) {
    FileKind k = movies::FileKinds()[1];
    k.spec.audioCodec.clear();
    const int graph = LoadKind(k);
    ASSERT_NE(graph, -1);
    const ULONGLONG base = base_;
    MOVIEREC *rec = MovieOf(graph);
    const int movie = GetGraphEntry(graph)->boundMovie;

    At(base, 29 * kFrameMs + 10);
    EXPECT_EQ(Shown(graph, kWidth, kHeight), 29);
    EXPECT_EQ(rec->stopped, 0) << "the last picture's time is not over";
    At(base, 30 * kFrameMs + 1);
    EXPECT_EQ(Shown(graph, kWidth, kHeight), 29);
    EXPECT_EQ(rec->stopped, 1);
    EXPECT_EQ(rec->wantsToPlay, 0);

    rec->playType |= MOVIE_PLAY_LOOP;
    ASSERT_EQ(PlayMovie(movie), 0);
    const ULONGLONG again = PlatformTestFakeClockMs();
    Shown(graph, kWidth, kHeight);  // the end seen once more: back to 0 and running
    EXPECT_EQ(rec->stopped, 0);
    At(again, 5);
    EXPECT_EQ(Shown(graph, kWidth, kHeight), 0);
    At(again, 7 * kFrameMs + 5);
    EXPECT_EQ(Shown(graph, kWidth, kHeight), 7);
    // Around the end again, without a word from the test: the loop goes on.
    At(again, 30 * kFrameMs + 1);
    Shown(graph, kWidth, kHeight);
    const ULONGLONG third = PlatformTestFakeClockMs();
    At(third, 3 * kFrameMs + 5);
    EXPECT_EQ(Shown(graph, kWidth, kHeight), 3);
    EXPECT_EQ(rec->stopped, 0);

    // Into the second group, past its keyframe: the picture of that time comes first.
    LONGLONG to = 17 * kFrameMs * 10000 + 100000;
    ASSERT_EQ(rec->seeking->SetPositions(&to, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning), S_OK);
    LONGLONG current = -1;
    rec->seeking->GetCurrentPosition(&current);
    EXPECT_EQ(current, to);
    const ULONGLONG seeked = PlatformTestFakeClockMs();
    At(seeked, 0);
    EXPECT_EQ(Shown(graph, kWidth, kHeight), 17);
    At(seeked, 2 * kFrameMs);
    EXPECT_EQ(Shown(graph, kWidth, kHeight), 19);
    EXPECT_EQ(DestroyGraph(graph), 0);
}

// Pausing holds the picture and the position however long the pause lasts; resuming goes on from
// there. Stop goes back to the start.
TEST_F(MovieFileTest, PauseAndResumeKeepThePosition) {
    const int graph = LoadKind(movies::FileKinds()[0]);
    ASSERT_NE(graph, -1);
    MOVIEREC *rec = MovieOf(graph);
    const int movie = GetGraphEntry(graph)->boundMovie;
    const ULONGLONG base = base_;
    At(base, 10 * kFrameMs + 20);
    EXPECT_EQ(Shown(graph, kWidth, kHeight), 10);
    LONGLONG before = 0, after = 0;
    rec->seeking->GetCurrentPosition(&before);
    EXPECT_EQ(before, (10 * kFrameMs + 20) * 10000);

    ASSERT_EQ(PauseMovie(movie, 0), 0);
    EXPECT_EQ(rec->stopped, 1);
    At(base, 10 * kFrameMs + 20 + 5000);
    EXPECT_EQ(Shown(graph, kWidth, kHeight), 10);
    rec->seeking->GetCurrentPosition(&after);
    EXPECT_EQ(after, before);

    const ULONGLONG resumed = PlatformTestFakeClockMs();
    ASSERT_EQ(PlayMovie(movie), 0);
    At(resumed, 2 * kFrameMs);
    EXPECT_EQ(Shown(graph, kWidth, kHeight), 12);
    // The window's deactivation and activation do the same to every movie.
    PauseAllMovies();
    At(resumed, 2 * kFrameMs + 3000);
    EXPECT_EQ(Shown(graph, kWidth, kHeight), 12);
    const ULONGLONG reactivated = PlatformTestFakeClockMs();
    ResumeAllMovies();
    At(reactivated, kFrameMs);
    EXPECT_EQ(Shown(graph, kWidth, kHeight), 13);

    ASSERT_EQ(rec->control->Stop(), S_OK);
    rec->seeking->GetCurrentPosition(&after);
    EXPECT_EQ(after, 0);
    const ULONGLONG restarted = PlatformTestFakeClockMs();
    ASSERT_EQ(rec->control->Run(), S_OK);
    At(restarted, kFrameMs / 2);
    EXPECT_EQ(Shown(graph, kWidth, kHeight), 0);
    EXPECT_EQ(DestroyGraph(graph), 0);
}

// The mix's level over a span of captured stereo frames (root mean square of the left channel).
double Level(const int16_t *frames, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; i++) sum += (double)frames[2 * i] * frames[2 * i];
    return to > from ? std::sqrt(sum / (double)(to - from)) : 0;
}

// The sound track reaches the mixed output from the time the graph runs, in step with the
// pictures (the tone starts at 0.4 s), and the graph's volume scales it; a file without one plays
// silent.
TEST_F(MovieFileTest, TheSoundTrackPlaysInStepAndFollowsTheVolume) {
    for (const FileKind &kind : movies::FileKinds()) {
        SCOPED_TRACE(kind.name);
        FileKind k = kind;
        k.spec.frames = 50;
        k.spec.toneStart = 0.4;
        if (!WriteKind(k)) continue;
        const int graph = LoadMovie(k.file);
        ASSERT_NE(graph, -1);
        MOVIEREC *rec = MovieOf(graph);
        const ULONGLONG base = base_;
        At(base, 0);
        SoundTestStartCapture();
        for (ULONGLONG ms = 10; ms < 1000; ms += 10) At(base, ms);
        EXPECT_EQ(Shown(graph, kWidth, kHeight), 24) << "frame 25 begins at 1 s";
        size_t count = 0;
        const int16_t *mix = SoundTestCaptured(&count);
        ASSERT_GE(count, 44100u * 99 / 100);
        size_t onset = 0;
        while (onset < count && std::abs(mix[2 * onset]) < 2000) onset++;
        EXPECT_NEAR((double)onset / 44100.0, 0.4, 0.03) << "the tone's start in the mix";
        const double full = Level(mix, 22050, 44100);
        EXPECT_NEAR(full, 0.5 * 32767 / std::sqrt(2.0), 2500.0);

        ASSERT_EQ(rec->audio->put_Volume(-2000), S_OK);  // -20 dB
        LONG volume = 0;
        rec->audio->get_Volume(&volume);
        EXPECT_EQ(volume, -2000);
        EXPECT_EQ(rec->audio->put_Volume(1), E_INVALIDARG);
        SoundTestStartCapture();
        for (ULONGLONG ms = 1010; ms <= 1500; ms += 10) At(base, ms);
        mix = SoundTestCaptured(&count);
        ASSERT_GE(count, 20000u);
        EXPECT_NEAR(Level(mix, 4410, count), full / 10, full / 40) << "a tenth of the level";
        SoundTestStopCapture();
        EXPECT_EQ(DestroyGraph(graph), 0);
        EndLibrary();
    }

    FileKind silent = movies::FileKinds()[0];
    silent.spec.audioCodec.clear();
    ASSERT_TRUE(WriteKind(silent));
    const int graph = LoadMovie(silent.file);
    ASSERT_NE(graph, -1);
    const ULONGLONG base = base_;
    At(base, 0);
    SoundTestStartCapture();
    for (ULONGLONG ms = 10; ms <= 300; ms += 10) At(base, ms);
    EXPECT_EQ(MovieOf(graph)->audio->put_Volume(-500), S_OK);
    size_t count = 0;
    const int16_t *mix = SoundTestCaptured(&count);
    EXPECT_EQ(Level(mix, 0, count), 0.0);
    SoundTestStopCapture();
    EXPECT_EQ(DestroyGraph(graph), 0);
}

// A sound track longer than the pictures (2 s against 1.2 s) is heard to its end in every kind,
// the last picture held meanwhile, and the movie ends after it: an AVI file's PCM track has no
// duration of its own in the container, only its length in its header.
TEST_F(MovieFileTest, ASoundTrackLongerThanThePicturesIsHeardToItsEnd) {
    for (const FileKind &kind : movies::FileKinds()) {
        SCOPED_TRACE(kind.name);
        FileKind k = kind;
        k.spec.audioSeconds = 2.0;
        if (!WriteKind(k)) continue;
        const int graph = LoadMovie(k.file);
        ASSERT_NE(graph, -1);
        MOVIEREC *rec = MovieOf(graph);
        EXPECT_NEAR((double)rec->stopPosition, 2e7, 0.6e6) << "as long as the sound";
        At(base_, 0);
        SoundTestStartCapture();
        ULONGLONG endedAt = 0;
        for (ULONGLONG ms = 10; ms <= 2500 && !endedAt; ms += 10) {
            At(base_, ms);
            const int shown = Shown(graph, kWidth, kHeight);
            if (ms >= 30 * kFrameMs + 20) { EXPECT_EQ(shown, 29) << ms << " ms"; }
            if (rec->stopped) endedAt = ms;
        }
        size_t count = 0;
        const int16_t *mix = SoundTestCaptured(&count);
        ASSERT_GE(count, 44100u * 19 / 10) << "mixed while the sound plays";
        EXPECT_NEAR(Level(mix, 44100 * 13 / 10, 44100 * 19 / 10), 0.5 * 32767 / std::sqrt(2.0), 2500.0)
            << "the sound after the last picture";
        EXPECT_NEAR((double)endedAt, 2000, 80) << "ends after the sound";
        SoundTestStopCapture();
        EXPECT_EQ(DestroyGraph(graph), 0);
        EndLibrary();
    }
}

// A stop position short of the end ends the pictures and the sound there.
TEST_F(MovieFileTest, AStopPositionShortOfTheEndEndsPicturesAndSoundThere) {
    const int graph = LoadKind(movies::FileKinds()[0]);
    ASSERT_NE(graph, -1);
    MOVIEREC *rec = MovieOf(graph);
    LONGLONG stop = 10 * kFrameMs * 10000;
    ASSERT_EQ(rec->seeking->SetPositions(nullptr, AM_SEEKING_NoPositioning, &stop, AM_SEEKING_AbsolutePositioning),
              S_OK);
    rec->stopPosition = stop;  // as the movie layer reads it at open
    for (ULONGLONG ms = 10; ms <= 10 * kFrameMs + 20; ms += 10) At(base_, ms);
    EXPECT_EQ(Shown(graph, kWidth, kHeight), 9);
    EXPECT_EQ(rec->stopped, 1);
    LONGLONG current = 0;
    rec->seeking->GetCurrentPosition(&current);
    EXPECT_EQ(current, stop);
    SoundTestStartCapture();
    At(base_, 800);
    SoundTestRender(22050);  // nothing in the graph calls the sound buffer any more: mixed by hand
    size_t count = 0;
    const int16_t *mix = SoundTestCaptured(&count);
    EXPECT_GE(count, 22050u);
    EXPECT_EQ(Level(mix, 0, count), 0.0) << "no sound after the stop";
    SoundTestStopCapture();
    EXPECT_EQ(DestroyGraph(graph), 0);
}

// A movie handle that no graph draws, as a program drives it through the public calls: the pump
// alone does not move it, and AdvanceMovieFrame once a frame calls back with every picture in
// order, for an Ogg Theora file with its sound and for a file DirectShow plays, until it ends.
TEST_F(MovieFileTest, ABareMovieHandleAdvancedOnceAFrameCallsBackEveryPicture) {
    TheoraSpec theora;
    theora.frames = 30;  // 1 s
    theora.sound = true;
    WriteFile("clip.ogv", EncodeOggTheora(theora));
    const FileKind avi = movies::FileKinds()[0];  // 30 frames at 25 a second
    ASSERT_TRUE(WriteKind(avi));
    struct Case {
        const char *file;
        int frames, width, height;
    } cases[] = {{"clip.ogv", 30, 100, 75}, {avi.file, 30, kWidth, kHeight}};
    // What each call back shows: the number the movie's present picture carries.
    static std::vector<int> seen;
    static int values;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        Start(false, 32);
        int width = 0, height = 0;
        const int movie = OpenMovie(c.file, &width, &height, 0);
        ASSERT_NE(movie, -1) << LogBytes();
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        seen.clear();
        values = 0;
        ASSERT_EQ(SetMovieFrameCallback(
                      movie,
                      [](int m, int value) {
                          MOVIEREC *rec = GetMovieRecord(m);
                          if (rec->theora) ConvertTheoraFrame(rec->decoder, 1, 0);
                          BASEIMAGE *image = rec->frameImageRef;
                          auto rgb = [&](int x, int y) { return ReadPixelARGB(image, x, y) & 0xFFFFFF; };
                          auto bright = [&](int x, int y) {
                              const uint32_t p = rgb(x, y);
                              return (int)(((p >> 16 & 255) + (p >> 8 & 255) + (p & 255)) / 3);
                          };
                          seen.push_back(rec->theora ? ReadTheoraPatternNumber(image->width, image->height, bright)
                                                     : ReadMoviePatternNumber(image->width, image->height, rgb));
                          values += value == 7;
                      },
                      7),
                  0);
        ASSERT_EQ(PlayMovie(movie), 0);
        const ULONGLONG base = PlatformTestFakeClockMs();
        for (int i = 0; i < 10; i++) ProcessWindowMessages();
        EXPECT_TRUE(seen.empty()) << "the pump alone moves no movie";
        MOVIEREC *rec = GetMovieRecord(movie);
        ULONGLONG ms = 0;
        while (!rec->stopped && ms < 3000) {
            At(base, ms += 10);
            ProcessWindowMessages();
            ASSERT_EQ(AdvanceMovieFrame(movie), 0);
        }
        EXPECT_EQ(rec->stopped, 1) << "ended";
        EXPECT_LT(ms, 1500u);
        std::vector<int> pictures;
        for (int n : seen)
            if (pictures.empty() || pictures.back() != n) pictures.push_back(n);
        std::vector<int> every(c.frames);
        for (int n = 0; n < c.frames; n++) every[(size_t)n] = n;
        EXPECT_EQ(pictures, every);
        EXPECT_EQ(values, (int)seen.size()) << "the callback gets its value";
        EXPECT_EQ(CloseMovieHandle(movie), 0);
        EXPECT_EQ(AdvanceMovieFrame(movie), -1) << "closed";
        EndLibrary();
    }
}

class MovieFileRefusalTest : public MovieFileTest {
protected:
    void SetUp() override {
        MovieFileTest::SetUp();
        // Temporary copies are made here, where the test can see them.
        const char *tmp = getenv("TMPDIR");
        savedTmp_ = tmp ? tmp : "";
        hadTmp_ = tmp != nullptr;
        setenv("TMPDIR", dir_.c_str(), 1);
    }
    void TearDown() override {
        MovieFileTest::TearDown();
        if (hadTmp_) setenv("TMPDIR", savedTmp_.c_str(), 1);
        else unsetenv("TMPDIR");
    }
    int TempFilesLeft() const {
        int n = 0;
        for (const auto &e : std::filesystem::directory_iterator(dir_)) n += e.path().extension() == ".tmp" ? 1 : 0;
        return n;
    }

    std::string savedTmp_;
    bool hadTmp_ = false;
};

// A movie inside an archive is not where the graph reads: it plays from the temporary copy, which
// goes at close.
TEST_F(MovieFileRefusalTest, AMovieInAnArchivePlaysFromATemporaryCopy) {
    const FileKind k = movies::FileKinds()[0];
    ASSERT_TRUE(WriteKind(k));
    ASSERT_TRUE(WriteKlaFile(dir_ / "data.kla", KlaFolder("", {KlaFile("clip.avi", ReadBytes(k.file))}), KlaOptions{}));
    std::filesystem::remove(dir_ / k.file);
    const int graph = LoadMovie("data\\clip.avi");
    const ULONGLONG base = base_;
    ASSERT_NE(graph, -1);
    EXPECT_FALSE(LogHas("ムービーファイルオープン処理時にエラーが発生しました"));
    std::vector<DShowTestRenderCall> calls = DShowTestRenderCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].size, -1);
    EXPECT_EQ(calls[1].size, (long long)movies::EncodedMovie(k.spec).size());
    EXPECT_EQ(MovieOf(graph)->tempFile, 1);
    EXPECT_EQ(TempFilesLeft(), 1);
    At(base, 5 * kFrameMs + 20);
    EXPECT_EQ(Shown(graph, kWidth, kHeight), 5);
    EXPECT_EQ(DestroyGraph(graph), 0);
    EXPECT_EQ(TempFilesLeft(), 0);
}

// What the libraries cannot open or decode fails RenderFile (once more from a copy): the movie
// layer's lines, no graph, thread or copy left.
TEST_F(MovieFileRefusalTest, FilesThatDoNotDecodeAreRefusedWithTheLines) {
    const std::vector<uint8_t> movie = movies::EncodedMovie(movies::FileKinds()[0].spec);
    ASSERT_FALSE(movie.empty());
    std::vector<uint8_t> text(4000);
    for (size_t i = 0; i < text.size(); i++) text[i] = (uint8_t)('a' + i % 26);
    // An AVI header whose stream data is gone, and one whose every picture is noise.
    std::vector<uint8_t> headerOnly(movie.begin(), movie.begin() + 600);
    std::vector<uint8_t> noise = movie;
    for (size_t i = 600; i < noise.size(); i++) noise[i] = (uint8_t)(i * 2654435761u >> 13);
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"text", text},
        {"an AVI header alone", headerOnly},
        {"noise after the AVI header", noise},
        {"an empty file", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DShowTestReset();
        WriteFile("bad.avi", c.bytes);
        Start(false, 32);
        const size_t logFrom = LogBytes().size();
        EXPECT_EQ(LoadGraphFile("bad.avi", 0, 0, 0), -1);
        const std::string log = LogBytes().substr(logFrom);
        EXPECT_NE(log.find("ファイル:bad.avi が開けませんでした"), std::string::npos) << log;
        EXPECT_NE(log.find("ムービーファイルオープン処理時にエラーが発生しました"), std::string::npos);
        EXPECT_EQ(DShowTestRenderCalls().size(), 2u) << "tried once more from a copy";
        EXPECT_EQ(DShowTestLiveGraphs(), 0);
        EXPECT_EQ(TempFilesLeft(), 0);
        EXPECT_EQ(PlatformTestLiveThreadCount(), threads_);
        EndLibrary();
    }
}

}  // namespace
