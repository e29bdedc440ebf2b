// A key file the game cannot play with, met at start-up over the demo data: one line names it,
// the file stays as it was, and the keyboard plays on the default keys from the title through the
// opening talk to the hero's first steps, read as the main loop reads it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/play_frames.h"

namespace {

std::vector<std::string> g_screenLog;

// One frame as the main loop reads the devices: these keys down, no pad attached.
void KeyboardFrame(CurGame &game, std::initializer_list<int> keys)
{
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
        g_screenLog.clear();
        SetGameScreenLogHook([](const char *text) { g_screenLog.push_back(text); });
    }
    void TearDown() override {
        SetGameScreenLogHook(nullptr);
        DemoGameTest::TearDown();
    }
};

TEST_F(KeyFilePlayTest, FilesOfNoKeysLeaveTheDefaultKeysToPlayWith) {
    std::vector<uint8_t> random(72);
    uint32_t seed = 7;
    for (uint8_t &b : random) b = (uint8_t)((seed = seed * 1103515245u + 12345u) >> 16);
    const struct {
        const char *name;
        std::vector<uint8_t> bytes;
    } cases[] = {{"random bytes", random}, {"all 0xFF", std::vector<uint8_t>(72, 0xFF)}, {"all zero", std::vector<uint8_t>(72, 0)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(kKeyConfFile, c.bytes);
        g_screenLog.clear();
        GetGameInput() = GameInput{};
        CurGame game;
        game.OnLoad();
        EXPECT_EQ(g_screenLog.size(), 1u);
        if (!g_screenLog.empty()) {
            EXPECT_EQ(g_screenLog[0].rfind("KEY_CONF.DAT: ", 0), 0u) << g_screenLog[0];
        }

        KeyboardFrame(game, {});
        KeyboardFrame(game, {GAMEKEY_X}); // NEW GAME
        ASSERT_EQ(game.topState, TOP_PLAY);
        // X (SHOT) and Z (JUMP) read the opening talk on and close it.
        int frames = 0;
        for (; game.events.talkActive == 1 && frames < 3000; frames++)
            KeyboardFrame(game, frames % 8 == 7 ? std::initializer_list<int>{GAMEKEY_X, GAMEKEY_Z}
                                                : std::initializer_list<int>{});
        ASSERT_EQ(game.events.talkActive, 0) << "the talk never ended";
        for (int i = 0; i < 30; i++) KeyboardFrame(game, {});
        // The right arrow walks the hero right.
        const float x = game.player.x;
        for (int i = 0; i < 30; i++) KeyboardFrame(game, {GAMEKEY_RIGHT});
        EXPECT_GT(game.player.x, x + 10);
        EXPECT_EQ(ReadBytes(kKeyConfFile), c.bytes);
        EXPECT_EQ(g_screenLog.size(), 1u);
    }
}

} // namespace
