// A movie loaded as a graph in a started library, on the Direct3D stand-in and on the software
// screen: the drawn graph follows the clock or the movie's own sound track, and the window's
// activation pauses and resumes it.
#include "tests/movie/movie_library_fixture.h"

#include "library/graphics/graphics_state.h"
#include "library/sound/sound.h"
#include "library/sound/sound_state.h"
#include "platform/testing/sound.h"
#include "tools/kla/kla_writer.h"

#include <algorithm>
#include <cstdlib>

namespace {

using MovieGraphTest = MovieLibraryTest;

// The frame a movie of 30 frames a second shows at a sound time.
int FrameAtSoundTime(int playMs, int frames) {
    int64_t passStart = 0;
    return MovieFrameAtTime((int64_t)playMs * 1000, 30.0, frames, 0, 0, &passStart);
}

TEST_F(MovieGraphTest, DrawnGraphFollowsTheClockAndTheWindowsActivation) {
    TheoraSpec spec;
    spec.frames = 100;
    WriteFile("movie.ogv", EncodeOggTheora(spec));
    // The 32-bit software screen takes the frame's rows as they are; with option 2, or on a 16-bit
    // screen, they are converted.
    struct Case {
        const char *name;
        bool software;
        int bits, option;
    } cases[] = {
        {"Direct3D", false, 16, 0},
        {"software, 16 bits", true, 16, 0},
        {"software, 32 bits", true, 32, 0},
        {"software, 32 bits, option 2", true, 32, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.software, c.bits);
        const int graph = LoadGraphFile("movie.ogv", 0, 0, c.option);
        ASSERT_NE(graph, -1);
        int w = 0, h = 0;
        GetGraphSize(graph, &w, &h);
        EXPECT_EQ(w, 100);
        EXPECT_EQ(h, 75);
        MOVIEREC *rec = MovieOf(graph);
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(rec->stopped, 0) << "the loader starts the movie";
        // The sound track is tried whatever the file holds: a silent movie has none, and the
        // stream sound's set-up failure is logged.
        EXPECT_EQ(rec->sound, -1) << "a movie without a sound track";
        EXPECT_TRUE(LogHas("音声データのオープンに失敗しました"));
        EXPECT_TRUE(LogHas("右記のＷＡＶファイルのセットアップに失敗しました：movie.ogv \r\n"));
        EXPECT_EQ(DrawnFrame(graph), 0);
        PlatformTestAdvanceFakeClockMs(2500);
        EXPECT_EQ(DrawnFrame(graph), 75);

        PlatformTestInjectActivation(GetMainWindow(), false);
        EXPECT_EQ(rec->stopped, 1);
        EXPECT_EQ(GetTheoraFrameNumber(rec->decoder), 75);
        PlatformTestAdvanceFakeClockMs(3000);
        PlatformTestInjectActivation(GetMainWindow(), true);
        EXPECT_EQ(rec->stopped, 0);
        EXPECT_EQ(DrawnFrame(graph), 75) << "resumed at the frame it paused on";
        PlatformTestAdvanceFakeClockMs(500);
        EXPECT_EQ(DrawnFrame(graph), 90);

        EXPECT_EQ(DestroyGraph(graph), 0);
        EndLibrary();
    }
}

TEST_F(MovieGraphTest, TheSoundTrackPlaysAsAStreamSoundAndPacesTheFrames) {
    TheoraSpec spec;
    spec.frames = 100;
    spec.sound = true;
    spec.soundRate = 44100;
    WriteFile("movie.ogv", EncodeOggTheora(spec));
    Start(false);
    const int graph = LoadGraphFile("movie.ogv", 0, 0, 0);
    ASSERT_NE(graph, -1);
    MOVIEREC *rec = MovieOf(graph);
    ASSERT_NE(rec->sound, -1);
    EXPECT_EQ(IsSoundHandlePlaying(rec->sound), 1);
    EXPECT_EQ(GetSoundRec(rec->sound)->streamFlag, 1);
    SoundTestStartCapture();
    for (int ms = 0; ms < 1000; ms += 50) {
        PlatformTestAdvanceFakeClockMs(50);
        ProcessWindowMessages();
    }
    SoundTestStopCapture();
    size_t frames = 0;
    const int16_t *mixed = SoundTestCaptured(&frames);
    int peak = 0;
    for (size_t i = 0; i < 2 * frames; i++) peak = std::max(peak, std::abs((int)mixed[i]));
    EXPECT_GE(frames, 44100u * 95 / 100);
    EXPECT_NEAR(peak, 16384, 1200) << "the track's tone at half scale is heard";
    const int playMs = GetSoundHandlePlayTime(rec->sound);
    EXPECT_NEAR(playMs, 1000, 25);
    EXPECT_EQ(DrawnFrame(graph), FrameAtSoundTime(playMs, 100));

    // The sound's end stops a movie that does not loop, once the last frame is shown.
    for (int ms = 0; ms < 3000; ms += 50) {
        PlatformTestAdvanceFakeClockMs(50);
        ProcessWindowMessages();
    }
    EXPECT_EQ(IsSoundHandlePlaying(rec->sound), 0);
    EXPECT_EQ(DrawnFrame(graph), 99);
    EXPECT_EQ(rec->stopped, 0) << "the draw that reaches the last frame shows it";
    EXPECT_EQ(DrawnFrame(graph), 99);
    EXPECT_EQ(rec->stopped, 1);
    EXPECT_EQ(rec->wantsToPlay, 0);
}

// Inside an archive the decode thread and the sound track's refills read one archive file: each
// read runs whole, so both get their own bytes (the thread-sanitizer build watches this too).
TEST_F(MovieGraphTest, AMovieWithSoundPlaysFromAnArchive) {
    TheoraSpec spec;
    spec.frames = 60;
    spec.sound = true;
    ASSERT_TRUE(
        WriteKlaFile(dir_ / "data.kla", KlaFolder("", {KlaFile("movie.ogv", EncodeOggTheora(spec))}), KlaOptions{}));
    Start(false);
    const int graph = LoadGraphFile("data\\movie.ogv", 0, 0, 0);
    ASSERT_NE(graph, -1);
    MOVIEREC *rec = MovieOf(graph);
    ASSERT_NE(rec->sound, -1);
    for (int ms = 0; ms < 1500; ms += 20) {
        PlatformTestAdvanceFakeClockMs(20);
        ProcessWindowMessages();
        const int frame = DrawnFrame(graph);
        ASSERT_EQ(frame, FrameAtSoundTime(GetSoundHandlePlayTime(rec->sound), 60)) << ms << " ms";
    }
    EXPECT_GE(GetTheoraFrameNumber(rec->decoder), 40);
}

}  // namespace

// On a 32-bit Direct3D screen the frame goes from the decoder straight into the graph's texture:
// the drawn graph holds the decoder's own pixels, frame after frame, and a graph drawn over, or
// filled, shows the movie's frame again at its next draw as it did before.
TEST_F(MovieGraphTest, ThirtyTwoBitGraphHoldsTheDecodersPixelsAndIsRedrawnAfterADrawOver) {
    TheoraSpec spec;
    spec.frames = 100;
    WriteFile("movie.ogv", EncodeOggTheora(spec));
    Start(false, 32);
    const int graph = LoadGraphFile("movie.ogv", 0, 0, 0);
    ASSERT_NE(graph, -1);
    MOVIEREC *rec = MovieOf(graph);
    ASSERT_NE(rec, nullptr);
    // Every drawn pixel against the decoder's own conversion of the frame.
    auto mismatches = [&] {
        ClearDrawTarget();
        EXPECT_EQ(DrawGraphAt(0, 0, graph, 0), 0);
        FlushVertexBatch();
        ConvertTheoraFrame(rec->decoder, 1, 0);
        const BASEIMAGE *image = GetTheoraImage(rec->decoder);
        int wrong = 0;
        for (int y = 0; y < 75; y++)
            for (int x = 0; x < 100; x++) {
                uint32_t want;
                memcpy(&want, image->pixels + (size_t)y * image->pitch + (size_t)x * 4, 4);
                wrong += (D3D9TestReadPixel(g_graphics.deviceState.backBuffer, x, y) & 0xFFFFFF) != (want & 0xFFFFFF);
            }
        return wrong;
    };
    EXPECT_EQ(mismatches(), 0);
    EXPECT_EQ(DrawnFrame(graph), 0);
    PlatformTestAdvanceFakeClockMs(2500);
    EXPECT_EQ(mismatches(), 0);
    EXPECT_EQ(DrawnFrame(graph), 75);

    // The same frame again after the graph was filled, and after it was a draw target.
    EXPECT_EQ(FillGraphColour(graph, 255, 0, 0, 255), 0);
    EXPECT_EQ(mismatches(), 0);
    EXPECT_EQ(SetDrawTarget(graph), 0);
    EXPECT_EQ(ClearDrawTarget(), 0);
    EXPECT_EQ(SetDrawTarget(BACK_PAGE), 0);
    EXPECT_EQ(mismatches(), 0);
    EXPECT_EQ(DrawnFrame(graph), 75);
    EXPECT_EQ(DestroyGraph(graph), 0);
}

namespace {

// Movies of 4 s of pictures with a sound track.
class MovieSoundTrackTest : public MovieLibraryTest {
protected:
    static constexpr int kFrames = 120;  // 4 s at 30 a second

    // The movie with `soundSeconds` of sound (0: as long as the pictures), loaded as a graph in a
    // started library; -1 when it or its sound track is refused.
    int LoadWithSound(double soundSeconds) {
        TheoraSpec spec;
        spec.frames = kFrames;
        spec.sound = true;
        spec.soundSeconds = soundSeconds;
        WriteFile("movie.ogv", EncodeOggTheora(spec));
        Start(false);
        const int graph = LoadGraphFile("movie.ogv", 0, 0, 0);
        const bool withSound = graph != -1 && MovieOf(graph)->sound != -1;
        EXPECT_TRUE(withSound) << "a movie with its sound track";
        return withSound ? graph : -1;
    }

    // Draws the movie every 10 ms for one and a half times its longer track (two and a half
    // looping): every picture of a pass is drawn at its time, in order, and the movie ends after
    // the longer track, or, looping, starts again after it with both tracks.
    void PlayThrough(double soundSeconds, bool loop) {
        const int graph = LoadWithSound(soundSeconds);
        ASSERT_NE(graph, -1);
        MOVIEREC *rec = MovieOf(graph);
        if (loop) {
            // Looping from the start: as the loader started it, with the loop bit.
            const int movie = GetGraphEntry(graph)->boundMovie;
            ASSERT_EQ(PauseMovie(movie, 0), 0);
            rec->playType |= MOVIE_PLAY_LOOP;
            ASSERT_EQ(PlayMovie(movie), 0);
        }
        const double longer = std::max(4.0, soundSeconds);
        const int steps = (int)((loop ? 2.5 : 1.5) * longer * 100);
        int pictures = 0;  // pictures of the present pass drawn so far
        int pass = 0, passStart = 0, last = -1, endedAt = -1;
        bool soundInSecondPass = false;
        for (int ms = 0; ms <= steps * 10 && endedAt < 0; ms += 10) {
            if (ms > 0) {
                PlatformTestAdvanceFakeClockMs(10);
                ProcessWindowMessages();
            }
            const int frame = DrawnFrame(graph);
            if (frame < last) {
                // A new pass: the last one showed every picture, and it lasted the longer track.
                ASSERT_TRUE(loop) << "back to " << frame << " at " << ms << " ms";
                ASSERT_EQ(pictures, kFrames) << "pass " << pass;
                EXPECT_NEAR(ms - passStart, longer * 1000, 60) << "pass " << pass << " ended";
                pictures = 0;
                passStart = ms;
                pass++;
            }
            if (frame != last || pictures == 0) {
                ASSERT_EQ(frame, pictures) << "after " << last << " at " << ms << " ms";
                // Its time in the pass, within a picture and the sound's own steps.
                EXPECT_NEAR(ms - passStart, frame * 1000.0 / 30, 50) << "picture " << frame;
                pictures++;
            }
            if (pass == 1 && frame == 15) soundInSecondPass = IsSoundHandlePlaying(rec->sound) == 1;
            last = frame;
            if (rec->stopped) endedAt = ms;
        }
        if (loop) {
            EXPECT_EQ(pass, 2);
            EXPECT_EQ(rec->stopped, 0);
            EXPECT_TRUE(soundInSecondPass) << "the sound starts again with the pictures";
        } else {
            EXPECT_EQ(pictures, kFrames);
            ASSERT_GE(endedAt, 0) << "the movie never ended";
            EXPECT_NEAR(endedAt, longer * 1000, 100) << "ends after the longer track";
            EXPECT_EQ(rec->wantsToPlay, 0);
            EXPECT_EQ(IsSoundHandlePlaying(rec->sound), 0);
        }
        EXPECT_EQ(DestroyGraph(graph), 0);
    }
};

TEST_F(MovieSoundTrackTest, EveryPictureShowsAtItsTimeWhicheverTrackIsLonger) {
    for (int soundTenths : {20, 39, 41, 60}) {
        for (bool loop : {false, true}) {
            SCOPED_TRACE(::testing::Message()
                         << soundTenths / 10 << "." << soundTenths % 10 << " s of sound" << (loop ? ", looped" : ""));
            PlayThrough(soundTenths / 10.0, loop);
            EndLibrary();
        }
    }
}

// A movie paused on a picture whose time is no whole microsecond (every picture but each third at
// 30 a second), while no sound sets its clock, shows that picture again when it plays on, and the
// ones after it in order; looped, the next pass starts with its sound.
TEST_F(MovieSoundTrackTest, APausedMoviePlaysOnFromThePictureItShowed) {
    const struct {
        const char *name;
        double soundSeconds;  // -1: a silent movie
        bool loop;
        int pauseMs;
    } cases[] = {
        {"silent, the second picture", -1, false, 40},
        {"the sound ended, picture 76", 2.0, false, 2540},
        {"looped, the sound ended, the last picture", 2.0, true, 3990},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int graph;
        if (c.soundSeconds < 0) {
            TheoraSpec spec;
            spec.frames = kFrames;
            WriteFile("silent.ogv", EncodeOggTheora(spec));
            Start(false);
            graph = LoadGraphFile("silent.ogv", 0, 0, 0);
        } else {
            graph = LoadWithSound(c.soundSeconds);
        }
        ASSERT_NE(graph, -1);
        MOVIEREC *rec = MovieOf(graph);
        const int movie = GetGraphEntry(graph)->boundMovie;
        if (c.loop) {
            ASSERT_EQ(PauseMovie(movie, 0), 0);
            rec->playType |= MOVIE_PLAY_LOOP;
            ASSERT_EQ(PlayMovie(movie), 0);
        }
        int ms = 0;
        auto after10Ms = [&] {
            PlatformTestAdvanceFakeClockMs(10);
            ms += 10;
            ProcessWindowMessages();
            return DrawnFrame(graph);
        };
        int last = DrawnFrame(graph);
        while (ms < c.pauseMs) last = after10Ms();
        ASSERT_EQ(last, c.pauseMs * 30 / 1000);
        ASSERT_EQ(PauseMovie(movie, 0), 0);
        PlatformTestAdvanceFakeClockMs(1000);
        ASSERT_EQ(PlayMovie(movie), 0);
        EXPECT_EQ(DrawnFrame(graph), last) << "played on";
        bool wrapped = false;
        for (int end = ms + 1000; ms < end && !rec->stopped;) {
            const int frame = after10Ms();
            if (c.loop && frame == 0 && last == kFrames - 1) {
                wrapped = true;
            } else {
                ASSERT_TRUE(frame == last || frame == last + 1) << frame << " after " << last << " at " << ms << " ms";
            }
            if (wrapped && frame == 15) { EXPECT_EQ(IsSoundHandlePlaying(rec->sound), 1) << "the next pass's sound"; }
            last = frame;
        }
        EXPECT_EQ(wrapped, c.loop);
        EXPECT_EQ(DestroyGraph(graph), 0);
        EndLibrary();
    }
}

// A movie whose sound track is deleted under it goes on by its clock from where the sound was,
// picture after picture, and ends at the last.
TEST_F(MovieSoundTrackTest, AMovieWhoseSoundIsDeletedGoesOnByItsClockAndEnds) {
    const int graph = LoadWithSound(0);
    ASSERT_NE(graph, -1);
    MOVIEREC *rec = MovieOf(graph);
    int ms = 0;
    auto frameAfter10Ms = [&] {
        PlatformTestAdvanceFakeClockMs(10);
        ms += 10;
        ProcessWindowMessages();
        return DrawnFrame(graph);
    };
    while (ms < 1000) frameAfter10Ms();
    ASSERT_EQ(DeleteAllSoundHandles(), 0);
    int last = DrawnFrame(graph);
    EXPECT_NEAR(last, 30, 2);
    int lastShownAt = -1;
    while (!rec->stopped && ms < 6000) {
        const int frame = frameAfter10Ms();
        ASSERT_TRUE(frame == last || frame == last + 1) << frame << " after " << last << " at " << ms << " ms";
        if (frame != last) {
            EXPECT_NEAR(ms, frame * 1000.0 / 30, 50) << "picture " << frame;
            if (frame == kFrames - 1) lastShownAt = ms;
        }
        last = frame;
    }
    EXPECT_EQ(last, kFrames - 1);
    EXPECT_EQ(rec->stopped, 1);
    EXPECT_EQ(rec->wantsToPlay, 0);
    // Without a sound nothing more comes once the last picture is shown: the draw after the one
    // that showed it ends the movie.
    EXPECT_EQ(ms, lastShownAt + 10) << "ended where the last picture was reached";
    EXPECT_EQ(DestroyGraph(graph), 0);
}

}  // namespace
