// The demo's doors against its data set: every warp cell of the six demo areas leads, through the
// warp and area tables, to a map the data holds and lands on a free tile centre inside it, on the
// ground a cell beside a warp back and on no warp itself (a DOWN held through a door reads as
// pressed anew after it); every filled entry of those areas has a cell; gimmick cells name kinds in
// the table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>

#include "fixtures/start_dir.h"
#include "game/world/area_table.h"
#include "game/world/gimmick_kinds.h"
#include "game/world/map_grid.h"
#include "game/world/warp_table.h"
#include "tests/game/demo_data.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDemoAreas[] = {111, 99, 89, 53, 15, 19};
// Warps that no cell holds, taken by a script's forced warp: the prayer hall's wisp (exit 10) to the
// master's door.
const std::set<std::pair<int, int>> kForcedWarps = {{99, 3}};

// Where entry e lands in the map `to`: a free tile centre on the ground, no warp, with a warp
// beside it that leads back to `from` (-1: to any area).
void ExpectLandsBesideTheDoorBack(const WarpEntry &e, const MapGrid &to, int from, const std::string &at) {
    EXPECT_TRUE(e.x % 16 == 8 && e.y % 16 == 8) << at << " lands off a tile centre";
    ASSERT_TRUE(e.x > 16 && e.y > 0 && e.x / 16 + 1 < to.width && e.y / 16 + 1 < to.height) << at << " lands outside";
    const int column = e.x / 16, row = e.y / 16;
    const uint32_t landing = CellAt(to, column, row);
    EXPECT_EQ(CellAttribute(landing), 0) << at << " lands in a wall";
    EXPECT_EQ(CellAttribute(CellAt(to, column, row + 1)), 1) << at << " lands over no ground";
    const int link = CellLink(landing);
    EXPECT_FALSE(link >= 1 && link <= kLastWarpNumber) << at << " lands on a door: DOWN held through takes it";
    int doorsBack = 0;
    for (int side : {-1, 1}) {
        const int back = CellLink(CellAt(to, column + side, row));
        if (back >= 1 && back <= kLastWarpNumber && (from < 0 || GetWarp(e.area, back - 1).area == from)) doorsBack++;
    }
    EXPECT_EQ(doorsBack, 1) << at << " lands beside no door back";
}

class DemoDoorsTest : public LogStartTest {
protected:
    void SetUp() override {
        LogStartTest::SetUp();
        ASSERT_TRUE(WriteDemoData(dir_));
    }
    // The area's map as the game loads it; false when it does not load.
    static bool Load(MapGrid &grid, const char *path) {
        InitMapGrid(grid);
        SetMapGridPath(grid, path);
        return LoadMapGrid(grid) == 0;
    }
};

TEST_F(DemoDoorsTest, EveryWarpCellLandsBesideTheDoorBack) {
    std::set<std::pair<int, int>> used;  // (area, warp number)
    for (int area : kDemoAreas) {
        MapGrid grid;
        ASSERT_TRUE(Load(grid, TransitionArea(area)->path)) << "area " << area;
        int doors = 0;
        for (int row = 0; row < grid.height; row++)
            for (int column = 0; column < grid.width; column++) {
                const int link = CellLink(CellAt(grid, column, row));
                const std::string at =
                    "area " + std::to_string(area) + " cell " + std::to_string(column) + "," + std::to_string(row);
                if (link >= 16) {
                    EXPECT_LE(link - 15, kGimmickKindCount - 1) << at;
                    continue;
                }
                if (link < 1 || link > kLastWarpNumber) continue;
                doors++;
                used.insert({area, link});
                const WarpEntry &e = GetWarp(area, link - 1);
                const AreaRecord *target = TransitionArea(e.area);
                ASSERT_NE(target, nullptr) << at;
                MapGrid to;
                ASSERT_TRUE(Load(to, target->path)) << at << ": " << target->path << " is not in the data";
                ExpectLandsBesideTheDoorBack(e, to, area, at);
            }
        EXPECT_GT(doors, 0) << "area " << area;
    }
    // Every entry the table fills for a demo area has its door, but the ones a script takes.
    for (int area : kDemoAreas)
        for (int n = 1; n <= kLastWarpNumber; n++) {
            const WarpEntry &e = GetWarp(area, n - 1);
            if (e.area == 0 && e.x == 0 && e.y == 0) continue;
            if (kForcedWarps.count({area, n})) continue;
            EXPECT_TRUE(used.count({area, n})) << "area " << area << " warp " << n << " has no cell";
        }
    // Those land beside a door, as a door's way back does.
    for (const auto &[area, n] : kForcedWarps) {
        const std::string at = "area " + std::to_string(area) + " forced warp " + std::to_string(n);
        EXPECT_FALSE(used.count({area, n})) << at << " has a cell";
        const WarpEntry &e = GetWarp(area, n - 1);
        const AreaRecord *target = TransitionArea(e.area);
        ASSERT_NE(target, nullptr) << at;
        MapGrid to;
        ASSERT_TRUE(Load(to, target->path)) << at;
        ExpectLandsBesideTheDoorBack(e, to, -1, at);
    }
    // A new game starts on the room's door, in the load table's file of the room.
    MapGrid room;
    ASSERT_TRUE(Load(room, LoadAreaRow(111)->path));
    EXPECT_EQ(CellLink(CellAt(room, 104 / 16, 168 / 16)), 1);
}

}  // namespace
