// Nothing hurts the hero through a door of the demo: the field keeps running while a door's wipe
// covers the screen, holds and uncovers it (the play update is not frozen; only the shot hits and
// the deadly cells wait), so the demo keeps its touching creatures out of reach of both sides of
// every door. Over the demo data, every creature of every area made (none left to the spawn
// draw), the hero stands at each door, at once or after waiting there a while, presses DOWN and
// keeps every HP from that frame until the wipe on the far side has opened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/frame/game_random.h"
#include "game/world/area_table.h"
#include "game/world/warp_table.h"
#include "tests/game/draw_recorder.h"
#include "tests/game/play_frames.h"

namespace {

constexpr int kDemoAreas[] = {111, 99, 89, 53, 15, 19};
// Frames the hero stands at the door before DOWN: at once, four seconds, and half a minute (in
// which the lair's master wakes and comes at the hero again and again).
constexpr int kWaits[] = {0, 240, 1800};

struct Door {
    int area, column, row;  // the door's lower warp cell, where its way back lands
};

class DoorSafetyTest : public DemoGameTest {
protected:
    void SetUp() override {
        DemoGameTest::SetUp();
        EverySpawnDraws().Seed(1);
        SetGameRandSource(EverySpawn);
    }
    void TearDown() override {
        SetGameRandSource(nullptr);
        DemoGameTest::TearDown();
    }
    // Every door of the demo areas, read from their maps as the game loads them.
    static std::vector<Door> Doors(CurGame &game) {
        std::vector<Door> doors;
        for (int area : kDemoAreas) {
            EXPECT_EQ(LoadArea(game.transition, area, 0, 0, kNoArea), 0);
            for (int row = 0; row + 1 < game.grid.height; row++)
                for (int column = 0; column < game.grid.width; column++) {
                    const int link = CellLink(CellAt(game.grid, column, row));
                    if (link >= 1 && link <= kLastWarpNumber && CellLink(CellAt(game.grid, column, row + 1)) != link)
                        doors.push_back({area, column, row});
                }
        }
        return doors;
    }
};

TEST_F(DoorSafetyTest, NoCreatureTouchesTheHeroFromDownAtADoorUntilTheFarSideHasOpened) {
    CurGame game;
    game.OnLoad();
    game.topState = TOP_PLAY;
    const std::vector<Door> doors = Doors(game);
    ASSERT_EQ(doors.size(), 12u);
    for (const Door &door : doors) {
        for (int wait : kWaits) {
            const std::string at = "area " + std::to_string(door.area) + " door " + std::to_string(door.column) + "," +
                                   std::to_string(door.row) + " after " + std::to_string(wait) + " frames";
            SCOPED_TRACE(at);
            // Entered afresh: the area's creatures as a transition's rebuild makes them.
            ASSERT_EQ(LoadArea(game.transition, door.area, door.column * 16 + 8, door.row * 16 + 8, kNoArea), 0);
            game.status.hp = game.status.hpMax = 999;
            for (int i = 0; i < 1 + wait; i++) PlayFrame(game);
            // What hit the hero while it waited is over: a touch from here on shows.
            game.playerContact.countdown = 0;
            game.player.invulnerable = 0;
            const int hp = game.status.hp;
            PlayFrame(game, {BUTTON_DOWN});
            ASSERT_EQ(game.transition.busy, 1);
            int frames = 0;
            for (; game.transition.state != TRANSITION_SETTLE && frames < 400; frames++) {
                PlayFrame(game);
                ASSERT_EQ(game.status.hp, hp)
                    << "hurt " << frames << " frames after DOWN, in area " << game.transition.currentArea << " at "
                    << game.player.x << "," << game.player.y;
            }
            ASSERT_EQ(game.transition.state, TRANSITION_SETTLE);
            while (game.transition.busy) PlayFrame(game);
        }
    }
}

}  // namespace
