// The demo's map files as the game reads them: a breakable cell draws its block on tile 2, the
// layer a break clears, and on tile 1 only what free cells of its map show behind them, so an
// opened cell looks open; every crystal that looks like the save point's is one; the rooms'
// furniture and the grass, flowers, bushes and stalagmites of the woods, the village and the caves
// stand on the ground; the unseen marks that keep the event log draw nothing.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "fixtures/start_dir.h"
#include "game/world/area_table.h"
#include "game/world/map_grid.h"
#include "game/world/gimmick_kinds.h"
#include "tests/game/bmp_picture.h"
#include "tests/game/demo_data.h"
#include "tools/demo-data/demo_tiles.h"

namespace {

constexpr int kDemoAreas[] = {111, 99, 89, 53, 15, 19};
constexpr int kBreakable = 10;
constexpr int kSavePointKind = 168;

void LoadArea(int area, MapGrid &grid) {
    InitMapGrid(grid);
    SetMapGridPath(grid, TransitionArea(area)->path);
    ASSERT_EQ(LoadMapGrid(grid), 0) << "area " << area;
}

class DemoMapsTest : public LogStartTest {
protected:
    void SetUp() override {
        LogStartTest::SetUp();
        ASSERT_TRUE(WriteDemoData(dir_));
    }
};

TEST_F(DemoMapsTest, BreakableCellsDrawTheirBlockOnTheLayerABreakClears) {
    int breakable = 0;
    for (int area : kDemoAreas) {
        MapGrid grid;
        ASSERT_NO_FATAL_FAILURE(LoadArea(area, grid));
        std::set<int> behindFree;  // tile 1 of the cells an actor passes
        for (uint32_t cell : grid.cells)
            if (CellAttribute(cell) == 0) behindFree.insert(CellTile1(cell));
        for (int row = 0; row < grid.height; row++)
            for (int column = 0; column < grid.width; column++) {
                const uint32_t cell = CellAt(grid, column, row);
                const std::string at =
                    "area " + std::to_string(area) + " cell " + std::to_string(column) + "," + std::to_string(row);
                EXPECT_NE(CellTile1(cell), TILE_BREAKABLE) << at << ": a block no break takes away";
                if (CellAttribute(cell) != kBreakable) continue;
                breakable++;
                EXPECT_EQ(CellTile2(cell), TILE_BREAKABLE) << at;
                EXPECT_TRUE(behindFree.count(CellTile1(cell)))
                    << at << ": tile 1 " << CellTile1(cell) << " is drawn by no free cell of the map";
            }
    }
    EXPECT_GT(breakable, 0) << "the cave's cracked wall";
}

// The save point's crystal is a crystal tile with its light, the gimmick that prays and saves, in
// the cell under it; a crystal without one would look the same and do nothing.
TEST_F(DemoMapsTest, EveryCrystalHasTheSavePointsLightUnderIt) {
    int crystals = 0;
    for (int area : kDemoAreas) {
        MapGrid grid;
        ASSERT_NO_FATAL_FAILURE(LoadArea(area, grid));
        for (int row = 0; row < grid.height; row++)
            for (int column = 0; column < grid.width; column++) {
                const int tile = CellTile1(CellAt(grid, column, row));
                if (tile != TILE_CRYSTAL && tile != TILE_CRYSTAL_ON_WALL) continue;
                crystals++;
                EXPECT_EQ(CellLink(CellAt(grid, column, row + 1)), kSavePointKind + 15)
                    << "area " << area << " cell " << column << "," << row;
            }
    }
    EXPECT_GE(crystals, 3) << "the prayer hall's crystals, as wide as their light";
}

// Indoors nothing shows the sky: the rooms' platforms (the prayer hall's altar and its step among
// them) and crystals are drawn over the back wall, on the rooms' sheet, not over the backdrop.
TEST_F(DemoMapsTest, IndoorsPlatformsAndCrystalsStandBeforeTheWall) {
    const Picture sheet = ReadBmp(dir_ / "DataForWork" / "map" / "ero.bmp");
    ASSERT_GT(sheet.w, 0);
    const uint32_t clear = 123u << 16 | 250u << 8 | 3u;
    for (int tile : {TILE_PLATFORM_ON_WALL, TILE_CRYSTAL_ON_WALL}) {
        int seeThrough = 0;
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++) seeThrough += sheet.At(tile % 16 * 16 + x, tile / 16 * 16 + y) == clear;
        EXPECT_EQ(seeThrough, 0) << "tile " << tile;
    }
    for (int area : {111, 99}) {
        MapGrid grid;
        ASSERT_NO_FATAL_FAILURE(LoadArea(area, grid));
        int platforms = 0;
        for (uint32_t cell : grid.cells) {
            EXPECT_NE(CellTile1(cell), TILE_PLATFORM) << "area " << area;
            EXPECT_NE(CellTile1(cell), TILE_CRYSTAL) << "area " << area;
            platforms += CellTile1(cell) == TILE_PLATFORM_ON_WALL;
        }
        EXPECT_GT(platforms, 0) << "area " << area;
    }
}

// What stands in a room (crates, tables, plants) stands on something: the cell under it is solid
// ground or another such thing, never the air over a gap. What grows from the ground (grass,
// flowers and bushes in front of the actors, stalagmites behind them) grows from solid ground or
// a floor slope, never from another plant or over a gap.
TEST_F(DemoMapsTest, FurnitureAndGroundCoverStandOnTheGround) {
    const std::set<int> furniture = {TILE_CRATE, TILE_TABLE, TILE_PLANT};
    const std::set<int> frontGrowth = {TILE_GRASS, TILE_FLOWERS, TILE_BUSH, TILE_ROCK_FRONT};
    auto floorSlope = [](uint32_t cell) { return CellAttribute(cell) >= 2 && CellAttribute(cell) <= 5; };
    int pieces = 0, growth = 0;
    for (int area : kDemoAreas) {
        MapGrid grid;
        ASSERT_NO_FATAL_FAILURE(LoadArea(area, grid));
        for (int row = 0; row + 1 < grid.height; row++)
            for (int column = 0; column < grid.width; column++) {
                const uint32_t cell = CellAt(grid, column, row), below = CellAt(grid, column, row + 1);
                const std::string at =
                    "area " + std::to_string(area) + " cell " + std::to_string(column) + "," + std::to_string(row);
                if (furniture.count(CellTile1(cell))) {
                    pieces++;
                    EXPECT_TRUE(CellAttribute(below) == 1 || furniture.count(CellTile1(below)))
                        << at << " stands on air";
                }
                if (CellAttribute(cell) == 0 &&
                    (frontGrowth.count(CellTile2(cell)) || CellTile1(cell) == TILE_STALAGMITE)) {
                    growth++;
                    EXPECT_TRUE(CellAttribute(below) == 1 || floorSlope(below)) << at << " grows over no ground";
                }
            }
    }
    EXPECT_GT(pieces, 0);
    EXPECT_GT(growth, 0);
}

// Each gimmick the maps place, by its sheet cell: the touch marks that keep the event log share the
// sheet's see-through cell, so a seen gimmick drawn there (a sign) would make every mark look like it
// and vanish at a touch without a word.
TEST_F(DemoMapsTest, TheUnseenMarksDrawNothing) {
    const Picture sheet = ReadBmp(dir_ / "DataForWork" / "npc.bmp");
    ASSERT_GT(sheet.w, 0);
    const uint32_t clear = 123u << 16 | 250u << 8 | 3u;
    auto cellClear = [&](const GimmickKind &k) {
        for (int y = k.sheetY; y < k.sheetY + 2 * k.halfHeight; y++)
            for (int x = k.sheetX; x < k.sheetX + 2 * k.halfWidth; x++)
                if (sheet.At(x, y) != clear) return false;
        return true;
    };
    std::set<int> placed;
    for (int area : kDemoAreas) {
        MapGrid grid;
        ASSERT_NO_FATAL_FAILURE(LoadArea(area, grid));
        for (uint32_t cell : grid.cells)
            if (CellLink(cell) >= 15 && CellLink(cell) - 15 < kGimmickKindCount) placed.insert(CellLink(cell) - 15);
    }
    constexpr int kUnseenMarks[] = {4, 5, 6};  // the woods entered, the cave entered, the master's door
    for (int kind : kUnseenMarks) {
        EXPECT_TRUE(placed.count(kind)) << "mark " << kind;
        EXPECT_TRUE(cellClear(kGimmickKinds[kind])) << "mark " << kind << " draws a picture";
    }
}

}  // namespace
