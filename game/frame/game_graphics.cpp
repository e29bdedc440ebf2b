/*
 * Collects the library's drawing calls and the loading-text drawer into one table of function
 * pointers. Callers reach them only through the reference GameGraphics returns.
 */
#include "game/frame/game_graphics.h"

#include "kelmor/kelmor.h"

namespace {
// Drawn in white at (560, 440) on the current target.
void DrawLoadingText() { DrawFormattedText(560, 440, MakeScreenColour(255, 255, 255), "%s", "ロード中"); }

GameGraphicsCalls g_gameGraphics = {
    SetDrawTarget,        ClearDrawTarget, ClearScreen,      PresentBackScreen,  SetTransparentKey,  OpenImageAsGraph,
    OpenImageAsDivGraphs, DestroyGraph,    CreateBlankGraph, GetDrawScreenGraph, DrawGraphStretched, DrawGraphAt,
    DrawGraphPart,        CreateSubGraph,  SetBrightnessRGB, DrawGraphRotatedAt, DrawLoadingText,
};
} // namespace

GameGraphicsCalls &GameGraphics() { return g_gameGraphics; }
