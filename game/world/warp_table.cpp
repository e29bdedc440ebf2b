// The filled warp entries: the three examples the game gives and a way back to area 10, then the
// demo's doors, each of which lands a cell beside the door that leads back, on the side the way goes
// on (see docs/demo-world.md): a DOWN held through a door reads as pressed anew after it, and would
// take the hero straight back through a door it stood on.
#include "game/world/warp_table.h"

#include <array>

namespace {

struct FilledWarp {
    int area, number; // number 1..12
    WarpEntry entry;
};

constexpr FilledWarp kFilledWarps[] = {
    // Given.
    {0, 1, {1, 392, 184}},
    {1, 1, {89, 56, 72}},
    {1, 2, {2, 56, 152}},
    {10, 2, {112, 184, 136}},
    // The way back from area 112 to area 10 (its place in area 10 is ours: that map is not here).
    {112, 1, {10, 184, 136}},
    // The new-game room: the door at the start, the door downstairs.
    {111, 1, {89, 136, 408}},
    {111, 2, {99, 568, 360}},
    // The save point: the west door to the village's shrine, the east door to the room.
    {99, 1, {89, 824, 408}},
    {99, 2, {111, 584, 344}},
    // The wisp that appears in the prayer hall once the master's door has been reached takes this
    // warp (no cell holds it): to the cave, beside the master's door, as the lair's door back.
    {99, 3, {15, 952, 568}},
    // The village: the inn, the shrine, the east gate to the field.
    {89, 1, {111, 120, 168}},
    {89, 2, {99, 72, 360}},
    {89, 3, {53, 40, 312}},
    // The field: the west door to the village, the east door to the cave.
    {53, 1, {89, 984, 376}},
    {53, 2, {15, 72, 120}},
    // The cave: the entrance, the door to the master's lair behind the breakable wall.
    {15, 1, {53, 984, 264}},
    {15, 2, {19, 104, 264}},
    // The boss room.
    {19, 1, {15, 952, 568}},
};

using WarpTable = std::array<std::array<WarpEntry, kWarpsPerArea>, kWarpAreaCount>;

constexpr WarpTable MakeWarpTable()
{
    WarpTable t{};
    for (const FilledWarp &w : kFilledWarps) t[w.area][w.number - 1] = w.entry;
    return t;
}

constexpr WarpTable kWarpTable = MakeWarpTable();
constexpr WarpEntry kNoWarp{};

} // namespace

const WarpEntry &GetWarp(int area, int index)
{
    if (area < 0 || area >= kWarpAreaCount || index < 0 || index >= kWarpsPerArea) return kNoWarp;
    return kWarpTable[area][index];
}
