// A key file the game cannot play with, met at start-up over the demo data: one line names it,
// the file stays as it was, and the keyboard plays on the default keys from the title through the
// opening talk to the hero's first steps, read as the main loop reads it. So does a file whose pad
// buttons are whole but whose keys leave a button without one, when no pad is attached; with a
// pad attached it is taken as it stands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/base/input.h"
#include "platform/dinput/devices.h"
#include "tests/game/play_frames.h"

namespace {

// The file's bytes: nine keys, then nine pad buttons, each a little-endian i32.
std::vector<uint8_t> KeyFile(const std::vector<int32_t> &keys, const std::vector<int32_t> &pads) {
    std::vector<uint8_t> b;
    for (const auto *values : {&keys, &pads})
        for (int32_t x : *values)
            for (int k = 0; k < 4; k++) b.push_back((uint8_t)((uint32_t)x >> (8 * k)));
    return b;
}

// The pads the library finds at its (next) start.
void AttachPads(int count) {
    ShutdownDirectInput();
    PlatformInputReset();
    PlatformInputSetPadCount(count);
}

std::vector<std::string> g_screenLog;

// One frame as the main loop reads the devices: these keys down, no pad attached.
void KeyboardFrame(CurGame &game, std::initializer_list<int> keys) {
    GameInput &in = GetGameInput();
    if (in.inputLock == 1) {
        in.ClearInputCounters();
    } else {
        char states[kKeyCounterCount] = {};
        for (int k : keys) states[k] = 1;
        in.UpdateKeyCountersFrom(states);
        in.UpdatePadCountersFrom(0);
    }
    game.OnFrame();
}

class KeyFilePlayTest : public DemoGameTest {
protected:
    void SetUp() override {
        DemoGameTest::SetUp();
        AttachPads(0);
        g_screenLog.clear();
        SetGameScreenLogHook([](const char *text) { g_screenLog.push_back(text); });
    }
    void TearDown() override {
        SetGameScreenLogHook(nullptr);
        AttachPads(0);
        DemoGameTest::TearDown();
    }
    // NEW GAME, the opening talk read on and closed with X (SHOT) and Z (JUMP), then the right
    // arrow walks the hero right.
    static void PlayOnTheDefaultKeys(CurGame &game) {
        KeyboardFrame(game, {});
        KeyboardFrame(game, {GAMEKEY_X});  // NEW GAME
        ASSERT_EQ(game.topState, TOP_PLAY);
        int frames = 0;
        for (; game.events.talkActive == 1 && frames < 3000; frames++)
            KeyboardFrame(game, frames % 8 == 7 ? std::initializer_list<int>{GAMEKEY_X, GAMEKEY_Z}
                                                : std::initializer_list<int>{});
        ASSERT_EQ(game.events.talkActive, 0) << "the talk never ended";
        for (int i = 0; i < 30; i++) KeyboardFrame(game, {});
        const float x = game.player.x;
        for (int i = 0; i < 30; i++) KeyboardFrame(game, {GAMEKEY_RIGHT});
        EXPECT_GT(game.player.x, x + 10);
    }
};

TEST_F(KeyFilePlayTest, FilesOfNoKeysLeaveTheDefaultKeysToPlayWith) {
    std::vector<uint8_t> random(72);
    uint32_t seed = 7;
    for (uint8_t &b : random) b = (uint8_t)((seed = seed * 1103515245u + 12345u) >> 16);
    const struct {
        const char *name;
        std::vector<uint8_t> bytes;
    } cases[] = {{"random bytes", random},
                 {"all 0xFF", std::vector<uint8_t>(72, 0xFF)},
                 {"all zero", std::vector<uint8_t>(72, 0)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(kKeyConfFile, c.bytes);
        g_screenLog.clear();
        GetGameInput() = GameInput{};
        CurGame game;
        game.OnLoad();
        EXPECT_EQ(g_screenLog.size(), 1u);
        if (!g_screenLog.empty()) { EXPECT_EQ(g_screenLog[0].rfind("KEY_CONF.DAT: ", 0), 0u) << g_screenLog[0]; }

        ASSERT_NO_FATAL_FAILURE(PlayOnTheDefaultKeys(game));
        EXPECT_EQ(ReadBytes(kKeyConfFile), c.bytes);
        EXPECT_EQ(g_screenLog.size(), 1u);
    }
}

// Pad buttons each of its own, keys that leave an arrow, SHOT, JUMP or STATUS without one: with
// no pad attached the keys take their defaults (the pad buttons stay the file's), one line naming
// the file; with a pad attached the file is taken as it stands, without a word.
TEST_F(KeyFilePlayTest, KeysThatBindNothingGiveTheDefaultKeysWhenNoPadIsAttached) {
    const std::vector<int32_t> pads = {1, 3, 2, 0, 4, 5, 6, 7, -1};
    const std::vector<int32_t> swappedPads = {2, 3, 1, 0, 5, 4, 6, 7, 8};
    const struct {
        const char *name;
        std::vector<int32_t> keys, pads;
    } cases[] = {
        {"no keys at all", {-1, -1, -1, -1, -1, -1, -1, -1, -1}, pads},
        {"keys outside the keyboard's codes", {0, 256, -7, 1000, 0, 0, 0, 0, 0}, swappedPads},
        {"SHOT without a key", {203, 200, 205, 208, -1, 44, 16, 30, -1}, pads},
        {"STATUS on JUMP's key", {203, 200, 205, 208, 45, 44, 16, 44, -1}, pads},
        {"LEFT on RESET's key", {203, 200, 205, 208, 45, 44, 16, 30, 203}, swappedPads},
    };
    const std::array<int32_t, BUTTON_COUNT> defaultKeys = DefaultKeyAssignments().keys;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = KeyFile(c.keys, c.pads);
        WriteFile(kKeyConfFile, bytes);
        for (int padCount : {1, 0}) {
            SCOPED_TRACE(padCount ? "a pad attached" : "no pad attached");
            AttachPads(padCount);
            g_screenLog.clear();
            GetGameInput() = GameInput{};
            CurGame game;
            game.OnLoad();
            const GameInput &in = GetGameInput();
            EXPECT_EQ(std::vector<int32_t>(in.padAssign.begin(), in.padAssign.end()), c.pads);
            if (padCount) {
                EXPECT_TRUE(g_screenLog.empty());
                for (int b = 0; b < BUTTON_COUNT; b++) {
                    const int32_t key = c.keys[(size_t)b];
                    EXPECT_EQ(in.keyAssign[(size_t)b], key >= 1 && key <= 255 ? key : -1) << b;
                }
                continue;
            }
            EXPECT_EQ(in.keyAssign, defaultKeys);
            ASSERT_EQ(g_screenLog.size(), 1u);
            EXPECT_EQ(g_screenLog[0].rfind("KEY_CONF.DAT: ", 0), 0u) << g_screenLog[0];
            ASSERT_NO_FATAL_FAILURE(PlayOnTheDefaultKeys(game));
            EXPECT_EQ(ReadBytes(kKeyConfFile), bytes);
            EXPECT_EQ(g_screenLog.size(), 1u);
        }
    }
}

}  // namespace
