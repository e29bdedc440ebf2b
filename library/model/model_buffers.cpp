/*
 * Packs a model base's triangle lists into shared device vertex and index buffers, and releases
 * those buffers and the per-instance ones again. Lists are grouped into chains keyed by skin kind,
 * tangent use and UV-set count. Each chain is a doubly linked list of nodes, and each node owns
 * one vertex buffer and one index buffer that several lists share; every list remembers its node
 * and its first vertex and index. The build runs in passes: it assigns lists to nodes, drops empty
 * nodes, creates and locks buffers, writes vertices and indices, then unlocks. The release paths
 * first make the device drop the stream and index bindings recorded in g_modelSystem.
 */
#include "library/model/model_buffers.h"

#include "library/base/memory.h"
#include "library/graphics/device.h"
#include "library/graphics/graphics_state.h"
#include "library/graphics/render_device.h"
#include "library/graphics/render_state.h"

#include <cstring>

namespace {

// Caps on a node's index and vertex totals; once a running total passes either one,
// BuildModelBaseVertexBuffers opens a new node for the later lists.
constexpr int kNodeIndexLimit = 0xBFFFF;
constexpr int kNodeVertexLimit = 0x5FFFF;

// Offsets inside the buffer layouts (the model vertex declarations): per (tangents, kind).
struct BUFFERLAYOUT {
    // size is the byte count before the UV sets. Every other member is a byte offset into the
    // vertex, or -1 where the layout has no such element. Position always sits at offset 0.
    int size, boneIndices, weights, normal, tangent, binormal, diffuse;
};
// Rows are without and with tangents; columns are the skin kind. Example: the rigid row without
// tangents has 12 bytes of position, the normal at 12 and diffuse at 24 with specular right after
// it, 32 bytes in all. The eight-weight row puts eight bone-index bytes at 12 and eight float
// weights at 20, which end where the normal starts at 52.
constexpr BUFFERLAYOUT kBufferLayouts[2][3] = {
    {{32, -1, -1, 12, -1, -1, 24}, {52, 12, 16, 32, -1, -1, 44}, {72, 12, 20, 52, -1, -1, 64}},
    {{56, -1, -1, 12, 24, 36, 48}, {76, 12, 16, 32, 44, 56, 68}, {96, 12, 20, 52, 64, 76, 88}},
};

// Raw byte copies, so the target needs no alignment.
inline void PutVec(uint8_t *p, const VEC3 &v) { std::memcpy(p, &v, 12); }
inline void PutF(uint8_t *p, float v) { std::memcpy(p, &v, 4); }

// The device lets go of the buffers the mesh drawing bound, so that released ones are gone.
void UnbindModelStreams() {
    MODELSYSTEM &S = g_modelSystem;
    if (IDirect3DDevice9 *d = GetRenderDevice()) {
        // Only slots that the drawing recorded as bound are cleared. The records are reset either
        // way, so the next draw binds its buffers again even when there is no device.
        if (S.lastStream) d->SetStreamSource(0, nullptr, 0, 0);
        if (S.lastIndices) d->SetIndices(nullptr);
    }
    S.lastStream = nullptr;
    S.lastIndices = nullptr;
}

// Chain index from its key. Example: kind 2, tangents 1 and 3 UV sets give 36 + 9 + 3 = 48. Keys
// stay distinct while uvSets is below 9.
int ChainOf(int kind, int tangents, int uvSets) { return kind * 18 + tangents * 9 + uvSets; }

// Tangents and binormals are written only for meshes whose material has a normal layer.
bool NeedsTangents(const MV1MESH *mesh) { return mesh->material && mesh->material->normalLayerCount > 0; }

// Releases every node of every chain. Any buffer still locked from an interrupted build is
// unlocked first. Each triangle list's node is cleared so that no list is left pointing at freed
// memory.
void FreeChains(MV1BASE *base) {
    for (int c = 0; c < MODEL_BUFFER_CHAINS; ++c) {
        for (MV1BUFFERNODE *node = base->chainHead[c]; node;) {
            MV1BUFFERNODE *next = node->next;
            if (node->lockedVertices && node->vertexBuffer) node->vertexBuffer->Unlock();
            if (node->lockedIndices && node->indexBuffer) node->indexBuffer->Unlock();
            if (node->vertexBuffer) node->vertexBuffer->Release();
            if (node->indexBuffer) node->indexBuffer->Release();
            FreeMemBlock(node);
            node = next;
        }
        base->chainHead[c] = base->chainTail[c] = base->chainCurrent[c] = nullptr;
        base->chainNodes[c] = 0;
    }
    base->nodeCount = 0;
    for (int i = 0; i < base->triangleListCount; ++i) {
        MV1TRIANGLELIST &l = base->triangleLists[i];
        l.node = nullptr;
        l.firstVertex = l.firstIndex = 0;
    }
}

// Takes one node out of its chain. If the node was the chain's current one, the tail becomes
// current. The lists that used the node are detached and its buffers are released; the buffers are
// not unlocked here.
void UnlinkNode(MV1BASE *base, int chain, MV1BUFFERNODE *node) {
    if (node->prev) node->prev->next = node->next;
    else base->chainHead[chain] = node->next;
    if (node->next) node->next->prev = node->prev;
    else base->chainTail[chain] = node->prev;
    if (base->chainCurrent[chain] == node) base->chainCurrent[chain] = base->chainTail[chain];
    --base->chainNodes[chain];
    --base->nodeCount;
    for (int i = 0; i < base->triangleListCount; ++i) {
        MV1TRIANGLELIST &l = base->triangleLists[i];
        if (l.node != node) continue;
        l.node = nullptr;
        l.firstVertex = l.firstIndex = 0;
    }
    if (node->vertexBuffer) node->vertexBuffer->Release();
    if (node->indexBuffer) node->indexBuffer->Release();
    FreeMemBlock(node);
}

}  // namespace

// Fixed-function format matching the rigid, tangent-free layout: position, normal, diffuse,
// specular and uvSets coordinate sets of four floats each. That gives that layout's 32 bytes plus
// 16 per set.
DWORD ModelVertexFvf(int uvSets) {
    DWORD fvf =
        D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | ((DWORD)uvSets << D3DFVF_TEXCOUNT_SHIFT);
    for (int k = 0; k < uvSets; ++k) fvf |= D3DFVF_TEXCOORDSIZE4(k);
    return fvf;
}

// Example: four-weight skinning with tangents and 2 UV sets gives 76 + 32 = 108 bytes. skinKind
// must be 0 to 2 to index the table.
int ModelBufferVertexSize(int skinKind, int tangents, int uvSets) {
    return kBufferLayouts[tangents ? 1 : 0][skinKind].size + 16 * uvSets;
}

// Writes vertex i of a list in the node's layout. The caller passes the position and normal it has
// already looked up from the frame.
void WriteBufferVertex(uint8_t *out, const MV1TRIANGLELIST *list, int i, int tangents, int uvSets, const VEC3 *position,
                       const VEC3 *normal) {
    // Kinds above 2 fall back to the rigid layout.
    const int kind = list->kind < 3 ? list->kind : 0;
    const BUFFERLAYOUT &l = kBufferLayouts[tangents ? 1 : 0][kind];
    const MV1MESH *mesh = list->mesh;
    const MV1MESHVERTEX *v = MeshVertex(mesh, list->vertexMap[i]);
    // Zeroing the whole vertex first leaves every element that is not written, such as absent
    // tangents, at zero.
    std::memset(out, 0, (size_t)l.size + 16 * uvSets);
    PutVec(out, *position);
    PutVec(out + l.normal, *normal);
    if (tangents) {
        // Tangent and binormal come from the same frame normal record that the vertex's normal
        // index names.
        const MV1NORMAL &n = mesh->frame->normals[v->normal];
        PutVec(out + l.tangent, n.tangent);
        PutVec(out + l.binormal, n.binormal);
    }
    // Diffuse and specular are copied as their raw four bytes, with specular directly after
    // diffuse.
    std::memcpy(out + l.diffuse, &v->diffuse, 4);
    std::memcpy(out + l.diffuse + 4, &v->specular, 4);
    uint8_t *uv = out + l.size;
    // Each UV set takes 16 bytes: u, then v, then 1.0 for the third and fourth components.
    for (int k = 0; k < uvSets; ++k, uv += 16) {
        PutF(uv, v->uv[k][0]);
        PutF(uv + 4, v->uv[k][1]);
        PutF(uv + 8, 1.0f);
        PutF(uv + 12, 1.0f);
    }
    if (kind == MV1_KIND_RIGID) return;
    // Weights and palette slots from the list's own vertex data; slots as constant registers.
    const uint8_t *src = list->vertexData + (size_t)i * kKindVertexSize[kind];
    // MV1_KIND_FOUR carries four weights and the other skinned kind eight. The weights are copied
    // as raw floats from the start of the list's per-vertex record.
    const int count = kind == MV1_KIND_FOUR ? 4 : 8;
    std::memcpy(out + l.weights, src, (size_t)count * 4);
    for (int j = 0; j < count; ++j) {
        // Palette slots sit at bytes 44 to 47 of the record for the first four weights and at 60
        // to 63 for the rest. Each is scaled by 3, so slot 5 is written as 15, the first of three
        // constant registers per bone.
        const uint8_t slot = j < 4 ? src[44 + j] : src[60 + j - 4];
        out[l.boneIndices + j] = (uint8_t)(slot * 3);
    }
}

// Returns -1 for an unknown handle or a failed allocation, buffer creation or lock; in those cases
// all of the base's chains are freed first. Returns 0 without work when there is no device, the
// device is not shader capable, or the buffers are already built.
int BuildModelBaseVertexBuffers(int baseHandle) {
    MV1BASE *base = GetModelBase(baseHandle);
    if (!base) return -1;
    if (!GetRenderDevice() || !g_graphics.deviceState.shaderCapable || base->buffersBuilt) return 0;
    const bool shaders = g_graphics.deviceState.programmableShaders != 0;
    // Starting from no nodes keeps a rebuild from mixing old and new assignments.
    FreeChains(base);

    for (int i = 0; i < base->triangleListCount; ++i) {
        MV1TRIANGLELIST &list = base->triangleLists[i];
        // Kinds beyond eight-weight skinning get no buffer and keep a null node.
        if (list.kind > MV1_KIND_EIGHT) continue;
        const int tangents = NeedsTangents(list.mesh) ? 1 : 0;
        // Skinned and tangent layouts are read only by the shaders.
        if ((list.kind != MV1_KIND_RIGID || tangents) && !shaders) continue;
        // UV sets beyond MODEL_UV_SETS_MAX are dropped.
        const int uvSets = list.mesh->uvSetCount > MODEL_UV_SETS_MAX ? MODEL_UV_SETS_MAX : list.mesh->uvSetCount;
        const int chain = ChainOf(list.kind, tangents, uvSets);
        // A list goes to its chain's current node, the last one opened.
        MV1BUFFERNODE *node = base->chainCurrent[chain];
        if (!node) {
            node = static_cast<MV1BUFFERNODE *>(AllocMemBlockZero(sizeof(MV1BUFFERNODE), nullptr, -1));
            if (!node) {
                FreeChains(base);
                return -1;
            }
            node->skinKind = list.kind, node->tangents = tangents, node->uvSets = uvSets;
            base->chainHead[chain] = base->chainTail[chain] = base->chainCurrent[chain] = node;
            ++base->chainNodes[chain];
            ++base->nodeCount;
        }
        list.node = node;
        // A list starts at the node's running totals before it is added, so lists lie one after
        // another in the node's buffers.
        list.firstVertex = node->vertexTotal;
        list.firstIndex = node->indexTotal;
        node->vertexTotal += list.vertexCount;
        node->indexTotal += list.indexCount;
        // The check runs after adding, so the list that crosses a cap stays in this node and the
        // new node takes only later lists. If no later list comes, the new node stays empty and
        // the next pass removes it.
        if (node->indexTotal > kNodeIndexLimit || node->vertexTotal > kNodeVertexLimit) {
            auto *next = static_cast<MV1BUFFERNODE *>(AllocMemBlockZero(sizeof(MV1BUFFERNODE), nullptr, -1));
            if (!next) {
                FreeChains(base);
                return -1;
            }
            next->skinKind = list.kind, next->tangents = tangents, next->uvSets = uvSets;
            next->prev = node;
            node->next = next;
            base->chainTail[chain] = base->chainCurrent[chain] = next;
            ++base->chainNodes[chain];
            ++base->nodeCount;
        }
    }

    // Nodes that received no indices are dropped before any buffer is made for them.
    for (int c = 0; c < MODEL_BUFFER_CHAINS; ++c)
        for (MV1BUFFERNODE *node = base->chainHead[c]; node;) {
            MV1BUFFERNODE *next = node->next;
            if (node->indexTotal == 0) UnlinkNode(base, c, node);
            node = next;
        }

    for (int c = 0; c < MODEL_BUFFER_CHAINS; ++c)
        for (MV1BUFFERNODE *node = base->chainHead[c]; node; node = node->next) {
            const bool rigidRow = node->skinKind == MV1_KIND_RIGID && !node->tangents;
            node->vertexSize = ModelBufferVertexSize(node->skinKind, node->tangents, node->uvSets);
            // Only the rigid, tangent-free layout has an FVF; every other layout is created with
            // FVF 0.
            node->fvf = rigidRow ? ModelVertexFvf(node->uvSets) : 0;
            node->vertexBuffer = CreateDeviceVertexBuffer((UINT)node->vertexTotal * node->vertexSize,
                                                          D3DUSAGE_WRITEONLY, node->fvf, D3DPOOL_MANAGED);
            // Index buffers hold 16-bit indices, two bytes each. One is made only when the vertex
            // buffer exists.
            node->indexBuffer = node->vertexBuffer
                                    ? CreateDeviceIndexBuffer((UINT)node->indexTotal * 2, D3DUSAGE_WRITEONLY,
                                                              D3DFMT_INDEX16, D3DPOOL_MANAGED)
                                    : nullptr;
            void *vertices = nullptr, *indices = nullptr;
            bool locked = node->indexBuffer && SUCCEEDED(node->vertexBuffer->Lock(0, 0, &vertices, 0));
            // The vertex pointer is stored before the index lock is tried. If that lock fails,
            // FreeChains can still unlock the vertex buffer.
            node->lockedVertices = locked ? static_cast<uint8_t *>(vertices) : nullptr;
            locked = locked && SUCCEEDED(node->indexBuffer->Lock(0, 0, &indices, 0));
            if (!locked) {
                FreeChains(base);
                return -1;
            }
            node->lockedIndices = static_cast<uint16_t *>(indices);
        }

    for (int i = 0; i < base->triangleListCount; ++i) {
        MV1TRIANGLELIST &list = base->triangleLists[i];
        MV1BUFFERNODE *node = list.node;
        // Lists without a node, namely those skipped in the first pass, write nothing.
        if (!node || !node->lockedVertices || !node->lockedIndices) continue;
        const MV1FRAME *frame = list.mesh->frame;
        for (int v = 0; v < list.vertexCount; ++v) {
            const MV1MESHVERTEX *mv = MeshVertex(list.mesh, list.vertexMap[v]);
            // Vertices go at the list's firstVertex, spaced by the node's vertex size. Indices are
            // copied unchanged to the list's firstIndex.
            WriteBufferVertex(node->lockedVertices + (size_t)(list.firstVertex + v) * node->vertexSize, &list, v,
                              node->tangents, node->uvSets, &FramePosition(frame, mv->position)->position,
                              &frame->normals[mv->normal].normal);
        }
        std::memcpy(node->lockedIndices + list.firstIndex, list.indices, (size_t)list.indexCount * 2);
    }

    // Unlocks every built node and unlinks any node that is missing a buffer.
    for (int c = 0; c < MODEL_BUFFER_CHAINS; ++c)
        for (MV1BUFFERNODE *node = base->chainHead[c]; node;) {
            MV1BUFFERNODE *next = node->next;
            if (!node->vertexBuffer || !node->indexBuffer) {
                UnlinkNode(base, c, node);
            } else {
                node->vertexBuffer->Unlock();
                node->indexBuffer->Unlock();
                node->lockedVertices = nullptr;
                node->lockedIndices = nullptr;
            }
            node = next;
        }
    // From here the build is skipped until ReleaseModelBaseDeviceResources clears this flag.
    base->buffersBuilt = 1;
    return 0;
}

int CreateAllModelBaseVertexBuffers() {
    const MODELTABLE &t = g_modelSystem.bases;
    // Table entries above MODEL_SLOT_RESERVED are taken as base pointers. Each base's own result
    // is ignored, and this function always returns 0.
    for (int i = 0; i < t.capacity; ++i)
        if (t.entries[i] > MODEL_SLOT_RESERVED)
            BuildModelBaseVertexBuffers(reinterpret_cast<MV1BASE *>(t.entries[i])->handle);
    return 0;
}

int ReleaseModelDeviceResources(int modelHandle) {
    MV1INSTANCE *model = GetModelInstance(modelHandle);
    if (!model) return -1;
    // The device drops its bindings before the buffers are released, so it holds none of them
    // afterwards.
    UnbindModelStreams();
    // There is one buffer per triangle list of the base, held in the instance's list states. Each
    // is released and nulled, so a second call releases nothing.
    for (int i = 0; i < model->base->triangleListCount; ++i) {
        MV1LISTSTATE &s = model->lists[i];
        if (s.buffer) s.buffer->Release();
        s.buffer = nullptr;
    }
    return 0;
}

int ReleaseModelBaseDeviceResources(int baseHandle) {
    MV1BASE *base = GetModelBase(baseHandle);
    if (!base) return -1;
    UnbindModelStreams();
    // The chains are freed only if they were built. Clearing the flag lets
    // BuildModelBaseVertexBuffers run again.
    if (base->buffersBuilt) {
        FreeChains(base);
        base->buffersBuilt = 0;
    }
    // Every instance made from this base releases its own buffers as well.
    for (MV1INSTANCE *m = base->firstModel; m; m = m->next) ReleaseModelDeviceResources(m->handle);
    return 0;
}

int ReleaseAllModelDeviceResources() {
    const MODELTABLE &bases = g_modelSystem.bases;
    for (int i = 0; i < bases.capacity; ++i)
        if (bases.entries[i] > MODEL_SLOT_RESERVED)
            ReleaseModelBaseDeviceResources(reinterpret_cast<MV1BASE *>(bases.entries[i])->handle);
    // Instances already reached through their base find null buffers here and release nothing.
    const MODELTABLE &models = g_modelSystem.models;
    for (int i = 0; i < models.capacity; ++i)
        if (models.entries[i] > MODEL_SLOT_RESERVED)
            ReleaseModelDeviceResources(reinterpret_cast<MV1INSTANCE *>(models.entries[i])->handle);
    return 0;
}
