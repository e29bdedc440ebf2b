// The graphics module's state: one record holding what every part of the module keeps between
// calls (the display, the draw settings and caches, the graph handles, the screens, the fonts).
// Each part's type lives with its code; start-up and shut-down (graphics_start.cpp) set and
// clear the record part by part.
#pragma once

#include "library/graphics/device.h"
#include "library/graphics/draw_area.h"
#include "library/graphics/draw_params.h"
#include "library/graphics/font.h"
#include "library/graphics/graph.h"
#include "library/graphics/graph_bridge.h"
#include "library/graphics/mask.h"
#include "library/graphics/memimg.h"
#include "library/graphics/render_state.h"
#include "library/graphics/screen.h"
#include "library/graphics/screen_log.h"
#include "library/graphics/shader_pack.h"
#include "library/graphics/state3d.h"
#include "library/graphics/vertex_batch.h"

struct GRAPHICSSYSTEM {
    // The display: what start-up asked for and chose, the device or the software screen.
    SCREENSETUP screenSetup;
    DEVICESTATE deviceState;
    DEVICEFORMATS deviceFormats;
    SOFTSCREEN softScreen;
    GRAPHBRIDGE graphBridge;  // what the graph code reads of the display, and the movie layer
    // Drawing: the settings every draw reads, the area it clips to, what the device was last
    // told, the 2D batch, the 3D state, the shaders, the mask and the software tables.
    DRAWSTATE drawState;
    DRAWAREA drawArea;
    RENDERSTATECACHE renderState;
    VERTEXBATCH vertexBatch;
    STATE3D state3D;
    SHADERPACKSTATE shaderPack;
    MASKSCREEN mask;
    MEMIMGSTATE memImgState;
    // Handles and screens: the graphs, the screen's own state, the on-screen log, the fonts.
    GRAPHSYS graphs;
    SCREENSTATE screenState;
    SCREENLOG screenLog;
    FONTSYSTEM fontSystem;
};

extern GRAPHICSSYSTEM g_graphics;
