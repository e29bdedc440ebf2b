// The cave's cracked wall in the whole play frame, over the demo data: the hero with the gun in
// hand shoots the wall's lowest block, the block breaks, and from that frame on the tile layers
// draw nothing of it while the blocks left whole still draw; the hero then walks through. The sign
// over the shaft, before the drop, answers DOWN with the way to open the wall.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cmath>
#include <string>

#include "game/frame/cur_game.h"
#include "game/world/area_transition.h"
#include "game/world/event_script.h"
#include "game/world/map_grid.h"
#include "tests/game/draw_recorder.h"
#include "tests/game/game_fixture.h"
#include "tests/game/world/button_press.h"
#include "tools/demo-data/demo_tiles.h"

namespace {

constexpr int kGun = 6;
constexpr int kShotPad = 4;
constexpr int kRightPad = 2;
constexpr int kCaveSheet = 5;
constexpr int kCave = 15;
constexpr int kSignColumn = 51, kSignRow = 11;  // on the floor between the conveyor and the shaft
constexpr int kSignScript = 20;
// The wall: columns 57-58, rows 15-17 of the cave; the hero stands west of it on row 17.
constexpr int kWallColumn = 57, kWallBottom = 17, kWallTop = 15;

class BrokenWallTest : public RecordedGameTest {
protected:
    void SetUp() override {
        RecordedGameTest::SetUp();
        const std::string cmd = std::string(KELMOR_DEMO_DATA_GEN) + " --short-music . > /dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    // The blocks the frame drew from the cave's sheet at a cell's place on the screen.
    static int BlocksDrawnAt(const CurGame &game, int column, int row) {
        const int x = (int)std::trunc((float)(column * 16) - game.tileView.camera.x + 160);
        const int y = (int)std::trunc((float)(row * 16) - game.tileView.camera.y + 120);
        const int sx = TILE_BREAKABLE % kDemoSheetColumns * 16, sy = TILE_BREAKABLE / kDemoSheetColumns * 16;
        int n = 0;
        for (const DrawCall &c : Recorded().From(game.tileView.sheets[kCaveSheet]))
            if (c.kind == DrawCall::PART && c.x == x && c.y == y && c.sx == sx && c.sy == sy) n++;
        return n;
    }
    static void Frame(CurGame &game) {
        TakeRecordedCalls();
        game.OnFrame();
    }
};

TEST_F(BrokenWallTest, AShotBlockIsNoLongerDrawnAndTheHeroPassesThrough) {
    CurGame game;
    game.OnLoad();
    SetMapGridPath(game.grid, "MAP/doukutu/dou0.bin");
    ASSERT_EQ(LoadMapGrid(game.grid), 0);
    ASSERT_EQ(CellAttribute(CellAt(game.grid, kWallColumn, kWallBottom)), 10);
    game.topState = TOP_PLAY;
    game.tileView.layer1Sheet = game.tileView.layer2Sheet = kCaveSheet;
    game.physics.CreatePhysicsWorld();
    game.physics.BuildMapStaticBodies();
    game.player.x = game.companion.x = (kWallColumn - 1) * 16 + 8;
    game.player.y = game.companion.y = (kWallBottom + 1) * 16 - 8;
    game.player.facing = game.player.direction = 1;
    game.arms.weapon = kGun;
    game.status.hp = game.status.hpMax = 20;
    game.status.mp = game.status.mpMax = 20;
    GameInput &input = GetGameInput();
    input.padAssign[BUTTON_SHOT] = kShotPad;
    input.padAssign[BUTTON_RIGHT] = kRightPad;

    for (int i = 0; i < 30; i++) Frame(game);
    ASSERT_EQ(BlocksDrawnAt(game, kWallColumn, kWallBottom), 1) << "the whole wall is drawn";
    ASSERT_EQ(BlocksDrawnAt(game, kWallColumn, kWallTop), 1);
    const float standing = game.player.x;

    // One shot to the right.
    input.padCounters[kShotPad] = 1;
    int frames = 0;
    while (CellAttribute(CellAt(game.grid, kWallColumn, kWallBottom)) == 10 && frames < 60) {
        Frame(game);
        input.padCounters[kShotPad] = 0;
        frames++;
    }
    ASSERT_LT(frames, 60) << "the shot never broke the block";
    EXPECT_EQ(game.status.mp, 19) << "a shot costs one MP";
    const uint32_t broken = CellAt(game.grid, kWallColumn, kWallBottom);
    EXPECT_EQ(CellTile2(broken), 0);
    EXPECT_EQ(CellTile1(broken), TILE_NONE) << "the cave's own background shows behind";
    Frame(game);
    EXPECT_EQ(BlocksDrawnAt(game, kWallColumn, kWallBottom), 0) << "the broken block is drawn no more";
    EXPECT_EQ(BlocksDrawnAt(game, kWallColumn, kWallBottom - 1), 1) << "the block over it stays";
    EXPECT_EQ(BlocksDrawnAt(game, kWallColumn + 1, kWallBottom), 1) << "the next one stays until shot";

    // A second shot opens the wall's other column; the hero walks through the opening.
    for (int i = 0; i < 20; i++) Frame(game);
    input.padCounters[kShotPad] = 1;
    Frame(game);
    input.padCounters[kShotPad] = 0;
    for (int i = 0; i < 30; i++) Frame(game);
    EXPECT_EQ(CellAttribute(CellAt(game.grid, kWallColumn + 1, kWallBottom)), 0);
    EXPECT_EQ(BlocksDrawnAt(game, kWallColumn + 1, kWallBottom), 0);
    for (int i = 0; i < 90; i++) {
        input.padCounters[kRightPad]++;
        Frame(game);
    }
    EXPECT_GT(game.player.x, (kWallColumn + 2) * 16.0f) << "from " << standing << " through the opening";
}

TEST_F(BrokenWallTest, TheSignBeforeTheShaftTellsThatTheGunBreaksTheWall) {
    CurGame game;
    game.OnLoad();
    game.topState = TOP_PLAY;
    const int x = kSignColumn * 16 + 8, y = (kSignRow + 1) * 16 - 7;
    ASSERT_EQ(LoadArea(game.transition, kCave, x, y, kNoArea), 0);
    game.companion.x = (float)x;
    game.companion.y = (float)y;
    for (int i = 0; i < 10; i++) Frame(game);
    EXPECT_EQ(game.gimmicks.exitRunning, 0) << "nothing without DOWN";
    for (int i = 0; i < 3 && game.gimmicks.exitRunning == 0; i++) {
        PressButtons({BUTTON_DOWN});
        Frame(game);
    }
    ReleaseButtons();
    ASSERT_EQ(game.gimmicks.exitRunning, 1);
    EXPECT_EQ(game.gimmicks.exitScript, kSignScript);
    // Its pages name the gun and what a shot costs.
    const Script *sign = MapExitScript(kSignScript);
    ASSERT_NE(sign, nullptr);
    std::string told;
    for (int i = 0; i < sign->length; i++)
        if (sign->commands[i].text) told += sign->commands[i].text;
    EXPECT_NE(told.find("じゅう"), std::string::npos);
    EXPECT_NE(told.find("ＭＰ"), std::string::npos);
    // The gun by the name the bag shows while it is unknown.
    EXPECT_NE(told.find("テツノツツ"), std::string::npos);
    // JUMP turns the pages; the sign is done after the last.
    for (int i = 0; i < 40 && game.gimmicks.exitRunning == 1; i++) {
        if (i % 4 == 0) PressButtons({BUTTON_JUMP});
        Frame(game);
        ReleaseButtons();
    }
    EXPECT_EQ(game.gimmicks.exitRunning, 0);
}

}  // namespace
