// Whole frames of the game object for the tests that play it: buttons by their pad assignments,
// kept from the game while a transition locks the input (as the main loop does), and the title's
// own keys; and the fixture of the game over the demo data.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "game/frame/cur_game.h"
#include "game/frame/game_random.h"
#include "game/world/save_game.h"
#include "tests/game/demo_data.h"
#include "tests/game/game_fixture.h"
#include "tests/game/world/button_press.h"

// One frame with these logical buttons pressed this frame.
inline void PlayFrame(CurGame &game, std::initializer_list<int> buttons = {}) {
    if (GetGameInput().inputLock == 1) ReleaseButtons();
    else PressButtons(buttons);
    game.OnFrame();
    ReleaseButtons();
}

// One frame with these keys (DirectInput codes) pressed this frame: the title reads them.
inline void KeysFrame(CurGame &game, std::initializer_list<int> keys) {
    ReleaseButtons();
    for (int k : keys) GetGameInput().keyCounters[(size_t)k] = 1;
    game.OnFrame();
    ReleaseButtons();
}

// Through the title with its own keys: DOWN `downs` times (0 NEW GAME, 1 CONTINUE, 2 KEY CONFIG),
// then X.
inline void ChooseOnTitle(CurGame &game, int downs) {
    for (int i = 0; i < downs; i++) {
        KeysFrame(game, {GAMEKEY_DOWN});
        KeysFrame(game, {});
    }
    KeysFrame(game, {GAMEKEY_X});
}

// The game's lines to the player (GamePrintScreenLog) kept while one lives.
class ScreenLogCapture {
public:
    ScreenLogCapture() {
        lines().clear();
        SetGameScreenLogHook([](const char *text) { lines().push_back(text); });
    }
    ~ScreenLogCapture() { SetGameScreenLogHook(nullptr); }
    static std::vector<std::string> &lines() {
        static std::vector<std::string> kept;
        return kept;
    }
};

// The game's random sequence, except that no draw refuses a spawn (a low slot is skipped on a
// multiple of 5), so that every creature of an area is made: SetGameRandSource(EverySpawn) after
// seeding EverySpawnDraws().
inline GameRandom &EverySpawnDraws() {
    static GameRandom draws;
    return draws;
}
inline int EverySpawn() {
    const int v = EverySpawnDraws().Next();
    return v % 5 == 0 ? v + 1 : v;
}

// The real game object over the demo data, with recorded draws.
class DemoGameTest : public RecordedGameTest {
protected:
    void SetUp() override {
        RecordedGameTest::SetUp();
        ASSERT_TRUE(WriteDemoData(dir_));
    }
    // A save to continue from: a new game's, written at once.
    static void SaveANewGame() {
        CurGame game;
        game.OnLoad();
        ChooseOnTitle(game, 0);
        ASSERT_EQ(game.topState, TOP_PLAY);
        ASSERT_EQ(SaveGame(game.save, 0), 0);
    }
    // SHOT and JUMP every eighth frame while the test holds (typed messages go on with either,
    // waiting ones close with JUMP); the frames taken.
    template <class While> static int ReadWhile(CurGame &game, While still) {
        int frames = 0;
        for (; still() && frames < 3000; frames++)
            PlayFrame(game, frames % 8 == 7 ? std::initializer_list<int>{BUTTON_SHOT, BUTTON_JUMP}
                                            : std::initializer_list<int>{});
        return frames;
    }
};
