// The glyph cache's texture side over graph handles: the cache graph with its edge half, the
// transfer of rendered cells and the staging image's format.
#include "library/graphics/font.h"
#include "library/graphics/graph.h"
#include "library/graphics/graphics_state.h"

namespace {

// Direct3D counts only after the graph bridge has started.
int GraphDrawsOnDirect3D() { return g_graphics.graphBridge.started && g_graphics.graphBridge.direct3D ? 1 : 0; }

int GraphScreenBits() { return g_graphics.graphBridge.screenBits; }

int GraphCreateCacheGraph(int width, int height, int antialias, int edged, int32_t *deletedFlag, int *edgeGraph) {
    // The blank-graph settings are global: they are changed for the cache graph (blank alpha for
    // antialias, alpha test otherwise, 16-bit colour) and restored whether creation succeeds or
    // not.
    int savedAlpha = GetBlankGraphAlpha(), savedAlphaTest = GetAlphaTestGraphMode();
    int savedBits = GetGraphColourBits();
    if (antialias) SetBlankGraphAlpha(1);
    else SetAlphaTestGraphMode(1);
    SetGraphColourBits(16);
    int graph = CreateBlankGraph(width, height);
    int edge = -1;
    if (graph != -1 && edged) {
        // The right half matches StoreTextureCell writing edges cacheWidth pixels over; without it
        // the whole graph is destroyed.
        edge = CreateSubGraph(width / 2, 0, width / 2, height, graph);
        if (edge == -1) {
            DestroyGraph(graph);
            graph = -1;
        }
    }
    SetBlankGraphAlpha(savedAlpha);
    SetAlphaTestGraphMode(savedAlphaTest);
    SetGraphColourBits(savedBits);
    if (graph == -1) return -1;
    SetGraphDeletedFlag(graph, deletedFlag);
    FillGraphColour(graph, 255, 255, 255, 0);
    if (edgeGraph) *edgeGraph = edge;
    return graph;
}

int GraphTransferCacheRect(int graph, const BASEIMAGE *image, int x, int y, int w, int h) {
    RECT rect{x, y, x + w, y + h};
    // Source and destination share coordinates, so a cell lands where it sits in the image.
    return TransferImageToGraphTextures(graph, &rect, x, y, const_cast<BASEIMAGE *>(image), nullptr, 0);
}

int GraphCacheImageFormat(int antialias, COLOURFORMAT *format) {
    const COLOURFORMAT *f = ColourFormatForGraphKind(antialias ? 1 : 0, antialias ? 0 : 1, 0, 0);
    if (!f || !format) return -1;
    *format = *f;
    return 0;
}

}  // namespace

const FONTTEXTUREHOOKS kGraphFontTextures = {
    GraphDrawsOnDirect3D,   GraphScreenBits, GraphCreateCacheGraph,
    GraphTransferCacheRect, DestroyGraph,    GraphCacheImageFormat,
};

// Graph-backed hooks by default; tests may replace them.
FONTTEXTUREHOOKS g_fontTextureHooks = kGraphFontTextures;
