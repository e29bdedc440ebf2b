// A line an enemy says just before the hero goes through a door is still in the message box on the
// far side until its 201 frames run out: a map change frees the enemies, not their line. Over the
// demo data, at the woods' west door, which leads to the village's east gate.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/game/play_frames.h"

namespace {

constexpr int kWoodsArea = 53, kVillageArea = 89;
constexpr int kWestDoorX = 24, kWestDoorY = 312;  // on the woods' west door
constexpr char kLine[] = "line";

using DoorLineTest = DemoGameTest;

TEST_F(DoorLineTest, ALineSaidBeforeADoorRunsItsFramesOnTheFarSide) {
    CurGame game;
    game.OnLoad();
    KeysFrame(game, {GAMEKEY_X});  // NEW GAME
    ASSERT_EQ(game.topState, TOP_PLAY);
    ReadWhile(game, [&] { return game.events.talkActive == 1; });
    ASSERT_EQ(LoadArea(game.transition, kWoodsArea, kWestDoorX, kWestDoorY, game.transition.currentArea), 0);
    for (int i = 0; i < 30; i++) PlayFrame(game);
    ASSERT_EQ(game.transition.currentArea, kWoodsArea);
    ASSERT_EQ(game.enemies.speechShown, 0);

    // Said as a creature's program says it, then DOWN at the door in the same frame.
    std::strcpy(game.enemies.speech, kLine);
    game.enemies.speechShown = 1;
    game.enemies.speechFrames = 0;
    PlayFrame(game, {BUTTON_DOWN});
    ASSERT_EQ(game.transition.busy, 1);
    int frames = 1, changedAt = 0;
    for (; game.enemies.speechShown == 1 && frames < 400; frames++) {
        ASSERT_STREQ(game.enemies.speech, kLine);
        PlayFrame(game);
        if (changedAt == 0 && game.transition.currentArea != kWoodsArea) changedAt = frames + 1;
    }
    EXPECT_EQ(game.transition.currentArea, kVillageArea);
    EXPECT_GT(changedAt, 0);
    EXPECT_LT(changedAt, 201) << "the map changed while the line was up";
    EXPECT_EQ(frames, 201) << "the line's frames, on both sides of the door";
    EXPECT_EQ(game.enemies.speechFrames, 0);
}

}  // namespace
