// What the text tests share: the draw settings they start from.
#pragma once

#include "library/graphics/draw_params.h"
#include "library/graphics/graphics_state.h"

// Full brightness, no blend, drawing on, a drawable area, the back screen.
inline void ResetTextDrawState() {
    g_graphics.drawState.brightness = 0xFFFFFF;
    g_graphics.drawState.blendMode = BLENDMODE_NONE;
    g_graphics.drawState.blendParam = 255;
    g_graphics.drawState.drawingSuppressed = 0;
    g_graphics.drawState.emptyArea = 0;
    g_graphics.drawState.drawTarget = -2;
}
