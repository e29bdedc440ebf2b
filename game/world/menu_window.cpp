/*
 * Draws the menu window, its cursor and its scroll markers from images that LoadMenuWindowImages
 * opens; that call must come before any drawing. The input helpers read this frame's presses to
 * play one menu sound and to move a cursor and top line over a list that shows four rows.
 */
#include "game/world/menu_window.h"

#include "game/frame/game_graphics.h"
#include "game/frame/game_input.h"
#include "game/frame/sound_lists.h"
#include "game/world/effect_numbers.h"

void LoadMenuWindowImages(MenuWindow &window)
{
    GameGraphicsCalls &g = GameGraphics();
    window.cursorSheet = g.openImageAsGraph("DataForWork\\cursor.dds", 0);
    window.windowImage = g.openImageAsGraph("DataForWork\\win.dds", 0);
    // The fill is a 1 x 1 piece of the window image at (1, 1), stretched over the whole window by
    // DrawMenuWindow.
    window.windowFill = g.createSubGraph(1, 1, 1, 1, window.windowImage);
}

void DrawMenuWindow(MenuWindow &window, int x1, int y1, int x2, int y2)
{
    // A window with no width or no height is skipped, which also keeps the next two divisions from
    // dividing by zero.
    if (x2 == x1 || y2 == y1) return;
    // The offset is the corner divided by the size, truncated: x1 40 and x2 200 give 40 / 160, so
    // 0.
    const int ox = (int)((float)x1 / (float)(x2 - x1));
    const int oy = (int)((float)y1 / (float)(y2 - y1));
    window.scratch[0] = ox;
    window.scratch[1] = oy;
    window.scratch[2] = 0;
    GameGraphics().drawGraphStretched(x1 + ox, y1 + oy, x2, y2, window.windowFill, 1);
}

void DrawMenuCursor(const MenuWindow &window, int x, int y)
{
    GameGraphics().drawGraphPart(x, y, 16, 0, 16, 16, window.cursorSheet, 1, 0);
}

void DrawScrollMarkers(const MenuWindow &window, bool up, bool down)
{
    GameGraphicsCalls &g = GameGraphics();
    if (up) g.drawGraphPart(170, 104, 32, 8, 8, 8, window.cursorSheet, 1, 0);
    if (down) g.drawGraphPart(170, 144, 32, 0, 8, 8, window.cursorSheet, 1, 0);
}

void PlayMenuButtonSound()
{
    const GameInput &in = GetGameInput();
    // Only one sound plays per frame: JUMP comes first, then SHOT, then any direction.
    if (in.Pressed(BUTTON_JUMP)) PlayEffectSound(SFX_CHIME);
    else if (in.Pressed(BUTTON_SHOT)) PlayEffectSound(SFX_SELECT);
    else if (in.Pressed(BUTTON_LEFT) || in.Pressed(BUTTON_RIGHT) || in.Pressed(BUTTON_DOWN) || in.Pressed(BUTTON_UP))
        PlayEffectSound(SFX_CURSOR);
}

void ScrollMenuList(int &row, int &top, int topMax)
{
    const GameInput &in = GetGameInput();
    if (in.Pressed(BUTTON_UP)) {
        if (--row < 0) {
            row = 0;
            if (top > 0) top--;
        }
    } else if (in.Pressed(BUTTON_DOWN)) {
        // Moving past row 3 scrolls the list instead: row 3, top 2, topMax 5 and DOWN give row 3
        // and top 3.
        if (++row > 3) {
            row = 3;
            if (top < topMax) top++;
        }
    }
    // The clamp to topMax runs before the clamp to 0, so a negative topMax leaves top at 0.
    if (top > topMax) top = topMax;
    if (top < 0) top = 0;
}
