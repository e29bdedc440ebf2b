// The text maps the actors' tests draw: each legend character's cell, and the refusals.
#include "tools/actor-trace/ascii_map.h"

#include <gtest/gtest.h>

namespace {

// Each legend character appears once across three rows of six, and the table gives the attribute,
// link and spawn slot that each cell must decode to. The space at (3, 2) decodes to all zeros, the
// same as '.'.
TEST(AsciiMapTest, LegendCells) {
    MapGrid grid;
    ASSERT_TRUE(BuildAsciiMap({".#X<>2", "9!?%)(", "~AO .."}, grid));
    EXPECT_EQ(grid.width, 6);
    EXPECT_EQ(grid.height, 3);
    const struct {
        int column, row, attribute, link, slot;
    } cases[] = {
        {0, 0, 0, 0, 0},  {1, 0, 1, 0, 0},  {2, 0, 10, 0, 0}, {3, 0, 14, 0, 0}, {4, 0, 15, 0, 0}, {5, 0, 2, 0, 0},
        {0, 1, 9, 0, 0},  {1, 1, 11, 0, 0}, {2, 1, 12, 0, 0}, {3, 1, 13, 0, 0}, {4, 1, 0, 13, 0}, {5, 1, 0, 14, 0},
        {0, 2, 0, 15, 0}, {1, 2, 0, 0, 1},  {2, 2, 0, 0, 15}, {3, 2, 0, 0, 0},
    };
    for (const auto &c : cases) {
        uint32_t cell = CellAt(grid, c.column, c.row);
        EXPECT_EQ(CellAttribute(cell), c.attribute) << c.column << "," << c.row;
        EXPECT_EQ(CellLink(cell), c.link) << c.column << "," << c.row;
        EXPECT_EQ(CellSpawnSlot(cell), c.slot) << c.column << "," << c.row;
    }
}

TEST(AsciiMapTest, RefusesUnevenRowsAndUnknownCharacters) {
    MapGrid grid;
    std::string error;
    // The second row is one cell short of the first row's 3, and the failed build leaves the width
    // at 0.
    EXPECT_FALSE(BuildAsciiMap({"...", ".."}, grid, &error));
    EXPECT_EQ(error, "row 1 is not 3 wide");
    EXPECT_EQ(grid.width, 0);
    EXPECT_FALSE(BuildAsciiMap({"..z"}, grid, &error));
    EXPECT_EQ(error, "row 0 column 2: 'z' is not a cell");
    // An empty row list and an unreadable file both fail, and the grid keeps no cells afterwards.
    EXPECT_FALSE(BuildAsciiMap({}, grid, &error));
    EXPECT_FALSE(LoadAsciiMap("/nonexistent/map.txt", grid, &error));
    EXPECT_TRUE(grid.cells.empty());
}

}  // namespace
