// A program's use of the public calls at their edges, through the header alone: null pointers,
// calls before InitLibrary, handles of the wrong kind or gone stale, settings out of range, and
// the log line each refused load leaves. Each test runs the library headless in a folder of its
// own, where "Log.txt" is written.
#include "public_fixture.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

// One triangle: the smallest model file a program might write by hand.
const char kTriangleX[] = "xof 0302txt 0032\n"
                          "Mesh {\n"
                          " 3;\n"
                          " 0.0; 0.0; 0.0;,\n"
                          " 10.0; 0.0; 0.0;,\n"
                          " 0.0; 10.0; 0.0;;\n"
                          " 1;\n"
                          " 3; 0, 1, 2;;\n"
                          "}\n";

class PublicCalls : public PublicRun {
protected:
    // A short tone as a PCM WAVE file: 8-bit mono, 100 samples.
    static void WriteWave(const std::string &name) {
        std::string pcm(100, '\x80');
        const auto le = LittleEndian;
        Write(name, "RIFF" + le(36 + (uint32_t)pcm.size(), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) +
                        le(8000, 4) + le(8000, 4) + le(1, 2) + le(8, 2) + "data" + le((uint32_t)pcm.size(), 4) + pcm);
    }
};

struct Case {
    const char *what;
    std::function<int()> call;
    int expected;
};

void ExpectAll(const std::vector<Case> &cases) {
    for (const Case &c : cases) EXPECT_EQ(c.call(), c.expected) << c.what;
}

// ---- null pointers ---------------------------------------------------------------------------

TEST_F(PublicCalls, ANullTheCallNeedsIsRefusedWithMinusOne) {
    // Before InitLibrary, then with the library running.
    const std::vector<Case> unstarted = {
        {"GetAllKeyStates", [] { return GetAllKeyStates(nullptr); }, -1},
        {"CreateDirectionalLight", [] { return CreateDirectionalLight(nullptr); }, -1},
        {"SetMainWindowTitle", [] { return SetMainWindowTitle(nullptr); }, -1},
        {"GetLocalDateTime", [] { return GetLocalDateTime(nullptr); }, -1},
        {"WriteLog", [] { return WriteLog(nullptr); }, -1},
        {"OpenDataFile (0: no file)", [] { return (int)OpenDataFile(nullptr, 0, 0, 0); }, 0},
    };
    ExpectAll(unstarted);
    Start();
    ExpectAll(unstarted);
    WriteWave("tone.wav");
    Write("ten.bin", "0123456789");
    const int graph = CreateBlankGraph(8, 8);
    const int font = CreateFontToHandle(nullptr, -1, -1, -1, -1, -1, 0);
    const uintptr_t file = OpenDataFile("ten.bin", 0, 0, 0);
    ASSERT_NE(graph, -1);
    ASSERT_NE(font, -1);
    ASSERT_NE(file, 0u);
    const char *const none = nullptr;
    int handles[4];
    ExpectAll({
        {"OpenImageAsGraph", [] { return OpenImageAsGraph(nullptr, 1); }, -1},
        {"OpenImageAsDivGraphs name", [&] { return OpenImageAsDivGraphs(nullptr, 4, 2, 2, 4, 4, handles, 1); }, -1},
        {"OpenImageAsDivGraphs handles", [] { return OpenImageAsDivGraphs("ten.bin", 4, 2, 2, 4, 4, nullptr, 1); }, -1},
        {"LoadGraphFile", [] { return LoadGraphFile(nullptr, 0, 0, 0); }, -1},
        {"LoadDivGraphFile", [&] { return LoadDivGraphFile(nullptr, 4, 2, 2, 4, 4, handles, 0, 0); }, -1},
        {"MakeGraphFromMemory", [] { return MakeGraphFromMemory(nullptr, 100, nullptr, 0, 0, 0); }, -1},
        {"DrawFormattedText", [&] { return DrawFormattedText(0, 0, 0, none, 0); }, -1},
        {"MeasureTextWithFont", [&] { return MeasureTextWithFont(nullptr, -1, font, 0); }, -1},
        {"PrintScreenLog", [&] { return PrintScreenLog(none, 0); }, -1},
        {"LoadSound", [] { return LoadSound(nullptr, 1, -1); }, -1},
        {"LoadSoundFromMemory", [] { return LoadSoundFromMemory(nullptr, 100, 1, -1); }, -1},
        {"OpenMovie", [] { return OpenMovie(nullptr, nullptr, nullptr, 0); }, -1},
        {"LoadModel", [] { return LoadModel(nullptr); }, -1},
        {"SetWorldMatrix", [] { return SetWorldMatrix(nullptr); }, -1},
        {"SetViewMatrix", [] { return SetViewMatrix(nullptr); }, -1},
        {"SetProjectionMatrix", [] { return SetProjectionMatrix(nullptr); }, -1},
        {"ReadDataFile", [&] { return ReadDataFile(nullptr, 1, 4, file); }, -1},
        {"WriteLogFmt", [&] { return WriteLogFmt(none, 0); }, -1},
    });
    // Outputs the header calls optional take a null and fill the others; a null text, like an
    // empty one, draws nothing.
    int w = 0;
    ExpectAll({
        {"DrawTextWithFont", [&] { return DrawTextWithFont(0, 0, nullptr, 0, font, 0, 0); }, 0},
        {"GetDesktopSize", [] { return GetDesktopSize(nullptr, nullptr, nullptr); }, 0},
        {"GetMousePosition", [] { return GetMousePosition(nullptr, nullptr); }, 0},
        {"GetScreenSettings", [&] { return GetScreenSettings(&w, nullptr, nullptr); }, 0},
        {"SplitScreenColour", [] { return SplitScreenColour(0, nullptr, nullptr, nullptr); }, 0},
        {"GetGraphSize", [&] { return GetGraphSize(graph, nullptr, nullptr); }, 0},
        {"GetGraphExtent", [] { return GetGraphExtent(BACK_PAGE, nullptr, nullptr); }, 0},
        {"QueryFontHandle", [&] { return QueryFontHandle(nullptr, nullptr, nullptr, font); }, 0},
    });
    EXPECT_EQ(w, 640);
    CloseDataFile(file);
}

TEST_F(PublicCalls, MathsRefuseANullPointerWithMinusOne) {
    MAT44 m{};
    VEC3 v{1, 2, 3};
    float f = 0;
    ExpectAll({
        {"MakeIdentityMatrix", [] { return MakeIdentityMatrix(nullptr); }, -1},
        {"MakeProductMatrix out", [&] { return MakeProductMatrix(nullptr, &m, &m); }, -1},
        {"MakeProductMatrix a", [&] { return MakeProductMatrix(&m, nullptr, &m); }, -1},
        {"MakeProductMatrix b", [&] { return MakeProductMatrix(&m, &m, nullptr); }, -1},
        {"MakeTransposedMatrix", [&] { return MakeTransposedMatrix(&m, nullptr); }, -1},
        {"MakeInverseMatrix", [&] { return MakeInverseMatrix(nullptr, &m); }, -1},
        {"MakeScaleMatrix", [] { return MakeScaleMatrix(nullptr, 1, 1, 1); }, -1},
        {"MakeTranslateMatrix", [] { return MakeTranslateMatrix(nullptr, 1, 1, 1); }, -1},
        {"MakeRotXMatrix", [] { return MakeRotXMatrix(nullptr, 1); }, -1},
        {"MakeRotYMatrix", [] { return MakeRotYMatrix(nullptr, 1); }, -1},
        {"MakeRotZMatrix", [] { return MakeRotZMatrix(nullptr, 1); }, -1},
        {"MakeRotMatrixXYZ", [] { return MakeRotMatrixXYZ(nullptr, 1, 1, 1); }, -1},
        {"MakeRotMatrixXZY", [] { return MakeRotMatrixXZY(nullptr, 1, 1, 1); }, -1},
        {"MakeRotMatrixYXZ", [] { return MakeRotMatrixYXZ(nullptr, 1, 1, 1); }, -1},
        {"MakeRotMatrixYZX", [] { return MakeRotMatrixYZX(nullptr, 1, 1, 1); }, -1},
        {"MakeRotMatrixZXY", [] { return MakeRotMatrixZXY(nullptr, 1, 1, 1); }, -1},
        {"MakeRotMatrixZYX", [] { return MakeRotMatrixZYX(nullptr, 1, 1, 1); }, -1},
        {"MatrixToEulerXYZ", [&] { return MatrixToEulerXYZ(nullptr, &f, &f, &f); }, -1},
        {"MatrixToEulerXZY", [&] { return MatrixToEulerXZY(nullptr, &f, &f, &f); }, -1},
        {"MatrixToEulerYXZ", [&] { return MatrixToEulerYXZ(nullptr, &f, &f, &f); }, -1},
        {"MatrixToEulerYZX", [&] { return MatrixToEulerYZX(nullptr, &f, &f, &f); }, -1},
        {"MatrixToEulerZXY", [&] { return MatrixToEulerZXY(nullptr, &f, &f, &f); }, -1},
        {"MatrixToEulerZYX", [&] { return MatrixToEulerZYX(nullptr, &f, &f, &f); }, -1},
        {"MakePerspectiveMatrix", [] { return MakePerspectiveMatrix(nullptr, 1, 1, 100, 0.75f); }, -1},
        {"MakeOrthographicMatrix", [] { return MakeOrthographicMatrix(nullptr, 1, 1, 100, 0.75f); }, -1},
        {"MakeViewportMatrix", [] { return MakeViewportMatrix(nullptr, 0, 0, 640, 480); }, -1},
        {"MakeLookAtMatrix out", [&] { return MakeLookAtMatrix(nullptr, &v, &v, &v); }, -1},
        {"MakeLookAtMatrix eye", [&] { return MakeLookAtMatrix(&m, nullptr, &v, &v); }, -1},
        {"MakeLookAtMatrix target", [&] { return MakeLookAtMatrix(&m, &v, nullptr, &v); }, -1},
        {"MakeLookAtMatrix up", [&] { return MakeLookAtMatrix(&m, &v, &v, nullptr); }, -1},
        {"TransformVector in", [&] { return TransformVector(&v, nullptr, &m); }, -1},
        {"TransformVector matrix", [&] { return TransformVector(&v, &v, nullptr); }, -1},
        {"NormalizeVector", [&] { return NormalizeVector(nullptr, &v); }, -1},
        {"AddVector", [&] { return AddVector(&v, nullptr, &v); }, -1},
        {"SubtractVector", [&] { return SubtractVector(&v, &v, nullptr); }, -1},
        {"CrossVectors", [&] { return CrossVectors(nullptr, &v, &v); }, -1},
    });
    EXPECT_EQ(DotVectors(nullptr, &v), -1.0f);
    EXPECT_EQ(DotVectors(&v, nullptr), -1.0f);
    // The optional angle outputs stay optional.
    MakeIdentityMatrix(&m);
    EXPECT_EQ(MatrixToEulerXYZ(&m, nullptr, nullptr, nullptr), 0);
}

// ---- the log line of a refused load ----------------------------------------------------------

TEST_F(PublicCalls, ARefusedLoadNamesTheFileAndTheReasonInTheLog) {
    Start();
    Write("ten.bin", "0123456789");
    EXPECT_EQ(LoadModel("ten.bin"), -1);
    EXPECT_TRUE(LogHas(
        "モデルファイル ten.bin は対応している形式 ( MV1 / MQO / X / PMD ) のどれとしても読み込めませんでした\r\n"));
    const struct {
        const char *what;
        std::function<int()> call;
        const char *line;
    } nulls[] = {
        {"OpenImageAsGraph", [] { return OpenImageAsGraph(nullptr, 1); },
         "グラフィックファイル名が NULL です in LoadGraphFile\r\n"},
        {"LoadSound", [] { return LoadSound(nullptr, 1, -1); }, "音声ファイル名が NULL です in LoadSound\r\n"},
        {"LoadModel", [] { return LoadModel(nullptr); }, "モデルファイル名が NULL です in LoadModel\r\n"},
        {"OpenMovie", [] { return OpenMovie(nullptr, nullptr, nullptr, 0); },
         "ムービーファイル名が NULL です in OpenMovie\r\n"},
    };
    for (const auto &n : nulls) {
        EXPECT_EQ(n.call(), -1) << n.what;
        EXPECT_TRUE(LogHas(n.line)) << n.what;
    }
}

TEST_F(PublicCalls, AModelWithoutTheThreeDeviceIsRefusedWithItsReason) {
    setenv("KELMOR_NO_3D", "1", 1);
    Start();
    Write("triangle.x", kTriangleX);
    EXPECT_EQ(LoadModel("triangle.x"), -1);
    EXPECT_TRUE(LogHas("３Ｄデバイスが無いのでモデルファイル triangle.x は読み込めません\r\n"));
}

// ---- what the header and the guide say -------------------------------------------------------

TEST_F(PublicCalls, BeforeInitLibraryTheFrameAndMakingCallsFail) {
    Write("clip.ogv", "");
    ASSERT_EQ(std::system("ffmpeg -loglevel error -y -f lavfi -i testsrc=d=0.2:s=32x32:r=10 -c:v libtheora clip.ogv"),
              0);
    ExpectAll({
        {"ProcessWindowMessages", [] { return ProcessWindowMessages(); }, -1},
        {"ClearDrawTarget", [] { return ClearDrawTarget(); }, -1},
        {"PresentBackScreen", [] { return PresentBackScreen(); }, -1},
        {"DrawFormattedText", [] { return DrawFormattedText(0, 0, 0, "%d", 1); }, -1},
        {"CreateFontToHandle", [] { return CreateFontToHandle(nullptr, -1, -1, -1, -1, -1, 0); }, -1},
        {"OpenMovie", [] { return OpenMovie("clip.ogv", nullptr, nullptr, 0); }, -1},
        {"OpenImageAsGraph", [] { return OpenImageAsGraph("clip.ogv", 1); }, -1},
        {"LoadSound", [] { return LoadSound("clip.ogv", 1, -1); }, -1},
    });
    // The same movie opens once the library runs; after the end the calls fail again.
    Start();
    int w = 0, h = 0;
    const int movie = OpenMovie("clip.ogv", &w, &h, 0);
    EXPECT_NE(movie, -1);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(CloseMovieHandle(movie), 0);
    EXPECT_EQ(ProcessWindowMessages(), 0);
    EXPECT_EQ(EndLibrary(), 0);
    EXPECT_EQ(ProcessWindowMessages(), -1);
    EXPECT_EQ(ClearDrawTarget(), -1);
}

TEST_F(PublicCalls, ScreenBitsFollowTheDesktopInAWindowAndAProgramHasThirtyEightFonts) {
    Start();
    int bits = 0, desktopBits = 0;
    GetScreenSettings(nullptr, nullptr, &bits);
    GetDesktopSize(nullptr, nullptr, &desktopBits);
    EXPECT_EQ(bits, desktopBits);
    // Of the 40 fonts two are the library's: the default font and the screen log's (made at the
    // first start, and again when the log is next drawn after a restart).
    PrintScreenLog("log");
    PresentBackScreen();
    int made = 0;
    while (made < 40 && CreateFontToHandle(nullptr, -1, -1, -1, -1, -1, 0) != -1) ++made;
    EXPECT_EQ(made, 38);
    EXPECT_TRUE(LogHas("作成できるフォントハンドル数 40 の限界を超えました\r\n"));
}

// ---- fonts and text ----------------------------------------------------------------------------

// Whether a line of the log starts with `text` after its stamp and indent: a line written
// before it without its line end would have run into it.
bool LineStartsWith(const std::string &log, const std::string &text) {
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
        size_t p = at;
        while (p > 0 && log[p - 1] == '\t') --p;
        if (p == 0 || log[p - 1] != ':') continue;
        size_t digits = p - 1;
        while (digits > 0 && std::isdigit((unsigned char)log[digits - 1])) --digits;
        if (digits < p - 1 && (digits == 0 || log[digits - 1] == '\n')) return true;
    }
    return false;
}

TEST_F(PublicCalls, AFontTooLargeForItsGlyphCacheIsRefusedWithItsReason) {
    Start();
    // Every size from 46,341 once overflowed size x size; negative sizes ask for the em height.
    for (int size : {100000, 46341, 2000, INT_MAX, -100000, INT_MIN + 1}) {
        EXPECT_EQ(CreateFontToHandle(nullptr, size, -1, -1, -1, -1, 0), -1) << size;
        EXPECT_TRUE(LogHas("フォントのサイズ " + std::to_string(size) +
                           " ( 縁 1 ) は大きすぎます：縁を含めて 1024 ピクセルまでです\r\n"))
            << size;
    }
    // The edges count: 1,000 pixels with edges of 20 are 1,040 pixels.
    EXPECT_EQ(CreateFontToHandle(nullptr, 1000, -1, FONTTYPE_EDGE, -1, 20, 0), -1);
    EXPECT_EQ(CreateFontToHandle(nullptr, 16, -1, FONTTYPE_EDGE, -1, INT_MAX, 0), -1);
    const int large = CreateFontToHandle(nullptr, 300, -1, FONTTYPE_EDGE, -1, 2, 0);
    ASSERT_NE(large, -1);
    EXPECT_EQ(DrawTextWithFont(0, 0, "あ", MakeScreenColour(255, 255, 255), large, 0, 0), 0);
}

TEST_F(PublicCalls, ALineFeedTakesNoRoomAndARefusedImageLeavesItsReasons) {
    Start();
    const int font = CreateFontToHandle(nullptr, 24, -1, -1, -1, -1, 0);
    ASSERT_NE(font, -1);
    const int ab = MeasureTextWithFont("AB", -1, font, 0);
    EXPECT_GT(ab, 0);
    for (const char *text : {"A\nB", "A\r\nB", "A\tB"}) EXPECT_EQ(MeasureTextWithFont(text, -1, font, 0), ab) << text;
    EXPECT_EQ(MeasureTextWithFont("\n", -1, font, 0), 0);

    // An image no reader takes is tried as a movie: the movie's two reasons are written as they
    // stand, without line ends, so the load's own line follows them on their line and ends it.
    Write("broken.png", "not an image at all");
    EXPECT_EQ(OpenImageAsGraph("broken.png", 1), -1);
    WriteLog("next line\n");
    const std::string log = Log();
    EXPECT_TRUE(
        LineStartsWith(log, "ファイル:broken.png が開けませんでしたムービーファイルオープン処理時にエラーが発生しました"
                            "右記のグラフィックファイルのロードに失敗しました：broken.png \r\n"))
        << log;
    EXPECT_TRUE(LineStartsWith(log, "next line\r\n")) << log;
}

TEST_F(PublicCalls, SeekingBeforeTheStartOrPastTheEnd) {
    Start();
    Write("ten.bin", "0123456789");
    // A file read from disk: before the start is refused, past the end is taken.
    const uintptr_t file = OpenDataFile("ten.bin", 0, 0, 0);
    ASSERT_NE(file, 0u);
    EXPECT_EQ(SeekDataFile(file, 4, 0), 0);
    EXPECT_EQ(SeekDataFile(file, -100, 0), -1);
    EXPECT_EQ(TellDataFile(file), 4);
    EXPECT_EQ(SeekDataFile(file, -20, 2), -1);
    EXPECT_EQ(SeekDataFile(file, 100, 0), 0);
    EXPECT_EQ(TellDataFile(file), 100);
    char bytes[4];
    EXPECT_EQ(ReadDataFile(bytes, 1, 4, file), 0);
    EXPECT_EQ(EofDataFile(file), -1);
    EXPECT_EQ(CloseDataFile(file), 0);
}

TEST_F(PublicCalls, SoundBufferCountsAndBlendModes) {
    Start();
    WriteWave("tone.wav");
    // 0 copies make a sound that cannot play; more than ten are cut to ten; fewer than 0 fail.
    const int none = LoadSound("tone.wav", 0, -1);
    ASSERT_NE(none, -1);
    EXPECT_EQ(PlaySoundHandle(none, SOUND_PLAY_BACKGROUND, 1), -1);
    const int many = LoadSound("tone.wav", 11, -1);
    ASSERT_NE(many, -1);
    EXPECT_EQ(PlaySoundHandle(many, SOUND_PLAY_BACKGROUND, 1), 0);
    EXPECT_EQ(LoadSound("tone.wav", -1, -1), -1);
    EXPECT_TRUE(LogHas("バッファの数 -1 は使えません：tone.wav in LoadSound\r\n"));

    EXPECT_EQ(SetBlendMode(BLENDMODE_ALPHA, 300), 0) << "the parameter is clamped";
    EXPECT_EQ(SetBlendMode(99, 300), -1) << "no such mode";
    EXPECT_EQ(SetBlendMode(-1, 0), -1);
}

// ---- model handles beside sound handles --------------------------------------------------

// Sound and model handles share a type code. The model calls look at the type bits and the low
// 17 bits alone: a sound whose handle has bit 16 set is refused by them, and a model by the sound
// calls, whose check count it does not carry.
TEST_F(PublicCalls, ModelAndSoundCallsRefuseEachOthersHandles) {
    Start();
    WriteWave("tone.wav");
    Write("triangle.x", kTriangleX);
    const int model = LoadModel("triangle.x");
    int sound = LoadSound("tone.wav", 1, -1);
    while (sound != -1 && (sound & 0x10000) == 0) {
        DeleteSoundHandle(sound);
        sound = LoadSound("tone.wav", 1, -1);  // the next check id
    }
    ASSERT_NE(sound, -1);
    ASSERT_NE(model, -1);
    EXPECT_NE(sound, model);
    // Each kind's calls refuse the other kind's handle and leave it as it was.
    EXPECT_EQ(DeleteSoundHandle(model), -1);
    EXPECT_EQ(StopSoundHandle(model), -1);
    EXPECT_EQ(IsSoundHandlePlaying(sound), 0);
    EXPECT_EQ(DeleteModel(sound), -1);
    EXPECT_EQ(RenderModel(sound), -1);
    EXPECT_EQ(SetModelPosition(sound, 0, 0, 0), -1);
    EXPECT_EQ(RenderModel(model), 0);
    VEC3 high{}, low{};
    EXPECT_EQ(ComputeModelExtents(model, &high, &low), 0);
    EXPECT_EQ(high.x, 10.0f);
    EXPECT_EQ(ComputeModelExtents(model, nullptr, nullptr), 0) << "either output may be null";
    // The bits between the type and the low 17 are not looked at: the model answers to them.
    EXPECT_EQ(RenderModel(model | 0x00FE0000), 0);

    // No check count: the slot handed out last is looked at first, so the deleted model's handle
    // names the next model loaded.
    EXPECT_EQ(DeleteModel(model), 0);
    EXPECT_EQ(RenderModel(model), -1);
    const int next = LoadModel("triangle.x");
    EXPECT_EQ(next, model);
    EXPECT_EQ(RenderModel(model), 0);
}

}  // namespace
