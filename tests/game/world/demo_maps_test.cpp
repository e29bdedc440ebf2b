// The demo's map files as the game reads them: a breakable cell draws its block on tile 2, the
// layer a break clears, and on tile 1 only what free cells of its map show behind them, so an
// opened cell looks open; every crystal that looks like the save point's is one.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "fixtures/start_dir.h"
#include "game/world/area_table.h"
#include "game/world/map_grid.h"
#include "tests/game/demo_data.h"
#include "tools/demo-data/demo_tiles.h"

namespace {

constexpr int kDemoAreas[] = {111, 99, 89, 53, 15, 19};
constexpr int kBreakable = 10;
constexpr int kSavePointKind = 168;

class DemoMapsTest : public LogStartTest {
protected:
    void SetUp() override {
        LogStartTest::SetUp();
        ASSERT_TRUE(WriteDemoData(dir_));
    }
};

TEST_F(DemoMapsTest, BreakableCellsDrawTheirBlockOnTheLayerABreakClears)
{
    int breakable = 0;
    for (int area : kDemoAreas) {
        MapGrid grid;
        InitMapGrid(grid);
        SetMapGridPath(grid, TransitionArea(area)->path);
        ASSERT_EQ(LoadMapGrid(grid), 0) << "area " << area;
        std::set<int> behindFree; // tile 1 of the cells an actor passes
        for (uint32_t cell : grid.cells)
            if (CellAttribute(cell) == 0) behindFree.insert(CellTile1(cell));
        for (int row = 0; row < grid.height; row++)
            for (int column = 0; column < grid.width; column++) {
                const uint32_t cell = CellAt(grid, column, row);
                const std::string at = "area " + std::to_string(area) + " cell " + std::to_string(column) + "," +
                                       std::to_string(row);
                EXPECT_NE(CellTile1(cell), TILE_BREAKABLE) << at << ": a block no break takes away";
                if (CellAttribute(cell) != kBreakable) continue;
                breakable++;
                EXPECT_EQ(CellTile2(cell), TILE_BREAKABLE) << at;
                EXPECT_TRUE(behindFree.count(CellTile1(cell))) << at << ": tile 1 " << CellTile1(cell)
                                                               << " is drawn by no free cell of the map";
            }
    }
    EXPECT_GT(breakable, 0) << "the cave's cracked wall";
}

// The save point's crystal is a crystal tile with its light, the gimmick that prays and saves, in
// the cell under it; a crystal without one would look the same and do nothing.
TEST_F(DemoMapsTest, EveryCrystalHasTheSavePointsLightUnderIt)
{
    int crystals = 0;
    for (int area : kDemoAreas) {
        MapGrid grid;
        InitMapGrid(grid);
        SetMapGridPath(grid, TransitionArea(area)->path);
        ASSERT_EQ(LoadMapGrid(grid), 0) << "area " << area;
        for (int row = 0; row < grid.height; row++)
            for (int column = 0; column < grid.width; column++) {
                if (CellTile1(CellAt(grid, column, row)) != TILE_CRYSTAL) continue;
                crystals++;
                EXPECT_EQ(CellLink(CellAt(grid, column, row + 1)), kSavePointKind + 15)
                    << "area " << area << " cell " << column << "," << row;
            }
    }
    EXPECT_GE(crystals, 3) << "the prayer hall's crystals, as wide as their light";
}

} // namespace
