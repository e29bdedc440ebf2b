// The 2D vertex batch and the two draws that use it directly: filled rectangles and grids.
#include "library/graphics/vertex_batch.h"

#include "library/base/window.h"
#include "library/graphics/draw_area.h"
#include "library/graphics/draw_params.h"
#include "library/graphics/graphics_state.h"
#include "library/graphics/render_state.h"

#include <algorithm>
#include <vector>

namespace {

// Every function in this file works on this one shared batch.
VERTEXBATCH &B = g_graphics.vertexBatch;

// Any kind other than 0 or 1 maps to the kind-2 buffer.
uint8_t *BufferOf(int kind) {
    switch (kind) {
    case VERTEXKIND_COLOUR: return reinterpret_cast<uint8_t *>(B.colourVertices);
    case VERTEXKIND_TEX1: return reinterpret_cast<uint8_t *>(B.texVertices);
    default: return reinterpret_cast<uint8_t *>(B.tex2Vertices);
    }
}

}  // namespace

// Vertices that do not complete a primitive are dropped: 7 vertices in a triangle list give 2
// triangles, and 5 in a strip give 3. An unknown type gives 0, so a flush draws nothing.
UINT PrimitiveCountOf(DWORD type, int n) {
    switch (type) {
    case D3DPT_POINTLIST: return n;
    case D3DPT_LINELIST: return n / 2;
    case D3DPT_LINESTRIP: return n > 0 ? n - 1 : 0;
    case D3DPT_TRIANGLELIST: return n / 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return n > 1 ? n - 2 : 0;
    default: return 0;
    }
}

int FlushVertexBatch() {
    IDirect3DDevice9 *d = GetRenderDevice();
    // Without a device the batch is left as it is, neither drawn nor emptied.
    if (!d) return -1;
    // An out-of-range kind is reset so the kind tables and BufferOf are indexed within bounds.
    if (B.kind < 0 || B.kind >= VERTEXKIND_COUNT) B.kind = VERTEXKIND_TEX1;
    // While the window is quitting, or when drawing is skipped, the queued vertices are dropped
    // rather than drawn. The batch is emptied below either way.
    if (B.count > 0 && !g_window.quit) {
        EnterDeviceScene();
        UINT primitives = PrimitiveCountOf(B.primitiveType, B.count);
        if (!g_graphics.renderState.skipDrawing && primitives > 0) {
            SetVertexFormat(kVertexKindFvf[B.kind]);
            d->DrawPrimitiveUP(B.primitiveType, primitives, BufferOf(B.kind), kVertexKindSize[B.kind]);
        }
    }
    // The count and write pointer are reset even when nothing was drawn, so the next reservation
    // starts at the front of the current kind's buffer.
    B.count = 0;
    B.writePointer = BufferOf(B.kind);
    return 0;
}

void *ReserveBatchVertices(int kind, DWORD type, int count) {
    // A count equal to the kind's capacity is accepted. Only a bad kind or count gives null.
    if (kind < 0 || kind >= VERTEXKIND_COUNT || count < 0 || count > kVertexKindCapacity[kind]) return nullptr;
    // For example, a colour batch holding 3222 vertices that is asked for 6 more reaches 3228,
    // which is over 3225, so it is flushed first. The flush resets to the old kind's buffer, so
    // the lines below point it at the new kind.
    if (kind != B.kind || type != B.primitiveType || B.count + count > kVertexKindCapacity[kind]) {
        if (B.count > 0) FlushVertexBatch();
        B.kind = kind;
        B.primitiveType = type;
        B.count = 0;
        B.writePointer = BufferOf(kind);
    }
    // A null write pointer is rebuilt from the count.
    if (!B.writePointer) B.writePointer = BufferOf(kind) + (size_t)B.count * kVertexKindSize[kind];
    return B.writePointer;
}

// This does not check capacity: the caller must commit no more vertices than it reserved.
void CommitBatchVertices(int count) {
    B.writePointer += (size_t)count * kVertexKindSize[B.kind];
    B.count += count;
}

void PresetVertexBatch() {
    for (VERTEX2D &v : B.colourVertices) v.z = 0.0f, v.rhw = 1.0f;
    for (VERTEX2DTEX &v : B.texVertices) v.z = 0.0f, v.rhw = 1.0f;
    for (VERTEX2DTEX2 &v : B.tex2Vertices) v.z = 0.0f, v.rhw = 1.0f, v.specular = 0xFFFFFFFFu;
    B.kind = VERTEXKIND_TEX1;
    B.primitiveType = D3DPT_TRIANGLELIST;
    B.count = 0;
    B.writePointer = BufferOf(B.kind);
}

// The trailing flag is not read. The right and bottom edges are exclusive: (10,10)-(20,15) covers
// pixel columns 10 to 19 and rows 10 to 14.
int FillRectBatched(int x1, int y1, int x2, int y2, uint32_t colour, int) {
    if (!GetRenderDevice()) return -1;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    const DRAWAREA &a = g_graphics.drawArea;
    x1 = std::max(x1, a.left);
    y1 = std::max(y1, a.top);
    x2 = std::min(x2, a.right);
    y2 = std::min(y2, a.bottom);
    if (x1 >= x2 || y1 >= y2) return 0;

    EnterDeviceScene();
    SetDrawStateForDraw(nullptr, ALPHAKIND_NONE, DRAWFLAG_MODULATE);
    uint32_t bright = g_graphics.drawState.brightness;
    uint32_t packed = PackBatchColour();
    // Alpha comes from the packed draw colour, not from `colour`. Each of the three colour
    // channels is scaled by the brightness channel: for example red 255 at brightness 128 gives
    // 255 * 128 / 255 = 128.
    uint32_t c = packed & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t v = (colour >> shift & 0xFF) * (bright >> shift & 0xFF) / 255;
        c |= v << shift;
    }
    VERTEX2D *v = static_cast<VERTEX2D *>(ReserveBatchVertices(VERTEXKIND_COLOUR, D3DPT_TRIANGLELIST, 6));
    float l = (float)x1 - 0.5f, t = (float)y1 - 0.5f, r = (float)x2 - 0.5f, b = (float)y2 - 0.5f;
    float z = g_graphics.drawState.depth2D;
    // The six corners form two triangles with the same winding, covering the rectangle.
    const float corners[6][2] = {{l, t}, {r, t}, {l, b}, {r, t}, {r, b}, {l, b}};
    for (int i = 0; i < 6; ++i) v[i] = VERTEX2D{corners[i][0], corners[i][1], z, 1.0f, c};
    CommitBatchVertices(6);
    return 0;
}

int DrawVertexGrid(int columns, int rows, const VERTEX2DTEX *vertices) {
    IDirect3DDevice9 *d = GetRenderDevice();
    // A grid needs at least 2 columns and 2 rows to contain one cell.
    if (columns < 2 || rows < 2 || !vertices) return -1;
    if (!d) return -1;
    // The queued batch is drawn first so that earlier draws stay behind the grid, and because the
    // vertex format is changed next.
    FlushVertexBatch();
    EnterDeviceScene();
    SetVertexFormat(kVertexKindFvf[VERTEXKIND_TEX1]);
    // Each draw's indices are relative to its chunk's first row, which keeps 16-bit index values
    // small.
    constexpr size_t kChunk = 1000;
    std::vector<uint16_t> indices;
    indices.reserve(kChunk + 2 * (size_t)columns + 2);
    int firstRow = 0;  // first vertex row of the chunk
    auto draw = [&](int lastRow) {
        // Fewer than 3 indices make no triangle. The primitive count includes the zero-area
        // triangles at the joins.
        if (indices.size() >= 3 && !g_graphics.renderState.skipDrawing)
            d->DrawIndexedPrimitiveUP(D3DPT_TRIANGLESTRIP, 0, (UINT)((lastRow - firstRow + 1) * columns),
                                      (UINT)(indices.size() - 2), indices.data(), D3DFMT_INDEX16,
                                      vertices + (size_t)firstRow * columns, sizeof(VERTEX2DTEX));
        indices.clear();
    };
    for (int r = 0; r + 1 < rows; ++r) {
        // Consecutive row strips are joined by repeating the last index and the next strip's first
        // index, which gives zero-area triangles.
        size_t join = indices.empty() ? 0 : 2;
        // With 10 columns a strip takes 20 indices plus 2 for the join, so 45 strips use 988
        // indices. The next one would reach 1010, so rows 0 to 45 are drawn and a new chunk starts
        // at row 45.
        if (!indices.empty() && indices.size() + join + 2 * (size_t)columns > kChunk) {
            draw(r);
            firstRow = r;
            join = 0;
        }
        int base = (r - firstRow) * columns;
        if (join) {
            indices.push_back(indices.back());
            indices.push_back((uint16_t)(base + columns));
        }
        // Each strip runs down-then-right so its triangles keep one winding.
        for (int c = 0; c < columns; ++c) {
            indices.push_back((uint16_t)(base + columns + c));
            indices.push_back((uint16_t)(base + c));
        }
    }
    // The last chunk covers every row from firstRow to the grid's final row.
    draw(rows - 1);
    return 0;
}
