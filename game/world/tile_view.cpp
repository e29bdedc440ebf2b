/*
 * Loads the eleven tile sheets as graph handles and draws the map grid around the camera.
 * UpdateCamera clamps the camera to the focus and sets the visible cell window, which
 * DrawTileLayer walks for layer 1 or 2, cutting each tile from a sheet sixteen tiles wide. Drawing
 * layer 1 steps the shared animation counter, so a later layer 2 draw uses the same animFrame.
 * DrawMiniMap draws one pixel per cell around the player, with its frame on top. Sheet handles are
 * -1 until loaded and return to -1 when freed.
 */
#include "game/world/tile_view.h"

#include <cmath>

#include "game/actors/actors.h"
#include "game/frame/game_graphics.h"

namespace {
// clang-format off
constexpr const char *kTileSheetFiles[kTileSheetCount] = {
    "DataForWork\\map\\hakubutu.bmp", "DataForWork\\map\\umi.bmp",  "DataForWork\\map\\mmap.bmp",
    "DataForWork\\map\\akatukim1.bmp", "DataForWork\\map\\sand.bmp", "DataForWork\\map\\dou.bmp",
    "DataForWork\\map\\senkan.bmp",   "DataForWork\\map\\kaku.bmp", "DataForWork\\map\\ero.bmp",
    "DataForWork\\map\\hakubutu.bmp", "DataForWork\\map\\nuka.bmp",
};
// clang-format on

int SheetGraph(const TileView &view, int sheet)
{
    // An out-of-range sheet number gives -1, which DrawTileLayer skips, so such a layer draws
    // nothing.
    return sheet >= 0 && sheet < kTileSheetCount ? view.sheets[sheet] : -1;
}

// The minimap spans screen x 266 to 305, one pixel per cell, under the 41 x 41 frame drawn last.
constexpr int kMiniMapCells = 40;
constexpr int kMiniMapLeft = 266;
} // namespace

const char *TileSheetFile(int sheet)
{
    return sheet >= 0 && sheet < kTileSheetCount ? kTileSheetFiles[sheet] : nullptr;
}

void LoadTileSheets(TileView &view)
{
    GameGraphicsCalls &g = GameGraphics();
    for (int i = 0; i < kTileSheetCount; i++) view.sheets[i] = g.openImageAsGraph(kTileSheetFiles[i], 0);
}

void FreeTileSheets(TileView &view)
{
    GameGraphicsCalls &g = GameGraphics();
    for (int &h : view.sheets) {
        // Only loaded handles are destroyed, and all are reset to -1, so a second call does
        // nothing.
        if (h != -1) g.destroyGraph(h);
        h = -1;
    }
}

void UpdateCamera(TileView &view)
{
    // Without a linked grid the camera clamps against an empty map; without a focus it aims at (0,
    // 0).
    static const MapGrid kEmpty;
    const MapGrid &grid = view.grid ? *view.grid : kEmpty;
    view.camera = ClampCamera(grid, view.focus ? view.focus->x : 0.0f, view.focus ? view.focus->y : 0.0f);
    const int column = PixelToCell(view.camera.x), row = PixelToCell(view.camera.y);
    // 20 columns and 16 rows each side, end exclusive: a camera in column 50 shows columns 30 to
    // 69.
    view.firstColumn = column - 20;
    view.endColumn = column + 20;
    view.firstRow = row - 16;
    view.endRow = row + 16;
}

void DrawTileLayer(TileView &view, int layer)
{
    GameGraphicsCalls &g = GameGraphics();
    const bool dark = view.dark != 0;
    // dark lasts for this one call: it is restored and cleared at the end.
    if (dark) g.setBrightnessRGB(0, 0, 0);
    if (layer == 1) {
        // The frame is read before the counter steps, so it changes every ten layer-1 draws and
        // runs 0 to 3.
        view.animFrame = view.animCounter / 10;
        if (++view.animCounter == 40) view.animCounter = 0;
    }
    const int graph = SheetGraph(view, layer == 1 ? view.layer1Sheet : view.layer2Sheet);
    if (view.grid && graph != -1) {
        for (int row = view.firstRow; row < view.endRow; row++) {
            const int y = (int)(std::trunc(ScreenY(view.camera, (float)(row * kMapTileSize))) + view.offsetY);
            for (int column = view.firstColumn; column < view.endColumn; column++) {
                const uint32_t cell = CellAt(*view.grid, column, row);
                int t = layer == 1 ? CellTile1(cell) : CellTile2(cell);
                if (t == 0) continue;
                // Example: tile 241 with animFrame 2 draws tile 243, cut from sheet column 3, row
                // 15.
                if (t >= kFirstAnimatedTile) t += view.animFrame;
                const int x = (int)(std::trunc(ScreenX(view.camera, (float)(column * kMapTileSize))) + view.offsetX);
                g.drawGraphPart(x, y, (t % 16) * kMapTileSize, (t / 16) * kMapTileSize, kMapTileSize, kMapTileSize,
                                graph, 1, 0);
            }
        }
    }
    if (dark) {
        g.setBrightnessRGB(254, 254, 254);
        view.dark = 0;
    }
}

MiniMapDot MiniMapDotFor(uint32_t cell)
{
    // The dot is chosen by the byte in bits 8..15; unlisted values use (2, 0).
    switch ((cell >> 8) & 0xFF) {
    case 1: return {0, 0};
    case 10:
    case 12: return {1, 0};
    case 11: return {4, 0};
    case 13: return {5, 0};
    case 15: return {6, 0};
    default: return {2, 0};
    }
}

// Example: on a map 100 wide, column 93 and row 10 give 93 + 7 >= 100 and 3 > 0, so the top is
// 186.
int MiniMapTop(const MapGrid &grid, int column, int row) { return column + 7 >= grid.width && row - 7 > 0 ? 186 : 14; }

void DrawMiniMap(const TileView &view)
{
    // Drawn only while bit 0x10 of the player's ability flags is set.
    if (!view.player || !view.grid || (view.player->abilityFlags & 0x10) == 0) return;
    GameGraphicsCalls &g = GameGraphics();
    const MapGrid &grid = *view.grid;
    const int sheet = view.sheets[kMiniMapSheet];
    const int c = PixelToCell(view.player->x), r = PixelToCell(view.player->y);
    const int y0 = MiniMapTop(grid, c, r);
    for (int i = 0; i < kMiniMapCells; i++) {
        const int row = r - kMiniMapCells / 2 + i;
        if (row < 0 || row >= grid.height) continue;
        for (int j = 0; j < kMiniMapCells; j++) {
            const int column = c - kMiniMapCells / 2 + j;
            if (column < 0 || column >= grid.width) continue;
            const uint32_t cell = CellAt(grid, column, row);
            // The player's own cell takes the dot at (0, 1).
            const MiniMapDot dot = column == c && row == r ? MiniMapDot{0, 1} : MiniMapDotFor(cell);
            g.drawGraphPart(kMiniMapLeft + j, y0 + i, dot.x, dot.y, 1, 1, sheet, 0, 0);
            const int link = CellLink(cell);
            // Cells linking 1 to 4 are drawn over with the dot at (2, 0).
            if (link >= 1 && link <= 4) g.drawGraphPart(kMiniMapLeft + j, y0 + i, 2, 0, 1, 1, sheet, 0, 0);
        }
    }
    g.drawGraphPart(kMiniMapLeft, y0, 57, 0, 41, 41, sheet, 1, 0);
}
