// Values a program may hand the public calls that the header does not list: a character gap at
// the ends of the int range, seek origins other than the three, window-mode flags other than 0
// and 1, and input started by a key query before InitLibrary or after EndLibrary. Each test runs
// the library headless in a folder of its own, where "Log.txt" is written.
#include "public_fixture.h"

// The stand-in's count of open handles (its Direct3D group is not pedantic C++).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#include "platform/testing.h"
#pragma GCC diagnostic pop
#include "tools/kla/kla_writer.h"

#include <climits>
#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <string>

#include <unistd.h>

namespace {

class PublicEdges : public PublicRun {
protected:
    void TearDown() override {
        PublicRun::TearDown();
        SelectHardwareRendering(1);
    }

    static constexpr const char *kTen = "0123456789";

    // "ten.bin" holding kTen as a plain file, and in an archive of each name given, packed as
    // asked.
    void WriteTenBytes(std::initializer_list<std::pair<const char *, KlaPack>> archives) {
        Write("ten.bin", kTen);
        for (const auto &[name, pack] : archives) {
            KlaOptions options;
            options.pack = pack;
            ASSERT_TRUE(WriteKlaFile(dir_ / name, KlaFolder("", {KlaFile("ten.bin", std::string(kTen))}), options));
        }
    }
};

// The pen adds the gap after every character: six characters with a gap near either end of the
// int range measure at that end, and draw (nothing visible) without overflow, on either renderer
// and in either direction.
TEST_F(PublicEdges, ACharacterGapAtTheEndsOfTheIntRangeIsHeldWithinIt) {
    for (const bool software : {false, true}) {
        SCOPED_TRACE(software ? "software renderer" : "3D device");
        ChangeWindowMode(1);
        ASSERT_EQ(SelectHardwareRendering(software ? 0 : 1), 0);
        ASSERT_EQ(InitLibrary(), 0);
        SetDrawTarget(BACK_PAGE);
        const int font = CreateFontToHandle(nullptr, 16, -1, -1, -1, -1, 0);
        ASSERT_NE(font, -1);
        const int plain = MeasureTextWithFont("abcdef", -1, font, 0);
        ASSERT_GT(plain, 0);
        const uint32_t white = MakeScreenColour(255, 255, 255);
        const struct {
            int gap;
            int measured;
        } cases[] = {
            {INT_MAX, INT_MAX},           {INT_MAX / 6, INT_MAX},     {INT_MIN, INT_MIN},
            {INT_MIN / 6 - 100, INT_MIN}, {1000000, plain + 6000000}, {-1000, plain - 6000},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.gap);
            ASSERT_EQ(SetFontCharGap(c.gap, font), 0);
            EXPECT_EQ(MeasureTextWithFont("abcdef", -1, font, 0), c.measured);
            EXPECT_EQ(MeasureTextWithFont("abcdef", -1, font, 1), c.measured);
            for (const int vertical : {0, 1}) {
                EXPECT_EQ(DrawTextWithFont(0, 0, "abcdef", white, font, white, vertical), 0);
                EXPECT_EQ(DrawTextWithFont(-100, -100, "abcdef", white, font, white, vertical), 0);
            }
        }
        ClearDrawTarget();
        PresentBackScreen();
        EndLibrary();
    }
}

// Origins 0, 1 and 2 are the only ones: any other is refused with its log line, on a plain file
// and on one read from an archive, and the position stays where it was.
TEST_F(PublicEdges, ASeekOriginOtherThanTheThreeIsRefused) {
    Start();
    ASSERT_NO_FATAL_FAILURE(WriteTenBytes({{"arc.kla", KlaPack::None}}));
    for (const char *path : {"ten.bin", "arc\\ten.bin"}) {
        SCOPED_TRACE(path);
        const uintptr_t file = OpenDataFile(path, 0, 0, 0);
        ASSERT_NE(file, 0u);
        ASSERT_EQ(SeekDataFile(file, 4, 0), 0);
        for (const int origin : {-1, 3, 99, INT_MIN, INT_MAX}) {
            EXPECT_EQ(SeekDataFile(file, 2, origin), -1) << origin;
            EXPECT_EQ(TellDataFile(file), 4) << origin;
            EXPECT_TRUE(LogHas("シークの基準 " + std::to_string(origin) + " は使えません in SeekDataFile\r\n"))
                << origin;
        }
        char byte = 0;
        EXPECT_EQ(ReadDataFile(&byte, 1, 1, file), 1);
        EXPECT_EQ(byte, '4');
        EXPECT_EQ(CloseDataFile(file), 0);
    }
}

// A read of an element larger than what is left reads nothing and sets the end flag; the bytes
// left are still there for smaller reads, in an archive (stored or packed) as on disk.
TEST_F(PublicEdges, BytesLeftAfterAnElementTooLargeForThemCanStillBeRead) {
    Start();
    ASSERT_NO_FATAL_FAILURE(WriteTenBytes({{"stored.kla", KlaPack::None}, {"packed.kla", KlaPack::Always}}));
    for (const char *path : {"ten.bin", "stored\\ten.bin", "packed\\ten.bin"}) {
        for (const int async : {0, 1}) {
            SCOPED_TRACE(std::string(path) + (async ? ", async" : ""));
            const uintptr_t file = OpenDataFile(path, 0, 0, async);
            ASSERT_NE(file, 0u);
            char bytes[16] = {};
            ASSERT_EQ(SeekDataFile(file, 6, 0), 0);
            EXPECT_EQ(ReadDataFile(bytes, 8, 1, file), 0);
            EXPECT_EQ(EofDataFile(file), -1);
            EXPECT_EQ(ReadDataFile(bytes, 2, 2, file), 2);
            while (IsDataFileIdle(file) == 0) {}
            EXPECT_EQ(std::string(bytes, 4), "6789");
            EXPECT_EQ(CloseDataFile(file), 0);
        }
    }
}

// Any flag but 0 asks for a window: in a window it changes nothing (the graphs stay), from full
// screen it switches to the window once.
TEST_F(PublicEdges, AWindowModeFlagOtherThanZeroOrOneIsWindowMode) {
    ChangeWindowMode(2);
    ASSERT_EQ(InitLibrary(), 0);
    EXPECT_EQ(IsWindowMode(), 1);
    EXPECT_EQ(IsFullScreen(), 0);
    const int graph = CreateBlankGraph(8, 8);
    ASSERT_NE(graph, -1);
    for (const int flag : {1, 2, -1, INT_MIN, INT_MAX}) {
        EXPECT_EQ(ChangeWindowMode(flag), 0) << flag;
        EXPECT_EQ(IsWindowMode(), 1) << flag;
        EXPECT_EQ(IsGraphHandleValid(graph), 1) << "no rebuild for flag " << flag;
    }
    EXPECT_EQ(ChangeWindowMode(0), 0);
    EXPECT_EQ(IsWindowMode(), 0);
    EXPECT_EQ(IsGraphHandleValid(graph), 0) << "the switch to full screen rebuilt the display";
    EXPECT_EQ(ChangeWindowMode(-1), 0);
    EXPECT_EQ(IsWindowMode(), 1);
}

// A key query before InitLibrary starts input by itself; InitLibrary starts it again, and the
// end leaves nothing of either start open.
TEST_F(PublicEdges, InputStartedBeforeInitLibraryIsReleasedByTheEnd) {
    const int handlesBefore = PlatformTestOpenHandleCount();
    EXPECT_EQ(GetKeyState(KEY_INPUT_ESCAPE), 0);
    EXPECT_EQ(GetPadInputBits(1 | PAD_KEYBOARD_LAYOUT), 0);
    ChangeWindowMode(1);
    ASSERT_EQ(InitLibrary(), 0);
    EXPECT_EQ(GetKeyState(KEY_INPUT_ESCAPE), 0);
    ASSERT_EQ(EndLibrary(), 0);
    EXPECT_EQ(PlatformTestOpenHandleCount(), handlesBefore);
}

// After EndLibrary no run is left to end the input a query starts again: the process end
// releases it. The child counts the open handles from an exit handler of its own, registered
// before the query, so it runs after the library's.
int g_handlesBeforeRun;
void ExitWithTheHandlesLeftOpen() { _exit(PlatformTestOpenHandleCount() - g_handlesBeforeRun); }

TEST_F(PublicEdges, InputStartedAfterEndLibraryIsReleasedByTheProcessEnd) {
    // A fresh child: one forked from this process would have the library's exit handler already.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            g_handlesBeforeRun = PlatformTestOpenHandleCount();
            std::atexit(ExitWithTheHandlesLeftOpen);
            ChangeWindowMode(1);
            if (InitLibrary() != 0 || EndLibrary() != 0) _exit(100);
            if (GetKeyState(KEY_INPUT_ESCAPE) != 0 || GetPadInputBits(1 | PAD_KEYBOARD_LAYOUT) != 0) _exit(101);
            // The child's own folder: its TearDown never runs.
            std::filesystem::current_path(saved_);
            std::error_code ec;
            std::filesystem::remove_all(dir_, ec);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// A light belongs to a run: before InitLibrary and after EndLibrary CreateDirectionalLight is
// refused, so no light outlives its run, and each run has room for the 4,095 lights of a
// program, none of them named by a handle from a past run.
TEST_F(PublicEdges, ALightIsMadeOnlyWithinARun) {
    const VEC3 down{0.0f, -1.0f, 0.0f};
    EXPECT_EQ(CreateDirectionalLight(&down), -1);
    Start();
    const int fromPastRun = CreateDirectionalLight(&down);
    ASSERT_NE(fromPastRun, -1);
    ASSERT_EQ(EndLibrary(), 0);
    EXPECT_EQ(CreateDirectionalLight(&down), -1);
    EXPECT_EQ(DeleteLight(fromPastRun), -1);

    Start();
    EXPECT_EQ(DeleteLight(fromPastRun), -1);
    int made = 0;
    while (CreateDirectionalLight(&down) != -1) ++made;
    EXPECT_EQ(made, 4095);
    EXPECT_EQ(DeleteAllLights(), 0);
}

// Size -1 and thickness -1 take the defaults; another negative size is the GDI's character
// height and is kept; a thickness beyond 0..9 is held to it.
TEST_F(PublicEdges, AFontThicknessBeyondZeroToNineIsHeldToIt) {
    Start();
    const struct {
        int size, thickness;
        int keptSize, keptThickness;
    } cases[] = {
        {-1, -1, 16, 6},      {20, 0, 20, 0},  {20, 9, 20, 9},       {20, 10, 20, 9},  {20, 1000, 20, 9},
        {20, INT_MAX, 20, 9}, {20, -2, 20, 0}, {20, INT_MIN, 20, 0}, {-20, 6, -20, 6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + ", " + std::to_string(c.thickness));
        const int font = CreateFontToHandle(nullptr, c.size, c.thickness, -1, -1, -1, 0);
        ASSERT_NE(font, -1);
        int size = 0, thickness = 0;
        EXPECT_EQ(QueryFontHandle(nullptr, &size, &thickness, font), 0);
        EXPECT_EQ(size, c.keptSize);
        EXPECT_EQ(thickness, c.keptThickness);
        EXPECT_GT(MeasureTextWithFont("abc", -1, font, 0), 0);
        EXPECT_EQ(FreeFontHandle(font), 0);
    }
}

// Outside a run there is no target to cut: SetDrawClipRect gives -1 on either renderer, before
// InitLibrary and after EndLibrary, and 0 within the run.
TEST_F(PublicEdges, SetDrawClipRectOutsideARunIsRefusedOnEitherRenderer) {
    for (const bool software : {false, true}) {
        SCOPED_TRACE(software ? "software renderer" : "3D device");
        ASSERT_EQ(SelectHardwareRendering(software ? 0 : 1), 0);
        EXPECT_EQ(SetDrawClipRect(0, 0, 100, 100), -1);
        Start();
        EXPECT_EQ(SetDrawClipRect(0, 0, 100, 100), 0);
        ASSERT_EQ(EndLibrary(), 0);
        EXPECT_EQ(SetDrawClipRect(0, 0, 100, 100), -1);
        EXPECT_EQ(SetDrawClipRect(10, 10, 10, 10), -1);
    }
}

}  // namespace
