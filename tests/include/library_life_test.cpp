// The library's start and end, and its data files, as a program meets them through the header
// alone: rounds of start, one of each kind made, end; what the end releases; the end flag of a
// data file; an asynchronous read waited for. Each test runs headless in a folder of its own,
// where "Log.txt" is written.
#include <kelmor/kelmor.h>

// The stand-in's clock, stepped so that timers fall due (its Direct3D group is not pedantic C++).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#include "platform/testing.h"
#pragma GCC diagnostic pop
#include "tools/kla/kla_writer.h"
#include "tools/oggwrite/theora_write.h"

#include "fixtures/sound_fixtures.h"
#include "fixtures/temp_dir.h"
#include "model/x_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

class LibraryLife : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        setenv("KELMOR_HOST", "headless", 1);
        unsetenv("KELMOR_NO_3D");
    }

    void TearDown() override {
        EndLibrary();
        SetUsePlainFiles(0);
        TempDirTest::TearDown();
    }

    void Write(const std::string &name, const std::string &text) const {
        WriteFile(name, std::vector<uint8_t>(text.begin(), text.end()));
    }

    // A Theora movie with a Vorbis sound track.
    void WriteMovie(const std::string &name) const {
        TheoraSpec spec;
        spec.frames = 100;
        spec.sound = true;
        const std::vector<uint8_t> bytes = EncodeOggTheora(spec);
        ASSERT_FALSE(bytes.empty());
        WriteFile(name, bytes);
    }

    std::string Log() const { return LogBytes(); }

    // In a window, with plain files only or archives looked for.
    static void StartInWindow(int plainFiles) {
        SetUsePlainFiles(plainFiles);
        ChangeWindowMode(1);
        ASSERT_EQ(InitLibrary(), 0);
    }
};

// ---- start and end -----------------------------------------------------------------------------

// The front screen stays the target, so its 32 ms timer runs; the clock steps on at every read,
// so that the timer is due whenever the queue is looked at, the end's close among it.
TEST_F(LibraryLife, EveryRoundStartsWhateverTheRoundBeforeMade) {
    WriteFile("tone.wav", fixtures::PcmWave(std::vector<int16_t>(100), 1, 8000));
    WriteMovie("clip.ogv");
    Write("cube.x", XText({XMesh("triangle", {0, 0, 0, 10, 0, 0, 0, 10, 0}, {{0, 1, 2}})}));
    Write("ten.bin", "0123456789");
    PlatformTestUseFakeClock(true);
    PlatformTestSetFakeClockAutoStepMs(40);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_EQ(InitLibrary(), 0) << Log();
        EXPECT_NE(CreateFontToHandle(nullptr, -1, -1, -1, -1, -1, 0), -1);
        EXPECT_NE(LoadSound("tone.wav", 1, -1), -1);
        const VEC3 down{0.0f, -1.0f, 0.0f};
        EXPECT_NE(CreateDirectionalLight(&down), -1);
        SetDrawableGraphMode(1);
        EXPECT_NE(CreateBlankGraph(16, 16), -1);
        SetDrawableGraphMode(0);
        const int graph = CreateBlankGraph(16, 16);
        EXPECT_NE(graph, -1);
        EXPECT_NE(CreateSubGraph(0, 0, 8, 8, graph), -1);
        const int movieGraph = OpenImageAsGraph("clip.ogv", 1);
        EXPECT_NE(movieGraph, -1);
        const int movie = OpenMovie("clip.ogv", nullptr, nullptr, 0);
        EXPECT_NE(movie, -1);
        PlayMovie(movie);
        EXPECT_NE(LoadModel("cube.x"), -1);
        EXPECT_NE(OpenDataFile("ten.bin", 0, 0, 0), 0u);
        for (int frame = 0; frame < 30; ++frame) {
            ClearDrawTarget();
            DrawGraphAt(0, 0, movieGraph, 0);
            AdvanceMovieFrame(movie);
            PresentBackScreen();
            EXPECT_EQ(ProcessWindowMessages(), 0);
        }
        EXPECT_EQ(EndLibrary(), 0);
    }
    PlatformTestResetTime();
}

// A movie of OpenMovie and a data file left open are released by the end, in both file modes:
// their handles then fail, and the closing dump lists no block of theirs.
TEST_F(LibraryLife, TheEndReleasesMoviesAndDataFilesLeftOpen) {
    WriteMovie("clip.ogv");
    Write("ten.bin", "0123456789");
    for (int plain : {0, 1}) {
        SCOPED_TRACE(plain ? "plain files" : "archive-aware files");
        ASSERT_NO_FATAL_FAILURE(StartInWindow(plain));
        const int movie = OpenMovie("clip.ogv", nullptr, nullptr, 0);
        ASSERT_NE(movie, -1);
        EXPECT_EQ(PlayMovie(movie), 0);
        const uintptr_t file = OpenDataFile("ten.bin", 0, 0, 0);
        ASSERT_NE(file, 0u);
        char byte = 0;
        EXPECT_EQ(ReadDataFile(&byte, 1, 1, file), 1);
        EXPECT_EQ(EndLibrary(), 0);

        const std::string log = Log();
        EXPECT_EQ(log.find("movie_handle.cpp"), std::string::npos) << log;
        EXPECT_EQ(log.find("diskfile.cpp"), std::string::npos) << log;
        EXPECT_EQ(AdvanceMovieFrame(movie), -1);
        EXPECT_EQ(PlayMovie(movie), -1);
        EXPECT_EQ(CloseMovieHandle(movie), -1);
        EXPECT_EQ(ReadDataFile(&byte, 1, 1, file), -1);
        EXPECT_EQ(TellDataFile(file), -1);
        EXPECT_EQ(SeekDataFile(file, 0, 0), -1);
        EXPECT_EQ(EofDataFile(file), -1);
        EXPECT_EQ(CloseDataFile(file), -1);
    }
}

// A line written after the end still goes to the log, after the end's memory dump, and the next
// start begins a new log.
TEST_F(LibraryLife, LinesWrittenAfterTheEndFollowTheDump) {
    ASSERT_NO_FATAL_FAILURE(StartInWindow(0));
    EXPECT_EQ(WriteLog("before the end\n"), -1);
    EXPECT_EQ(EndLibrary(), 0);
    const std::string closed = Log();
    EXPECT_NE(closed.find("before the end"), std::string::npos);
    EXPECT_EQ(WriteLog("after the end\n"), -1);
    EXPECT_EQ(WriteLogFmt("after the end %d", 2), -1);
    const std::string after = Log();
    ASSERT_EQ(after.compare(0, closed.size(), closed), 0) << after;
    const std::string added = after.substr(closed.size());
    EXPECT_NE(added.find("after the end\r\n"), std::string::npos) << added;
    EXPECT_NE(added.find("after the end 2\r\n"), std::string::npos) << added;
    ASSERT_EQ(InitLibrary(), 0);
    EXPECT_EQ(Log().find("before the end"), std::string::npos);
}

// ---- data files ---------------------------------------------------------------------------------

std::vector<uint8_t> Pattern(size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> bytes(size);
    for (uint8_t &b : bytes) b = (uint8_t)rng();
    return bytes;
}

// An asynchronous read (OpenDataFile's last argument 1) gives its count at once; its bytes are in
// once IsDataFileIdle gives 1, and the buffer is the program's again from then on, or once
// CloseDataFile returns. A plain file, stored and packed archive entries, each in a loop of
// buffers freed as soon as they may be (the sanitizer build sees any late write).
TEST_F(LibraryLife, AnAsynchronousReadIsWaitedForThroughTheIdleCheck) {
    const std::vector<uint8_t> big = Pattern(3 << 20, 1), small = Pattern(70000, 2);
    WriteFile("big.bin", big);
    ASSERT_TRUE(WriteKlaFile(dir_ / "stored.kla", KlaFolder("", {KlaFile("small.bin", small)}), KlaOptions{}));
    KlaOptions packed;
    packed.pack = KlaPack::Always;
    ASSERT_TRUE(WriteKlaFile(dir_ / "packed.kla", KlaFolder("", {KlaFile("small.bin", small)}), packed));
    ASSERT_NO_FATAL_FAILURE(StartInWindow(0));
    struct Case {
        const char *path;
        const std::vector<uint8_t> *content;
    };
    for (const Case &c :
         {Case{"big.bin", &big}, Case{"stored\\small.bin", &small}, Case{"packed\\small.bin", &small}}) {
        SCOPED_TRACE(c.path);
        const int size = (int)c.content->size();
        for (int round = 0; round < 8; ++round) {
            const uintptr_t file = OpenDataFile(c.path, 0, 0, 1);
            ASSERT_NE(file, 0u);
            uint8_t *buffer = (uint8_t *)malloc((size_t)size);
            ASSERT_EQ(ReadDataFile(buffer, 1, (size_t)size, file), size);
            EXPECT_EQ(TellDataFile(file), size);
            if (round % 2 == 0) {
                // Waited for: idle means every byte is in.
                long polls = 0;
                int idle;
                while ((idle = IsDataFileIdle(file)) == 0 && polls < 100000000) polls++;
                ASSERT_EQ(idle, 1);
                EXPECT_EQ(memcmp(buffer, c.content->data(), (size_t)size), 0);
                EXPECT_EQ(CloseDataFile(file), 0);
            } else {
                // Closed at once: the close waits for the read.
                EXPECT_EQ(CloseDataFile(file), 0);
                EXPECT_EQ(memcmp(buffer, c.content->data(), (size_t)size), 0);
            }
            free(buffer);
            EXPECT_EQ(IsDataFileIdle(file), -1) << "a closed file";
        }
    }
}

// The end flag: set by a read made at the end, not by the read that reaches it; a seek clears it.
TEST_F(LibraryLife, TheEndFlagIsSetByAReadMadeAtTheEnd) {
    Write("ten.bin", "0123456789");
    ASSERT_TRUE(
        WriteKlaFile(dir_ / "arc.kla", KlaFolder("", {KlaFile("ten.bin", std::string("0123456789"))}), KlaOptions{}));
    for (const char *path : {"ten.bin", "arc\\ten.bin"}) {
        SCOPED_TRACE(path);
        const uintptr_t file = OpenDataFile(path, 0, 0, 0);
        ASSERT_NE(file, 0u);
        char bytes[16];
        EXPECT_EQ(ReadDataFile(bytes, 1, 10, file), 10);
        EXPECT_EQ(EofDataFile(file), 0) << "read exactly to the end";
        EXPECT_EQ(ReadDataFile(bytes, 1, 1, file), 0);
        EXPECT_EQ(EofDataFile(file), -1) << "a read made at the end";
        EXPECT_EQ(SeekDataFile(file, 0, 2), 0);
        EXPECT_EQ(EofDataFile(file), 0) << "a seek clears it";
        EXPECT_EQ(CloseDataFile(file), 0);
    }
}

// A path whose folder has an archive is read from the archive alone: a file missing from it is
// not looked for in the plain folder of the same name.
TEST_F(LibraryLife, AFileMissingFromItsFoldersArchiveIsNotFound) {
    std::filesystem::create_directories("arc");
    Write("arc/plain.txt", "plain");
    Write("arc/both.txt", "plain");
    ASSERT_TRUE(
        WriteKlaFile(dir_ / "ARC.kla", KlaFolder("", {KlaFile("both.txt", std::string("packed"))}), KlaOptions{}));
    EXPECT_EQ(OpenDataFile("arc\\plain.txt", 0, 0, 0), 0u);
    const uintptr_t both = OpenDataFile("arc\\both.txt", 0, 0, 0);
    ASSERT_NE(both, 0u);
    char text[8] = {};
    EXPECT_EQ(ReadDataFile(text, 1, 6, both), 6);
    EXPECT_STREQ(text, "packed");
    EXPECT_EQ(CloseDataFile(both), 0);
}

// 512 files open at once, in both file modes; the end closes them all.
TEST_F(LibraryLife, FiveHundredAndTwelveDataFilesOpenAtOnce) {
    Write("one.bin", "1");
    for (int plain : {0, 1}) {
        SCOPED_TRACE(plain ? "plain files" : "archive-aware files");
        ASSERT_NO_FATAL_FAILURE(StartInWindow(plain));
        std::vector<uintptr_t> files;
        for (uintptr_t f; files.size() < 600 && (f = OpenDataFile("one.bin", 0, 0, 0)) != 0;) files.push_back(f);
        EXPECT_EQ(files.size(), 512u);
        EXPECT_NE(Log().find("同時に開けるファイルの数が限界を超えました"), std::string::npos);
        EXPECT_EQ(CloseDataFile(files.back()), 0);
        files.back() = OpenDataFile("one.bin", 0, 0, 0);
        EXPECT_NE(files.back(), 0u);
        EXPECT_EQ(EndLibrary(), 0);
        EXPECT_EQ(Log().find("diskfile.cpp"), std::string::npos);
        for (uintptr_t f : files) EXPECT_EQ(CloseDataFile(f), -1);
    }
}

}  // namespace
