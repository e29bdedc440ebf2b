// A game lost at a door leaves nothing behind: over the demo data, the hero steps through the
// master's door in the cave and dies while the wipe covers the screen; the game-over talk is read,
// the title comes back and CONTINUE resumes at the prayer hall, where nothing of the door, its
// wipe, the lair's master or its line is left.
#include <gtest/gtest.h>

#include <initializer_list>

#include "game/frame/cur_game.h"
#include "tests/game/demo_data.h"
#include "tests/game/draw_recorder.h"
#include "tests/game/game_fixture.h"
#include "tests/game/world/button_press.h"

namespace {

constexpr int kCaveArea = 15;
constexpr int kBossDoorX = 968, kBossDoorY = 568; // the cave's door to the master's lair

class GameOverRoadTest : public RecordedGameTest {
protected:
    void SetUp() override {
        RecordedGameTest::SetUp();
        ASSERT_TRUE(WriteDemoData(dir_));
    }
    // One frame with these buttons pressed; as the main loop does, no button reaches the game
    // while a transition locks the input.
    static void Frame(CurGame &game, std::initializer_list<int> buttons = {}) {
        if (GetGameInput().inputLock == 1) ReleaseButtons();
        else PressButtons(buttons);
        game.OnFrame();
        ReleaseButtons();
    }
    // The title's own keys.
    static void Keys(CurGame &game, std::initializer_list<int> keys) {
        ReleaseButtons();
        for (int k : keys) GetGameInput().keyCounters[(size_t)k] = 1;
        game.OnFrame();
        ReleaseButtons();
    }
    // SHOT every eighth frame while the test holds; the frames taken.
    template <class While> static int ReadWhile(CurGame &game, While still) {
        int frames = 0;
        for (; still() && frames < 3000; frames++)
            Frame(game, frames % 8 == 7 ? std::initializer_list<int>{BUTTON_SHOT} : std::initializer_list<int>{});
        return frames;
    }
};

TEST_F(GameOverRoadTest, DeathUnderADoorsWipeLeavesNothingOfTheDoorAfterContinue) {
    CurGame game;
    game.OnLoad();
    Keys(game, {GAMEKEY_X}); // NEW GAME
    ASSERT_EQ(game.topState, TOP_PLAY);
    ReadWhile(game, [&] { return game.events.talkActive == 1; });

    // At the master's door in the cave.
    ASSERT_EQ(LoadArea(game.transition, kCaveArea, kBossDoorX, kBossDoorY, game.transition.currentArea), 0);
    for (int i = 0; i < 30; i++) Frame(game);
    ASSERT_EQ(game.transition.currentArea, kCaveArea);
    Frame(game, {BUTTON_DOWN});
    ASSERT_EQ(game.transition.busy, 1);
    // The hero falls while the wipe covers the screen.
    Frame(game);
    game.status.hp = 0;
    // The game-over talk, read once the input comes back; then the title.
    ASSERT_LT(ReadWhile(game, [&] { return game.topState == TOP_PLAY; }), 3000);
    ASSERT_EQ(game.topState, TOP_TITLE);

    // CONTINUE.
    Keys(game, {GAMEKEY_DOWN});
    Keys(game, {});
    Keys(game, {GAMEKEY_X});
    ASSERT_EQ(game.topState, TOP_PLAY);
    EXPECT_EQ(game.transition.currentArea, kContinueArea);
    TakeRecordedCalls();
    for (int i = 0; i < 200; i++) {
        Frame(game);
        SCOPED_TRACE(i);
        // No talk, no line of the master, no wipe, no door running.
        ASSERT_EQ(game.events.talkActive, 0);
        ASSERT_EQ(game.enemies.speechShown, 0) << game.enemies.speech;
        ASSERT_EQ(game.transition.busy, 0);
        ASSERT_EQ(GetGameInput().inputLock, 0);
        ASSERT_EQ(game.control.playFreeze, 0);
        ASSERT_EQ(game.control.hudOff, 0);
        ASSERT_EQ(game.control.attackPause, 0);
        for (const DrawCall &c : TakeRecordedCalls()) {
            ASSERT_NE(c.graph, game.hud.windowFill) << "a message box, a note or a banner";
            ASSERT_NE(c.graph, game.effects.wipe.blockSheet);
            ASSERT_NE(c.graph, game.effects.wipe.cover);
        }
    }
    EXPECT_EQ(game.transition.currentArea, kContinueArea);
    EXPECT_EQ(game.enemies.head, nullptr) << "the prayer hall has no creature";
    // The hero plays on: it walks.
    const float x = game.player.x;
    for (int i = 0; i < 30; i++) Frame(game, {BUTTON_RIGHT});
    EXPECT_GT(game.player.x, x);
}

} // namespace
