// The way back to the master: over the demo data, the prayer hall (where CONTINUE resumes) holds no
// wisp until the master's door has been reached (flag 45); then a wisp at the altar's east end asks
// the hero that touches it whether to follow, goes either way (so that it does not ask again and
// again), comes back with the hall, and on YES takes the hero through one wipe to the cave, beside
// the master's door.
#include <gtest/gtest.h>

#include "game/world/area_table.h"
#include "game/world/map_grid.h"
#include "game/world/warp_table.h"
#include "tests/game/play_frames.h"

namespace {

constexpr int kHall = 99, kCave = 15;
constexpr int kResumeX = 248, kResumeY = 328;
constexpr int kWispScript = 10;
constexpr int kMastersDoorFlag = 45;
constexpr float kWispX = 342, kOnAltarY = 297.9f;  // the altar's east end, where the wisp hangs
constexpr float kBesideTheMastersDoorX = 952, kMastersDoorY = 568;

class WayBackTest : public DemoGameTest {
protected:
    static void EnterHall(CurGame &game) {
        ASSERT_EQ(LoadArea(game.transition, kHall, kResumeX, kResumeY, kNoArea), 0);
        for (int i = 0; i < 30; i++) PlayFrame(game);
    }
    static bool WispThere(const CurGame &game) {
        for (const GimmickNode &g : game.gimmicks.nodes)
            if (g.scriptNumber == kWispScript) return true;
        return false;
    }
    // The hero onto the wisp's place; the frames until an exit runs (at most 10).
    static int Touch(CurGame &game) {
        int frames = 0;
        for (; frames < 10 && game.gimmicks.exitRunning == 0; frames++) {
            game.player.x = kWispX;
            game.player.y = kOnAltarY;
            game.player.vx = game.player.vy = 0;
            PlayFrame(game);
        }
        return frames;
    }
};

TEST_F(WayBackTest, TheHallsWispLeadsToTheMastersDoorOnceItWasReached) {
    CurGame game;
    game.OnLoad();
    game.topState = TOP_PLAY;

    // Before the master's door: nothing there.
    EnterHall(game);
    EXPECT_FALSE(WispThere(game));
    Touch(game);
    EXPECT_EQ(game.gimmicks.exitRunning, 0);

    // After it: the wisp asks, and holds the field while it does.
    SetStoryFlag(kMastersDoorFlag, game.status);
    EnterHall(game);
    ASSERT_TRUE(WispThere(game));
    Touch(game);
    ASSERT_EQ(game.gimmicks.exitRunning, 1);
    EXPECT_EQ(game.gimmicks.exitScript, kWispScript);
    for (int i = 0; i < 20; i++) PlayFrame(game);
    EXPECT_EQ(game.gimmicks.exitRunning, 1);
    EXPECT_EQ(game.control.playFreeze, 1);

    // NO (DOWN, SHOT): it goes, the hero stays; standing where it was asks nothing more.
    PlayFrame(game, {BUTTON_DOWN});
    PlayFrame(game, {BUTTON_SHOT});
    for (int i = 0; i < 5 && game.gimmicks.exitRunning == 1; i++) PlayFrame(game);
    EXPECT_EQ(game.gimmicks.exitRunning, 0);
    EXPECT_EQ(game.control.playFreeze, 0);
    EXPECT_FALSE(WispThere(game));
    Touch(game);
    EXPECT_EQ(game.gimmicks.exitRunning, 0);
    for (int i = 0; i < 100; i++) PlayFrame(game);
    EXPECT_EQ(game.transition.busy, 0);
    EXPECT_EQ(game.transition.currentArea, kHall);

    // Back with the hall; YES (SHOT on the first place): one wipe to the cave, the hero a cell beside
    // the master's door, which opens the lair.
    EnterHall(game);
    ASSERT_TRUE(WispThere(game));
    Touch(game);
    ASSERT_EQ(game.gimmicks.exitRunning, 1);
    for (int i = 0; i < 20; i++) PlayFrame(game);
    PlayFrame(game, {BUTTON_SHOT});
    int frames = 0;
    for (; frames < 400 && (game.transition.busy || game.transition.currentArea != kCave); frames++) PlayFrame(game);
    ASSERT_EQ(game.transition.currentArea, kCave);
    EXPECT_EQ(game.transition.busy, 0);
    EXPECT_LT(frames, 200) << "one wipe";
    EXPECT_EQ(game.player.x, kBesideTheMastersDoorX);
    EXPECT_NEAR(game.player.y, kMastersDoorY, 3);
    const WarpEntry &door =
        GetWarp(kCave, CellLink(CellAt(game.grid, (int)game.player.x / 16 + 1, (int)game.player.y / 16)) - 1);
    EXPECT_EQ(door.area, 19) << "the lair";
}

}  // namespace
