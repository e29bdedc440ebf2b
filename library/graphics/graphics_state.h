// The graphics module's state: one record holding what every part of the module keeps between
// calls (the display, the draw settings and caches, the graph handles, the screens, the fonts).
// Start-up and shut-down (graphics_start.cpp) set and clear it part by part.
#pragma once

#include "library/graphics/device.h"
#include "library/graphics/graph_bridge.h"

struct GRAPHICSSYSTEM {
    // The display: what start-up asked for and chose, the device or the software screen.
    SCREENSETUP screenSetup;
    DEVICESTATE deviceState;
    DEVICEFORMATS deviceFormats;
    SOFTSCREEN softScreen;
    GRAPHBRIDGE graphBridge;  // what the graph code reads of the display, and the movie layer
};

extern GRAPHICSSYSTEM g_graphics;
