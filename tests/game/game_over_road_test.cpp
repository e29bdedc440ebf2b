// A game lost at a door leaves nothing behind: over the demo data, the hero steps through the
// master's door in the cave and dies while the wipe covers the screen; the game-over talk is read,
// the title comes back and CONTINUE resumes at the prayer hall, where nothing of the door, its
// wipe, the lair's master or its line, or a scroll hung then is left.
#include <gtest/gtest.h>

#include <initializer_list>

#include "tests/game/draw_recorder.h"
#include "tests/game/play_frames.h"

namespace {

constexpr int kCaveArea = 15;
constexpr int kBossDoorX = 968, kBossDoorY = 568; // the cave's door to the master's lair

using GameOverRoadTest = DemoGameTest;

TEST_F(GameOverRoadTest, DeathUnderADoorsWipeLeavesNothingOfTheDoorAfterContinue) {
    CurGame game;
    game.OnLoad();
    KeysFrame(game, {GAMEKEY_X}); // NEW GAME
    ASSERT_EQ(game.topState, TOP_PLAY);
    ReadWhile(game, [&] { return game.events.talkActive == 1; });

    // At the master's door in the cave.
    ASSERT_EQ(LoadArea(game.transition, kCaveArea, kBossDoorX, kBossDoorY, game.transition.currentArea), 0);
    for (int i = 0; i < 30; i++) PlayFrame(game);
    ASSERT_EQ(game.transition.currentArea, kCaveArea);
    PlayFrame(game, {BUTTON_DOWN});
    ASSERT_EQ(game.transition.busy, 1);
    // The hero falls while the wipe covers the screen, a scroll hanging (as a script hangs it).
    PlayFrame(game);
    game.status.hp = 0;
    game.screenEffect.stripB = 1;
    // The game-over talk, read once the input comes back; then the title.
    ASSERT_LT(ReadWhile(game, [&] { return game.topState == TOP_PLAY; }), 3000);
    ASSERT_EQ(game.topState, TOP_TITLE);

    // CONTINUE.
    KeysFrame(game, {GAMEKEY_DOWN});
    KeysFrame(game, {});
    KeysFrame(game, {GAMEKEY_X});
    ASSERT_EQ(game.topState, TOP_PLAY);
    EXPECT_EQ(game.transition.currentArea, kContinueArea);
    TakeRecordedCalls();
    for (int i = 0; i < 200; i++) {
        PlayFrame(game);
        SCOPED_TRACE(i);
        // No talk, no line of the master, no wipe, no door running.
        ASSERT_EQ(game.events.talkActive, 0);
        ASSERT_EQ(game.enemies.speechShown, 0) << game.enemies.speech;
        ASSERT_EQ(game.transition.busy, 0);
        ASSERT_EQ(GetGameInput().inputLock, 0);
        ASSERT_EQ(game.control.playFreeze, 0);
        ASSERT_EQ(game.control.hudOff, 0);
        ASSERT_EQ(game.control.attackPause, 0);
        ASSERT_EQ(game.screenEffect.stripB, 0);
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
    for (int i = 0; i < 30; i++) PlayFrame(game, {BUTTON_RIGHT});
    EXPECT_GT(game.player.x, x);
}

} // namespace
