// The blend graph of the draw settings, chosen by graph handle, and the texture a graph handle
// stands for in caller draw-state blocks.
#include "library/graphics/graph.h"

#include "library/base/pump.h"
#include "library/graphics/draw_params.h"
#include "library/graphics/graphics_state.h"
#include "library/graphics/memimg.h"

namespace {

// Limits a value to 0..255, so -5 becomes 0 and 300 becomes 255.
int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

}  // namespace

// Takes the texture of the tile under the graph's first TEXPART; a missing handle, a software
// graph or a graph with no parts gives null.
IDirect3DBaseTexture9 *GraphFirstTexture(int graph) {
    GRAPHENTRY *entry = GetGraphEntry(graph);
    if (!entry || !entry->source->desc.hardware || entry->texPartCount == 0) return nullptr;
    return GraphTexParts(entry)[0].tile->texture;
}

int SetBlendGraph(int graph, int parameter, int range) {
    DRAWSTATE &S = g_graphics.drawState;
    if (S.drawingSuppressed) return 0;
    // Setting the same graph, parameter and range again does nothing, so repeated calls cost no
    // device work.
    if (graph == S.blendGraph && parameter == S.blendGraphParam && range == S.blendGraphRange) return 0;
    GRAPHENTRY *entry = graph == -1 ? nullptr : GetGraphEntry(graph);
    if (graph != -1 && !entry) return -1;
    WaitWhileInactive();
    parameter = Clamp255(parameter);
    range = Clamp255(range);
    // Software path: only a software graph's MEMIMG view can serve as the blend image; a hardware
    // graph leaves none.
    if (!g_graphics.graphBridge.direct3D) {
        g_graphics.graphs.softBlendImage = entry && !entry->source->desc.hardware ? GraphMemImg(entry) : nullptr;
        SetBlendGraphThreshold(parameter, range);
        S.blendGraphParam = parameter;
        S.blendGraphRange = range;
    } else {
        if (!g_graphics.graphBridge.device) return -1;
        IDirect3DBaseTexture9 *texture = nullptr;
        int width = 0, height = 0;
        if (entry) {
            texture = GraphFirstTexture(graph);
            if (!texture) return -1;
            // The size passed on is the tile's power-of-two texture, not the graph's own width and
            // height.
            const GRAPHTILE *tile = GraphTexParts(entry)[0].tile;
            width = tile->textureWidth;
            height = tile->textureHeight;
        }
        if (SetBlendGraphTextureParams(texture, width, height, parameter, range) != 0) return -1;
    }
    // Recorded only after the path above succeeds, so a failed call keeps the previous blend
    // graph.
    S.blendGraph = graph;
    return 0;
}

// For example, a 64x64 blend graph with a 64x80 graph gives -1, as does no live blend graph.
int CheckBlendGraphSize(const GRAPHENTRY *graph) {
    GRAPHENTRY *blend = GetGraphEntry(g_graphics.drawState.blendGraph);
    if (!blend || !graph || blend->width < graph->width || blend->height < graph->height) return -1;
    return 0;
}

void ForgetBlendGraph(int graph) {
    DRAWSTATE &S = g_graphics.drawState;
    if (graph == -1 || graph != S.blendGraph) return;
    // The textures or the image go with the graph: nothing may keep pointing at them.
    S.blendGraph = -1;
    g_graphics.graphs.softBlendImage = nullptr;
    // The device texture is cleared only when a device exists to take it.
    if (g_graphics.graphBridge.direct3D && g_graphics.graphBridge.device)
        SetBlendGraphTextureParams(nullptr, 0, 0, S.blendGraphParam, S.blendGraphRange);
}
