/*
 * Turns a text drawing into a MapGrid. LoadAsciiMap reads the file, strips trailing carriage
 * returns and skips blank lines and lines starting with ';'. It hands the rows to BuildAsciiMap,
 * which requires every row to be as wide as the first. BuildAsciiMap packs each character into a
 * 32-bit cell through AsciiCell. On any failure the grid is freed, and the reason goes to error
 * when error is non-null.
 */
#include "tools/actor-trace/ascii_map.h"

#include <cstring>
#include <fstream>

// A known character sets *cell and returns true; any other character returns false and leaves
// *cell untouched. Attributes sit at bit 8, 'A'..'O' give 1..15 at bit 12 (e.g. 'C' gives 3<<12 =
// 0x3000), and water values sit at bit 24.
bool AsciiCell(char c, uint32_t *cell) {
    auto attribute = [](int a) { return (uint32_t)a << 8; };
    auto water = [](int b) { return (uint32_t)b << 24; };
    switch (c) {
    case '.':
    case ' ': *cell = 0; return true;
    case '#': *cell = attribute(1); return true;
    case 'X': *cell = attribute(10); return true;
    case '<': *cell = attribute(14); return true;
    case '>': *cell = attribute(15); return true;
    case '!': *cell = attribute(11); return true;
    case '?': *cell = attribute(12); return true;
    case '%': *cell = attribute(13); return true;
    case ')': *cell = water(13); return true;
    case '(': *cell = water(14); return true;
    case '~': *cell = water(15); return true;
    default: break;
    }
    // Only '2' to '9' are read as digits, so '0' and '1' are rejected; attribute 1 comes from '#'.
    if (c >= '2' && c <= '9') {
        *cell = attribute(c - '0');
        return true;
    }
    if (c >= 'A' && c <= 'O') {
        *cell = (uint32_t)(c - 'A' + 1) << 12;
        return true;
    }
    return false;
}

bool BuildAsciiMap(const std::vector<std::string> &rows, MapGrid &grid, std::string *error) {
    auto fail = [&](const std::string &why) {
        FreeMapGrid(grid);
        if (error) *error = why;
        return false;
    };
    // An empty first row fails here, so the width is never zero.
    if (rows.empty() || rows[0].empty()) return fail("no rows");
    const size_t width = rows[0].size();
    std::vector<uint32_t> cells;
    for (size_t r = 0; r < rows.size(); r++) {
        if (rows[r].size() != width)
            return fail("row " + std::to_string(r) + " is not " + std::to_string(width) + " wide");
        for (size_t c = 0; c < width; c++) {
            uint32_t cell = 0;
            if (!AsciiCell(rows[r][c], &cell))
                return fail(std::string("row ") + std::to_string(r) + " column " + std::to_string(c) + ": '" +
                            rows[r][c] + "' is not a cell");
            cells.push_back(cell);
        }
    }
    // The grid is written only after every cell has parsed, so a failed build never leaves it half
    // filled.
    grid.cells = std::move(cells);
    grid.width = (int)width;
    grid.height = (int)rows.size();
    grid.failed = 0;
    return true;
}

bool LoadAsciiMap(const char *path, MapGrid &grid, std::string *error) {
    std::ifstream in(path);
    if (!in) {
        FreeMapGrid(grid);
        if (error) *error = std::string("cannot open ") + path;
        return false;
    }
    std::vector<std::string> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        rows.push_back(line);
    }
    return BuildAsciiMap(rows, grid, error);
}
