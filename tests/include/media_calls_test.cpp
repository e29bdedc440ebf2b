// Sounds and movies as a program meets them through the header alone: a movie closed or paused
// from its own frame callback, play types that are none, the log line of each refused sound and
// movie, and the handle limits the header gives. Each test runs the library headless in a folder
// of its own, where "Log.txt" is written; the movie files are made by ffmpeg's command line.
#include <kelmor/kelmor.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

class MediaCalls : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("KELMOR_HOST", "headless", 1);
        home_ = std::filesystem::current_path();
        std::random_device rd;
        dir_ = std::filesystem::temp_directory_path() / ("kelmor-media-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
        ChangeWindowMode(1);
        ASSERT_EQ(InitLibrary(), 0);
    }

    void TearDown() override {
        EndLibrary();
        std::filesystem::current_path(home_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // A movie of ten 32 x 32 pictures at ten a second: "ogv" plays through the library's own
    // decoder, "avi" (MPEG-4 part 2) through the filter graph.
    static void WriteMovie(const std::string &name) {
        const std::string codec = name.size() > 4 && name.substr(name.size() - 4) == ".ogv" ? "libtheora" : "mpeg4";
        const std::string command =
            "ffmpeg -loglevel error -y -f lavfi -i testsrc=d=1:s=32x32:r=10 -c:v " + codec + " " + name;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // A short tone as a PCM WAVE image: 8-bit mono, 100 samples.
    static std::string Wave() {
        auto le = [](uint32_t v, int bytes) {
            std::string s;
            for (int i = 0; i < bytes; ++i) s += (char)(v >> (8 * i));
            return s;
        };
        const std::string pcm(100, '\x80');
        return "RIFF" + le(36 + (uint32_t)pcm.size(), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(8000, 4) +
               le(8000, 4) + le(1, 2) + le(8, 2) + "data" + le((uint32_t)pcm.size(), 4) + pcm;
    }

    bool LogHas(const std::string &text) const {
        std::ifstream in(dir_ / "Log.txt", std::ios::binary);
        const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return log.find(text) != std::string::npos;
    }

    std::filesystem::path dir_, home_;
};

// What the frame callbacks below do, and what they saw.
struct CallbackPlan {
    int closeOther = -1;  // a movie the callback closes besides
    bool closeOwn = true;
    bool pauseOwn = false;
    int calls = 0;
};
CallbackPlan g_plan;

void OnFrame(int movie, int) {
    g_plan.calls++;
    if (g_plan.closeOther != -1) {
        CloseMovieHandle(g_plan.closeOther);
        g_plan.closeOther = -1;
    }
    if (g_plan.pauseOwn) PauseMovie(movie, 0);
    if (g_plan.closeOwn) CloseMovieHandle(movie);
}

// Moves the movie on until its callback has run (a movie of the filter graph calls it with its
// first picture, which the graph's own thread delivers); false when it never did.
bool AdvanceUntilCalled(int movie) {
    for (int i = 0; i < 5000 && g_plan.calls == 0; i++) {
        AdvanceMovieFrame(movie);
        if (g_plan.calls == 0) usleep(2000);
    }
    return g_plan.calls > 0;
}

// Closing a movie from its own frame callback, the natural thing at its last picture: on either
// road, from AdvanceMovieFrame, PauseMovie or PauseAllMovies, nothing is written into the freed
// movie afterwards (the sanitizer build stops on such a write), and its handle is refused from
// then on. A callback that closes another movie as well, or pauses its own, is taken too.
TEST_F(MediaCalls, AMovieClosedOrPausedFromItsOwnFrameCallback) {
    WriteMovie("clip.ogv");
    WriteMovie("clip.avi");
    enum Call { ADVANCE, PAUSE, PAUSE_ALL };
    const struct {
        const char *what;
        const char *file;
        Call call;
        bool closeOther, pauseOwn, closeOwn;
    } cases[] = {
        {"Ogg Theora, AdvanceMovieFrame", "clip.ogv", ADVANCE, false, false, true},
        {"Ogg Theora, PauseMovie", "clip.ogv", PAUSE, false, false, true},
        {"Ogg Theora, PauseAllMovies", "clip.ogv", PAUSE_ALL, true, false, true},
        {"Ogg Theora, paused from its callback", "clip.ogv", ADVANCE, false, true, false},
        {"Ogg Theora, paused and closed from its callback", "clip.ogv", PAUSE, false, true, true},
        {"filter graph, AdvanceMovieFrame", "clip.avi", ADVANCE, false, false, true},
        {"filter graph, closing another movie too", "clip.avi", ADVANCE, true, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const int movie = OpenMovie(c.file, nullptr, nullptr, 0);
        const int other = OpenMovie("clip.ogv", nullptr, nullptr, 0);
        ASSERT_NE(movie, -1);
        ASSERT_NE(other, -1);
        g_plan = CallbackPlan{};
        g_plan.closeOther = c.closeOther ? other : -1;
        g_plan.pauseOwn = c.pauseOwn;
        g_plan.closeOwn = c.closeOwn;
        ASSERT_EQ(SetMovieFrameCallback(movie, OnFrame, 7), 0);
        ASSERT_EQ(PlayMovie(movie), 0);
        if (c.call == ADVANCE) {
            ASSERT_TRUE(AdvanceUntilCalled(movie));
        } else if (c.call == PAUSE) {
            EXPECT_EQ(PauseMovie(movie, 0), 0);
        } else {
            PauseAllMovies();
        }
        EXPECT_EQ(g_plan.calls, 1) << "the callback runs once, and not again from within itself";
        if (c.closeOwn) {
            EXPECT_EQ(AdvanceMovieFrame(movie), -1) << "the closed movie's handle is refused";
            EXPECT_EQ(CloseMovieHandle(movie), -1);
        } else {
            // Paused from its callback: it stays where it is until played again.
            EXPECT_EQ(AdvanceMovieFrame(movie), 0);
            EXPECT_EQ(g_plan.calls, 1);
            EXPECT_EQ(CloseMovieHandle(movie), 0);
        }
        EXPECT_EQ(CloseMovieHandle(other), c.closeOther ? -1 : 0);
        EXPECT_EQ(ProcessWindowMessages(), 0);
    }
}

// A play type that is none (the three are SOUND_PLAY_WAIT, _BACKGROUND and _LOOP) is refused with
// a line in the log, for a plain sound and a stream sound alike, and the sound does not play.
TEST_F(MediaCalls, APlayTypeThatIsNoneIsRefused) {
    std::ofstream("tone.wav", std::ios::binary) << Wave();
    const int plain = LoadSound("tone.wav", 1, -1);
    ASSERT_EQ(SetSoundCreateType(SOUND_CREATE_STREAM), 0);
    const int stream = LoadSound("tone.wav", 1, -1);
    ASSERT_EQ(SetSoundCreateType(SOUND_CREATE_PLAIN), 0);
    ASSERT_NE(plain, -1);
    ASSERT_NE(stream, -1);
    for (int sound : {plain, stream}) {
        for (int type : {99, -1, 2}) {
            EXPECT_EQ(PlaySoundHandle(sound, type, 1), -1) << type;
            EXPECT_EQ(IsSoundHandlePlaying(sound), 0) << type;
            EXPECT_TRUE(LogHas("再生タイプ " + std::to_string(type) + " は使えません in PlaySoundHandle\r\n")) << type;
        }
        // (Looping: the short tone is still playing however slowly the machine runs.)
        EXPECT_EQ(PlaySoundHandle(sound, SOUND_PLAY_LOOP, 1), 0);
        EXPECT_EQ(IsSoundHandlePlaying(sound), 1);
        EXPECT_EQ(StopSoundHandle(sound), 0);
    }
}

// The limits the header gives: 4,096 sounds and 100 movies at a time, and the load past them
// is refused with its reason in the log, as is a sound image of a negative size.
TEST_F(MediaCalls, TheHandleLimitsAndTheReasonOfEachRefusal) {
    const std::string wave = Wave();
    EXPECT_EQ(LoadSoundFromMemory(wave.data(), -5, 1, -1), -1);
    EXPECT_TRUE(LogHas("音声ファイルのサイズ -5 は使えません in LoadSoundFromMemory\r\n"));
    EXPECT_EQ(LoadSoundFromMemory(wave.data(), (int)wave.size(), 11, -1), -1);
    EXPECT_TRUE(LogHas("バッファの数 11 は使えません in LoadSoundFromMemory\r\n"));

    std::vector<int> sounds;
    for (int h; sounds.size() < 5000 && (h = LoadSoundFromMemory(wave.data(), (int)wave.size(), 1, -1)) != -1;)
        sounds.push_back(h);
    EXPECT_EQ(sounds.size(), 4096u);
    EXPECT_TRUE(LogHas("サウンドの数が許容量を越えました\r\n"));
    EXPECT_EQ(DeleteAllSoundHandles(), 0);

    WriteMovie("clip.ogv");
    std::vector<int> movies;
    for (int h; movies.size() < 200 && (h = OpenMovie("clip.ogv", nullptr, nullptr, 0)) != -1;) movies.push_back(h);
    EXPECT_EQ(movies.size(), 100u);
    EXPECT_TRUE(LogHas("ムービーの数が許容量の 100 を越えました：clip.ogv in OpenMovie\r\n"));
    for (int h : movies) EXPECT_EQ(CloseMovieHandle(h), 0);
}

// A sound the buffers cannot take (24-bit samples) is refused with its reasons each on a line of
// its own: the buffer's line ends before the load's follows.
TEST_F(MediaCalls, EveryLineOfARefusedSoundEnds) {
    std::string wave = Wave();
    // Bits per sample 24 and a block of 3 bytes: no sound buffer plays it.
    wave[32] = 3;
    wave[34] = 24;
    wave[40] = 99;
    std::ofstream("deep.wav", std::ios::binary) << wave.substr(0, 44) + std::string(99, '\x01');
    EXPECT_EQ(LoadSound("deep.wav", 1, -1), -1);
    EXPECT_TRUE(LogHas("DirectSoundBuffer の作成に失敗しました\r\n")) << "the buffer's line ends";
    EXPECT_TRUE(LogHas("右記の音声ファイルのロードに失敗しました_2：deep.wav")) << "the load's line follows";
}

// Sound handles count their check ids from 0 and model handles carry none, so a sound's handle
// can be a model's number: the sound of check id 0 in slot 0 and the model in slot 0 are both
// 0x10000000. Each kind's calls keep to their own kind: the one number plays the sound and draws
// the model, and deleting the one leaves the other.
TEST_F(MediaCalls, ASoundHandleCanBeAModelHandlesNumber) {
    const std::string wave = Wave();
    // The check ids go on through the process: sounds are made until slot 0 takes check id 0.
    int sound = -1;
    for (int i = 0; i < 2048 && sound != 0x10000000; i++) {
        if (sound != -1) DeleteSoundHandle(sound);
        sound = LoadSoundFromMemory(wave.data(), (int)wave.size(), 1, -1);
    }
    ASSERT_EQ(sound, 0x10000000);
    std::ofstream("square.x") << "xof 0302txt 0032\nMesh {\n 4;\n 0.0; 0.0; 0.0;,\n 4.0; 0.0; 0.0;,\n"
                                 " 4.0; 4.0; 0.0;,\n 0.0; 4.0; 0.0;;\n 2;\n 3; 0, 1, 2;,\n 3; 0, 2, 3;;\n}\n";
    const int model = LoadModel("square.x");
    ASSERT_EQ(model, sound) << "the first model of the library takes slot 0";
    EXPECT_EQ(PlaySoundHandle(sound, SOUND_PLAY_LOOP, 1), 0);
    EXPECT_EQ(IsSoundHandlePlaying(sound), 1);
    EXPECT_EQ(RenderModel(model), 0);
    EXPECT_EQ(DeleteSoundHandle(sound), 0);
    EXPECT_EQ(IsSoundHandlePlaying(sound), -1);
    EXPECT_EQ(RenderModel(model), 0) << "the model stays";
    EXPECT_EQ(DeleteModel(model), 0);
}

}  // namespace
