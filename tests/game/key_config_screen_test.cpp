// KEY CONFIG through the game's own frame, its buttons pressed on the stand-in's devices as the
// main loop reads them: bindings that leave a button play needs without a pad button of its own
// (a pad button given to RESET) are not saved, with a line, until the button has one again; with
// no pad attached, the same for a key of its own (a key given to RESET).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "library/base/input.h"
#include "platform/dinput/devices.h"
#include "platform/testing.h"
#include "tests/game/play_frames.h"

namespace {

uint64_t g_now = 0;
uint64_t JumpingClock() { return g_now += 20000; }

constexpr int kRowReset = 8, kRowShot = 4, kRowJump = 5;
// The pad's buttons by their index on the device: the first is pad counter 4, the second 5.
constexpr int kButton1 = 0, kButton2 = 1;

// The library's clock stands still: no read of the devices waits on time. A key change signals
// the keyboard's event, which the next read takes within the same millisecond, and the pad is
// polled at every query.
class KeyConfigScreenTest : public DemoGameTest {
protected:
    void SetUp() override {
        DemoGameTest::SetUp();
        PlatformTestUseFakeClock(true);
    }
    void TearDown() override {
        ShutdownDirectInput();
        PlatformInputReset();
        PlatformTestUseFakeClock(false);
        DemoGameTest::TearDown();
    }
    // The devices the library finds at its start; the game then starts on the title.
    void Start(int pads) {
        ShutdownDirectInput();
        PlatformInputReset();
        PlatformInputSetPadCount(pads);
        made_ = std::make_unique<CurGame>();
        game().frameClock = JumpingClock;
        game().OnLoad();
        Frames(2);
    }
    void Frames(int n) {
        for (int i = 0; i < n; i++) ASSERT_TRUE(game().RunOneFrame());
    }
    // The pad's stick and buttons as they stand.
    static void Pad(std::initializer_list<int> buttons, int stickY = 0) {
        PLATFORM_PAD_STATE s{};
        s.axes[1] = stickY;
        for (int b : buttons) s.buttons[b] = true;
        PlatformInputSetPad(0, s);
    }
    static void Key(int key, bool down) { PlatformInputSetKey(key, down); }
    // One frame pressed, one let go.
    void PadPress(std::initializer_list<int> buttons, int stickY = 0) {
        Pad(buttons, stickY);
        Frames(1);
        Pad({});
        Frames(1);
    }
    void KeyPress(int key) {
        Key(key, true);
        Frames(1);
        Key(key, false);
        Frames(1);
    }
    // The title's third entry, then past the screen's first 20 frames.
    void OpenKeyConfig(bool byPad) {
        for (int i = 0; i < 2; i++) byPad ? PadPress({}, 32767) : KeyPress(GAMEKEY_DOWN);
        byPad ? PadPress({kButton1}) : KeyPress(GAMEKEY_X);
        ASSERT_EQ(game().topState, TOP_KEY_CONFIG);
        Frames(25);
    }
    void ToRow(int row, bool byPad) {
        for (int i = 0; i < 20 && game().keyConfig.cursor != row; i++) {
            const bool down = game().keyConfig.cursor < row;
            if (byPad) PadPress({}, down ? 32767 : -32768);
            else KeyPress(down ? GAMEKEY_DOWN : GAMEKEY_UP);
        }
        ASSERT_EQ(game().keyConfig.cursor, row);
    }
    // The line that refuses the save, once since the last look.
    void ExpectRefused() {
        std::vector<std::string> &lines = screenLog_.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind("KEY_CONF.DAT: ボタンが足りない", 0), 0u) << lines[0];
        lines.clear();
    }

    CurGame &game() { return *made_; }
    std::unique_ptr<CurGame> made_;
    ScreenLogCapture screenLog_;
};

TEST_F(KeyConfigScreenTest, PadButtonsThatLeaveJumpWithoutOneAreNotSavedUntilItHasOneAgain) {
    Start(1);
    ASSERT_NO_FATAL_FAILURE(OpenKeyConfig(true));
    // RESET's row: the first button waits, the second (JUMP's pad button) goes to RESET, and JUMP
    // takes RESET's none.
    ASSERT_NO_FATAL_FAILURE(ToRow(kRowReset, true));
    PadPress({kButton1});
    ASSERT_EQ(game().keyConfig.waiting, 1);
    PadPress({kButton2});
    ASSERT_EQ(game().keyConfig.waiting, 0);
    EXPECT_EQ(game().keyConfig.work.pads[BUTTON_RESET], 5);
    EXPECT_EQ(game().keyConfig.work.pads[BUTTON_JUMP], -1);
    // The second button saves: refused, the screen stays, nothing written, the bindings in force
    // as they were.
    PadPress({kButton2});
    EXPECT_EQ(game().topState, TOP_KEY_CONFIG);
    EXPECT_FALSE(std::filesystem::exists(dir_ / kKeyConfFile));
    EXPECT_EQ(GetGameInput().padAssign[BUTTON_JUMP], 5);
    ExpectRefused();
    PadPress({kButton2});
    EXPECT_EQ(game().topState, TOP_KEY_CONFIG);
    ExpectRefused();
    // JUMP's row takes the second button back (RESET is left with none): saved, to the title.
    ASSERT_NO_FATAL_FAILURE(ToRow(kRowJump, true));
    PadPress({kButton1});
    PadPress({kButton2});
    EXPECT_EQ(game().keyConfig.work.pads[BUTTON_JUMP], 5);
    EXPECT_EQ(game().keyConfig.work.pads[BUTTON_RESET], -1);
    PadPress({kButton2});
    EXPECT_EQ(game().topState, TOP_TITLE);
    EXPECT_TRUE(screenLog_.lines().empty());
    KeyAssignments read;
    ASSERT_EQ(ReadKeyConfFile(&read), KEYCONF_READ);
    EXPECT_EQ(read.pads, DefaultKeyAssignments().pads);
}

TEST_F(KeyConfigScreenTest, WithoutAPadKeysThatLeaveShotWithoutOneAreNotSaved) {
    Start(0);
    ASSERT_NO_FATAL_FAILURE(OpenKeyConfig(false));
    // RESET's row takes X, SHOT's key; SHOT takes RESET's none.
    ASSERT_NO_FATAL_FAILURE(ToRow(kRowReset, false));
    KeyPress(GAMEKEY_X);
    ASSERT_EQ(game().keyConfig.waiting, 1);
    KeyPress(GAMEKEY_X);
    ASSERT_EQ(game().keyConfig.waiting, 0);
    EXPECT_EQ(game().keyConfig.work.keys[BUTTON_RESET], GAMEKEY_X);
    EXPECT_EQ(game().keyConfig.work.keys[BUTTON_SHOT], -1);
    KeyPress(GAMEKEY_Z);
    EXPECT_EQ(game().topState, TOP_KEY_CONFIG);
    EXPECT_FALSE(std::filesystem::exists(dir_ / kKeyConfFile));
    EXPECT_EQ(GetGameInput().keyAssign[BUTTON_SHOT], GAMEKEY_X);
    ExpectRefused();
    // SHOT's row takes X back: saved.
    ASSERT_NO_FATAL_FAILURE(ToRow(kRowShot, false));
    KeyPress(GAMEKEY_X);
    KeyPress(GAMEKEY_X);
    EXPECT_EQ(game().keyConfig.work.keys[BUTTON_SHOT], GAMEKEY_X);
    EXPECT_EQ(game().keyConfig.work.keys[BUTTON_RESET], -1);
    KeyPress(GAMEKEY_Z);
    EXPECT_EQ(game().topState, TOP_TITLE);
    EXPECT_TRUE(screenLog_.lines().empty());
    KeyAssignments read;
    ASSERT_EQ(ReadKeyConfFile(&read), KEYCONF_READ);
    EXPECT_EQ(read.keys, DefaultKeyAssignments().keys);
}

}  // namespace
