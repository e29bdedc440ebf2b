/*
 * Keeps a three-row title cursor: per-bit hold counters turn held pad bits into one-frame presses,
 * which, with the keyboard, move the cursor or pick a row; the draw puts a marker 21 px lower per
 * row.
 */
#include "game/frame/title_menu.h"

#include "game/frame/game_graphics.h"
#include "game/frame/game_input.h"
#include "kelmor/kelmor.h"

int TitleMenu::UpdateTitleMenu() { return UpdateTitleMenuWith(GetPadInputBits(1)); }

int TitleMenu::UpdateTitleMenuWith(int padBits)
{
    for (int i = 0; i < 16; i++) padCounters[i] = (padBits & (1 << i)) ? padCounters[i] + 1 : 0;
    const GameInput &input = GetGameInput();
    if (input.KeyCounter(GAMEKEY_DOWN) == 1 || padCounters[0] == 1) {
        if (cursor < 2) cursor++;
    } else if (input.KeyCounter(GAMEKEY_UP) == 1 || padCounters[3] == 1) {
        if (cursor > 0) cursor--;
    } else if (input.KeyCounter(GAMEKEY_X) == 1 || padCounters[4] == 1) {
        // 1..3 for the picked row; 0 when nothing is picked this frame.
        return cursor + 1;
    }
    return 0;
}

void TitleMenu::DrawTitleMenu() const
{
    // The menu words are part of the picture.
    GameGraphics().drawGraphPart(64, 16, 2, 0, 190, 256, titleGraph, 0, 0);
    GameGraphics().drawGraphPart(187, 105 + 21 * cursor, 192, 0, 8, 8, titleGraph, 0, 0);
}
