// DOWN held through a door, through the game's own frame (the keyboard read each frame, every
// counter cleared while the change locks the input): the hero goes through once and lands a cell
// beside the door back, where DOWN, still held, reads as pressed anew and starts nothing; a step
// onto that door and DOWN held again take it back, once. Over the demo data, from the new-game
// room's door to the village's inn door and back.
#include <gtest/gtest.h>

#include <utility>

#include "game/world/map_grid.h"
#include "library/base/input.h"
#include "platform/dinput/devices.h"
#include "tests/game/play_frames.h"

namespace {

constexpr int kRoom = 111, kVillage = 89;

uint64_t g_now = 0;
uint64_t JumpingClock() { return g_now += 20000; }

class HeldDoorTest : public DemoGameTest {
protected:
    void SetUp() override {
        DemoGameTest::SetUp();
        PlatformInputReset();
    }
    void TearDown() override {
        PlatformInputReset();
        ShutdownDirectInput();
        DemoGameTest::TearDown();
    }
    // A key down or up; the keyboard tells the library, whose next read sees it.
    static void Key(int key, bool down) { PlatformInputSetKey(key, down); }
    static void Frames(CurGame &game, int n) {
        for (int i = 0; i < n; i++) ASSERT_TRUE(game.RunOneFrame());
    }
    static void Tap(CurGame &game, int key) {
        Key(key, true);
        Frames(game, 1);
        Key(key, false);
    }
    static int LinkUnderHero(const CurGame &game) {
        return CellLink(CellAt(game.grid, (int)game.player.x / 16, (int)game.player.y / 16));
    }
    // DOWN held for 400 frames: the changes of area it starts, and whether it read as pressed anew
    // on the first frame after each.
    static int HoldDown(CurGame &game, bool *pressedAnewAfter) {
        Key(GAMEKEY_DOWN, true);
        int changes = 0;
        bool wasBusy = false;
        *pressedAnewAfter = true;
        for (int i = 0; i < 400; i++) {
            EXPECT_TRUE(game.RunOneFrame());
            if (wasBusy && !game.transition.busy) {
                // The lock lifted at the end of this frame's draw: the next frame reads the keys.
                EXPECT_TRUE(game.RunOneFrame());
                *pressedAnewAfter = *pressedAnewAfter && GetGameInput().Button(BUTTON_DOWN) == 1;
                i++;
            }
            changes += game.transition.busy && !wasBusy;
            wasBusy = game.transition.busy;
        }
        Key(GAMEKEY_DOWN, false);
        return changes;
    }
};

TEST_F(HeldDoorTest, DownHeldThroughADoorGoesThroughOnceAndLandsBesideTheDoorBack) {
    CurGame game;
    game.frameClock = JumpingClock;
    game.OnLoad();
    Tap(game, GAMEKEY_X);  // NEW GAME
    for (int i = 0; i < 3000 && game.events.talkActive == 1; i++) {
        if (i % 8 == 7) Tap(game, GAMEKEY_X);
        else Frames(game, 1);
    }
    ASSERT_EQ(game.topState, TOP_PLAY);
    ASSERT_EQ(game.events.talkActive, 0);
    ASSERT_EQ(game.transition.currentArea, kRoom);
    ASSERT_EQ(LinkUnderHero(game), 1) << "a new game starts on the room's door";

    bool anew = false;
    EXPECT_EQ(HoldDown(game, &anew), 1);
    EXPECT_TRUE(anew) << "DOWN held through the lock is no new press after it";
    EXPECT_EQ(game.transition.currentArea, kVillage);
    EXPECT_EQ(game.transition.busy, 0);
    EXPECT_EQ(LinkUnderHero(game), 0) << "landed on a door";
    EXPECT_EQ(CellLink(CellAt(game.grid, (int)game.player.x / 16 - 1, (int)game.player.y / 16)), 1)
        << "the inn's door is not a step west";

    // A step west onto the inn's door, and DOWN held again: back to the room, once.
    Key(GAMEKEY_LEFT, true);
    Frames(game, 12);
    Key(GAMEKEY_LEFT, false);
    Frames(game, 20);
    ASSERT_EQ(LinkUnderHero(game), 1);
    EXPECT_EQ(HoldDown(game, &anew), 1);
    EXPECT_TRUE(anew);
    EXPECT_EQ(game.transition.currentArea, kRoom);
    EXPECT_EQ(LinkUnderHero(game), 0);
}

}  // namespace
