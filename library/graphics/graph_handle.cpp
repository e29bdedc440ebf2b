// The graph table: handles, sub-graphs, the file records, deletion and the settings family.
#include "library/graphics/graph.h"

#include <cstring>

#include "library/base/library.h"
#include "library/base/log.h"
#include "library/base/memory.h"
#include "library/base/path.h"
#include "library/graphics/draw_params.h"
#include "library/graphics/graphics_state.h"

namespace {

// Packs the handle as type above bit 27, check count from bit 16 and slot in the low 16 bits;
// GetGraphEntry takes it apart with the same shifts and masks, so any change here must be made
// there too.
int MakeGraphHandle(int slot, int check) { return (HTYPE_GRAPH << 27) | (check << 16) | slot; }

// The entry's pointer is cleared before the count drops, so it never points at a freed record; the
// record itself goes only when its last sharer lets go.
void DropRestoreFile(GRAPHENTRY *entry) {
    GRAPHFILEREC *rec = entry->restoreFile;
    entry->restoreFile = nullptr;
    if (rec && --rec->count <= 0) MEM_FREE(rec);
}

// A source shared by sub-graphs is freed only when its refCount reaches zero, so destroying a
// parent or a child leaves the other's textures or software image in place.
void DropSource(GRAPHENTRY *entry) {
    GRAPHSOURCE *source = entry->source;
    entry->source = nullptr;
    if (!source || --source->refCount > 0) return;
    ReleaseGraphWorkSurfaces(source);
    if (source->desc.hardware) ReleaseGraphTextures(source);
    else ReleaseMemImg(&GraphSoftSource(source)->image);
    MEM_FREE(source);
}

}  // namespace

// Takes usedEnd as the slot while it is below kMaxGraphs and otherwise scans from 0; because count
// is checked first, the scan always finds an empty slot.
int AllocGraphHandle() {
    GRAPHSYS &G = g_graphics.graphs;
    if (G.count >= kMaxGraphs) ExitWithError("グラフィックの数が許容量を越えました終了します\n");
    int slot = G.usedEnd;
    if (slot >= kMaxGraphs) {
        for (slot = 0; slot < kMaxGraphs && G.slots[slot]; ++slot) {}
    }
    // Room for four TEXPARTs is reserved up front; BuildTexParts later reallocates the entry to
    // the exact number of parts.
    auto *entry = (GRAPHENTRY *)MEM_ALLOC_ZERO(sizeof(GRAPHENTRY) + 4 * sizeof(TEXPART));
    // Memory running out fails this graph alone, the program going on.
    if (!entry) return WriteLog("メモリの確保に失敗しました\n");
    entry->checkCount = G.nextCheck;
    // The check count wraps under kHandleCheckMask, so a reused slot gets a new handle and an old
    // handle to that slot fails GetGraphEntry until the counter comes round again.
    G.nextCheck = (G.nextCheck + 1) & kHandleCheckMask;
    entry->handle = MakeGraphHandle(slot, entry->checkCount);
    entry->boundMovie = -1;
    G.slots[slot] = entry;
    ++G.count;
    // usedEnd stays one past the highest used slot; every loop over slots stops there.
    if (slot == G.usedEnd) ++G.usedEnd;
    return entry->handle;
}

// Rejects a negative handle, the wrong type bits, a slot beyond the table, an empty slot, or a
// check count that differs from the live entry's, which is how a stale handle to a reused slot is
// refused.
GRAPHENTRY *GetGraphEntry(int handle) {
    if (handle < 0 || ((handle >> 27) & 0xF) != HTYPE_GRAPH) return nullptr;
    int slot = handle & 0xFFFF;
    if (slot >= kMaxGraphs) return nullptr;
    GRAPHENTRY *entry = g_graphics.graphs.slots[slot];
    if (!entry || entry->checkCount != ((handle >> 16) & kHandleCheckMask)) return nullptr;
    return entry;
}

int IsGraphHandleValid(int handle) { return GetGraphEntry(handle) ? 1 : 0; }

int GetGraphSize(int handle, int *width, int *height) {
    GRAPHENTRY *entry = GetGraphEntry(handle);
    if (!entry) return -1;
    if (width) *width = entry->width;
    if (height) *height = entry->height;
    return 0;
}

int SetGraphDeletedFlag(int handle, int32_t *flag) {
    GRAPHENTRY *entry = GetGraphEntry(handle);
    if (!entry) return -1;
    // The flag belongs to the caller; it is cleared here and DestroyGraph sets it to 1, so it must
    // outlive the graph.
    entry->deletedFlag = flag;
    if (flag) *flag = 0;
    return 0;
}

int SetGraphRestoreFile(int handle, const char *fileName, int otherGraph) {
    GRAPHENTRY *entry = GetGraphEntry(handle);
    if (!entry) return -1;
    if (fileName) {
        char full[PATH_BUFFER_SIZE];
        // A name that does not make a full path is kept as given.
        const char *path = BuildFullPath(fileName, full, nullptr) == 0 ? full : fileName;
        size_t length = std::strlen(path);
        // The record is allocated before DropRestoreFile runs, so a failed allocation leaves the
        // old record in place; the memcpy of length + 1 bytes takes the terminating zero too.
        auto *rec = (GRAPHFILEREC *)MEM_ALLOC(sizeof(GRAPHFILEREC) + length);
        if (!rec) return WriteLog("転送する画像ファイルのファイル名を保存するメモリ領域の確保に失敗しました\n");
        rec->count = 1;
        std::memcpy(rec->path, path, length + 1);
        DropRestoreFile(entry);
        entry->restoreFile = rec;
        return 0;
    }
    // Without a file name the entry shares otherGraph's record, or ends with none when otherGraph
    // is -1, invalid or has no record.
    GRAPHENTRY *other = otherGraph == -1 ? nullptr : GetGraphEntry(otherGraph);
    GRAPHFILEREC *shared = other ? other->restoreFile : nullptr;
    // Raising the count before dropping the entry's own record keeps the record alive when
    // otherGraph is this same graph.
    if (shared) ++shared->count;
    DropRestoreFile(entry);
    entry->restoreFile = shared;
    return 0;
}

// Source and file record are shared and each reference counted; offsets add up, so a child at (2,
// 3) of a graph at (10, 10) in its source lands at (12, 13).
int InitSubGraph(GRAPHENTRY *parent, GRAPHENTRY *child, int x, int y, int width, int height) {
    child->source = parent->source;
    ++child->source->refCount;
    child->restoreFile = parent->restoreFile;
    if (child->restoreFile) ++child->restoreFile->count;
    child->fileX = parent->fileX + x;
    child->fileY = parent->fileY + y;
    child->loadFlag = parent->loadFlag;
    child->sourceX = parent->sourceX + x;
    child->sourceY = parent->sourceY + y;
    child->width = width;
    child->height = height;
    return BuildTexParts(child->handle);
}

int CreateSubGraph(int x, int y, int width, int height, int parent) {
    GRAPHENTRY *p = GetGraphEntry(parent);
    if (!p) return -1;
    if (width <= 0 || height <= 0)
        return WriteLogFmt("サブグラフィックのサイズ %d x %d は使えません in CreateSubGraph", width, height);
    if (x < 0 || y < 0 || x >= p->width || y >= p->height)
        return WriteLogFmt(
            "サブグラフィックの位置 ( %d, %d ) は元のグラフィック ( %d x %d ) の外です in CreateSubGraph", x, y,
            p->width, p->height);
    // Cut at the parent's right and bottom edges (x and y lie inside it, so nothing overflows).
    if (width > p->width - x) width = p->width - x;
    // For a 100 x 50 parent, x = 90 with width 30 gives width 10.
    if (height > p->height - y) height = p->height - y;
    int handle = AllocGraphHandle();
    if (handle == -1) return -1;
    // The allocation may not move the parent: entries are separate blocks.
    if (InitSubGraph(p, GetGraphEntry(handle), x, y, width, height) != 0) {
        // DestroyGraph drops the source and record references InitSubGraph took.
        DestroyGraph(handle);
        return -1;
    }
    return handle;
}

int DestroyGraph(int handle) {
    GRAPHENTRY *entry = GetGraphEntry(handle);
    if (!entry) return -1;
    GRAPHSYS &G = g_graphics.graphs;
    if (entry->boundMovie != -1 && g_graphics.graphBridge.closeMovie)
        g_graphics.graphBridge.closeMovie(entry->boundMovie);
    entry->boundMovie = -1;
    ForgetBlendGraph(handle);
    if (entry->source && !entry->source->desc.hardware) ReleaseMemImg(GraphMemImg(entry));
    DropSource(entry);
    for (void *&buffer : entry->auxBuffers) {
        if (buffer) MEM_FREE(buffer);
        buffer = nullptr;
    }
    DropRestoreFile(entry);
    int slot = handle & 0xFFFF;
    --G.count;
    if (entry->deletedFlag) *entry->deletedFlag = 1;
    MEM_FREE(entry);
    G.slots[slot] = nullptr;
    // Only freeing the last used slot moves usedEnd: with slots 0, 1 and 3 used (usedEnd 4),
    // destroying 3 brings it down to 2.
    if (slot == G.usedEnd - 1) {
        while (G.usedEnd > 0 && !G.slots[G.usedEnd - 1]) --G.usedEnd;
    }
    return 0;
}

void DeleteAllGraphs() {
    // Nothing is destroyed before the graphics bridge has started.
    if (!g_graphics.graphBridge.started) return;
    for (int slot = 0; slot < g_graphics.graphs.usedEnd; ++slot) {
        if (g_graphics.graphs.slots[slot]) DestroyGraph(g_graphics.graphs.slots[slot]->handle);
    }
}

int GraphFormatCode(const GRAPHDESC *desc) {
    // Any colourBits other than 16 (0 included) picks the 32-bit code next to the 16-bit one.
    int w = desc->colourBits != 16 ? 1 : 0;
    // Compressed kinds 1 to 5 take priority over every other flag; drawable graphs with alpha or
    // alpha test share one code.
    if (desc->compressedKind >= 1 && desc->compressedKind <= 5) return GRAPHFMT_DXT1 + desc->compressedKind - 1;
    if (desc->drawable) return desc->alpha || desc->alphaTest ? GRAPHFMT_DRAWABLE_ALPHA : GRAPHFMT_DRAWABLE16 + w;
    if (desc->alpha) return GRAPHFMT_ALPHA16 + w;
    if (desc->alphaTest) return GRAPHFMT_ALPHATEST16 + w;
    return GRAPHFMT_PLAIN16 + w;
}

// ---- settings ---------------------------------------------------------------------

int SetGraphColourBits(int bits) {
    // Graphs have 16 or 32 bits; 0 follows the screen.
    if (bits != 0 && bits != 16 && bits != 32) return -1;
    g_graphics.graphs.colourBits = bits;
    return 0;
}
int GetGraphColourBits() { return g_graphics.graphs.colourBits; }
int SetDrawableGraphMode(int flag) {
    g_graphics.graphs.drawableMode = flag;
    return 0;
}
int GetDrawableGraphMode() { return g_graphics.graphs.drawableMode; }
int SetAlphaTestGraphMode(int flag) {
    g_graphics.graphs.alphaTestMode = flag;
    return 0;
}
int GetAlphaTestGraphMode() { return g_graphics.graphs.alphaTestMode; }
int SetBlankGraphAlpha(int flag) {
    g_graphics.graphs.blankAlpha = flag;
    return 0;
}
int GetBlankGraphAlpha() { return g_graphics.graphs.blankAlpha; }
int SetDefaultPoolGraphs(int flag) {
    g_graphics.graphs.defaultPool = flag;
    return 0;
}
int GetDefaultPoolGraphs() { return g_graphics.graphs.defaultPool; }

int SetTransparentKey(int r, int g, int b) {
    // An 8-bit screen after startup leaves the key unchanged and still returns 0.
    if (g_graphics.graphBridge.started && g_graphics.graphBridge.screenBits == 8) return 0;
    // Stored as 0x00RRGGBB with each channel cut to its low byte: (300, 0, 1) becomes 0x2C0001.
    g_graphics.drawState.transparentKey = (uint32_t)(r & 0xFF) << 16 | (uint32_t)(g & 0xFF) << 8 | (uint32_t)(b & 0xFF);
    return 0;
}
