// RenderModel: stale matrices and draw states brought up to date, frames outside the view
// skipped, each visible mesh drawn list by list on the programmable path when its shaders
// exist, else on the fixed-function path (software skinning for skinned lists).
#include "library/model/model_render.h"

#include "library/graphics/device.h"
#include "library/graphics/graphics_state.h"
#include "library/graphics/render_device.h"
#include "library/graphics/render_state.h"
#include "library/graphics/shader_pack.h"
#include "library/graphics/state3d.h"
#include "library/graphics/vertex_batch.h"
#include "library/model/model.h"
#include "library/model/model_buffers.h"
#include "library/model/model_draw_setup.h"
#include "library/model/model_matrix.h"
#include "library/model/model_vertices.h"

#include <cstring>

namespace {

// Multiplied by a list's kind and added to the rigid vertex shader index to select the skinned
// variant for that kind.
constexpr int kSkinShaderStep = 8192;
// First vertex shader constant register of the matrix block. One 3x4 matrix fills three registers,
// so palette bone k starts at this register plus 3 * k. For example, bone 2 starts at 100.
constexpr UINT kMatrixRegister = 94;

// Reads the frame's effective values, so the frame must be refreshed before its meshes. For
// example, mesh opacity 0.5 under a frame at 0.8 gives 0.4, and a hidden frame hides the mesh
// whatever its own flag. It then clears the mesh's own first bit in the shared draw-state bitmap.
void RefreshMeshState(MV1MESHSTATE &m) {
    m.effectiveOpacity = m.opacity * m.frame->effectiveOpacity;
    m.effectiveVisible = (uint8_t)(m.visible && m.frame->effectiveVisible);
    *m.drawStateRef.word &= ~m.drawStateRef.range->firstBitMask;
}

// A root frame inherits from the model instance itself. Visibility is ANDed down the chain and
// opacity multiplied: model 0.5 and frame 0.5 give 0.25. The meshes are refreshed last because
// they read the values just computed.
void RefreshFrameState(MV1FRAMESTATE &s) {
    const MV1INSTANCE *model = s.model;
    const bool parentVisible = s.parent ? s.parent->effectiveVisible != 0 : model->visible != 0;
    const float parentOpacity = s.parent ? s.parent->effectiveOpacity : model->opacity;
    s.effectiveVisible = (uint8_t)(s.visible && parentVisible);
    s.effectiveOpacity = s.opacity * parentOpacity;
    for (int i = 0; i < s.base->meshCount; ++i) RefreshMeshState(s.firstMesh[i]);
}

// ---- device bindings ------------------------------------------------------------------

void BindBuffers(IDirect3DDevice9 *d, IDirect3DVertexBuffer9 *vb, int stride, IDirect3DIndexBuffer9 *ib) {
    // Skips the device call when the same buffer is already bound, as tracked in the shared
    // model-system cache. Any draw that changes the bindings behind this cache must reset
    // lastStream and lastIndices, as DrawSoftVertices does.
    MODELSYSTEM &S = g_modelSystem;
    if (vb != S.lastStream) {
        d->SetStreamSource(0, vb, 0, (UINT)stride);
        S.lastStream = vb;
    }
    if (ib != S.lastIndices) {
        d->SetIndices(ib);
        S.lastIndices = ib;
    }
}

// Only when a shader or declaration is current does it flush the pending vertex batch and switch
// the device to fixed function. The FVF for the UV set count is set on every call.
void UseFixedFunction(IDirect3DDevice9 *d, int uvSets) {
    if (g_graphics.renderState.vertexShader || g_graphics.renderState.pixelShader ||
        g_graphics.renderState.vertexDecl) {
        FlushVertexBatch();
        SendFixedFunction(d);
    }
    SetVertexFormat(ModelVertexFvf(uvSets));
}

// The declaration that matches the list's buffer: its layout and its UV sets.
void BindDeclaration(IDirect3DDevice9 *d, int kind, int tangents, int uvSets) {
    // Index (tangents * 3 + kind) * VERTEX_DECL_COORD_COUNTS + uvSets. Rigid lists pass kind 0, so
    // no tangents with two UV sets gives 2, and tangents 1 with two UV sets gives 3 *
    // VERTEX_DECL_COORD_COUNTS + 2. A null declaration leaves the current one in place. Setting
    // one zeroes the cached FVF, because the declaration now defines the layout.
    IDirect3DVertexDeclaration9 *decl =
        RenderVertexDeclaration((tangents * 3 + kind) * VERTEX_DECL_COORD_COUNTS + uvSets);
    if (decl && decl != g_graphics.renderState.vertexDecl) {
        d->SetVertexDeclaration(decl);
        g_graphics.renderState.vertexDecl = decl;
        g_graphics.renderState.fvf = 0;
    }
}

// Uploads one 3x4 matrix as three float4 constants starting at reg.
void LoadMatrixConstants(IDirect3DDevice9 *d, UINT reg, const MAT34 *m) { d->SetVertexShaderConstantF(reg, m->m, 3); }

// Triangle count of an indexed list. Integer division drops any index count remainder: 10 indices
// give 3 triangles.
UINT Primitives(const MV1TRIANGLELIST &list) { return (UINT)(list.indexCount / 3); }

// ---- one list -------------------------------------------------------------------------

struct LISTDRAW {
    // Device the lists draw on, fetched once per mesh.
    IDirect3DDevice9 *device;
    MV1MESHSTATE *mesh;
    // Absolute shader indices: the 3D state's shader bases plus the offsets the material setup
    // chose.
    int vertexShader, pixelShader;
    // True only when the render device uses shaders. The outline pass clears it to force every
    // list onto fixed function.
    bool shaderPath;
    // The mesh's UV set count capped at MODEL_UV_SETS_MAX. Used only for the fixed-function vertex
    // format.
    int uvSets;
};

// Draws the list's CPU-side vertex copy through user pointers with 16-bit indices, always on the
// fixed-function path, with world as the device world matrix.
void DrawSoftVertices(const LISTDRAW &c, MV1TRIANGLELIST &list, const MAT44 *world) {
    LoadWorldMatrix(reinterpret_cast<const D3DMATRIX *>(world));
    UseFixedFunction(c.device, c.uvSets);
    c.device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, (UINT)list.vertexCount, Primitives(list), list.indices,
                                     D3DFMT_INDEX16, list.softVertices, list.softVertexSize);
    // A user-pointer draw leaves no stream or indices bound.
    g_modelSystem.lastStream = nullptr;
    g_modelSystem.lastIndices = nullptr;
}

// Skins the shaped copy when shape weights made one, else the list's loaded vertices, into
// softVertices using the frame's skin matrices. The result is drawn with an identity world matrix,
// so the skin matrices must already carry vertices to world space. If the soft vertices cannot be
// built, the list is not drawn.
void DrawSkinnedInSoftware(const LISTDRAW &c, MV1TRIANGLELIST &list, int index) {
    MV1INSTANCE *model = c.mesh->frame->model;
    if (!BuildTriangleListSoftVertices(&list)) return;
    const uint8_t *source = model->lists[index].shaped ? model->lists[index].shaped : list.vertexData;
    SkinTriangleList(&list, source, c.mesh->frame->skinMatrices, list.softVertices, list.softVertexSize);
    MAT44 identity;
    MakeIdentityMatrix(&identity);
    DrawSoftVertices(c, list, &identity);
}

// Chooses a path per list: shaders with a device buffer, then fixed function with a device buffer,
// then CPU-side vertices. Each shader path requires both shaders to be selected, or it falls
// through. The index addresses the instance's per-list state in model->lists.
void DrawList(const LISTDRAW &c, MV1TRIANGLELIST &list, int index) {
    MV1FRAMESTATE *frame = c.mesh->frame;
    MV1INSTANCE *model = frame->model;
    const MV1LISTSTATE &own = model->lists[index];
    const bool shaped = own.shaped != nullptr;
    MV1BUFFERNODE *node = list.node;
    // Without a buffer node there is no device buffer. A shaped list draws from the instance's own
    // buffer instead of the shared node buffer.
    IDirect3DVertexBuffer9 *vb = node ? (shaped ? own.buffer : node->vertexBuffer) : nullptr;
    // The shaped buffer holds only this list's vertices, so it starts at vertex 0. The shared
    // buffer holds several lists, so the list's firstVertex offsets it.
    const INT baseVertex = shaped ? 0 : list.firstVertex;
    switch (list.kind) {
    case MV1_KIND_RIGID:
        // Rigid lists on shaders upload only the frame's local-to-world matrix, into the first
        // matrix slot.
        if (c.shaderPath && vb && SelectVertexShader(c.vertexShader) && SelectPixelShader(c.pixelShader)) {
            BindDeclaration(c.device, 0, node->tangents, node->uvSets);
            BindBuffers(c.device, vb, node->vertexSize, node->indexBuffer);
            LoadMatrixConstants(c.device, kMatrixRegister, &frame->localToWorld);
            c.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, baseVertex, 0, (UINT)list.vertexCount,
                                           (UINT)list.firstIndex, Primitives(list));
            return;
        }
        // The fixed-function path takes its world matrix from the frame and draws the same indexed
        // range from the device buffer.
        if (vb) {
            LoadWorldMatrix(reinterpret_cast<const D3DMATRIX *>(FrameWorldMatrix(frame)));
            UseFixedFunction(c.device, c.uvSets);
            BindBuffers(c.device, vb, node->vertexSize, node->indexBuffer);
            c.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, baseVertex, 0, (UINT)list.vertexCount,
                                           (UINT)list.firstIndex, Primitives(list));
            return;
        }
        // With no device buffer, the list draws from CPU-side vertices under the frame's world
        // matrix.
        if (BuildTriangleListSoftVertices(&list)) DrawSoftVertices(c, list, FrameWorldMatrix(frame));
        return;
    case MV1_KIND_FOUR:
    case MV1_KIND_EIGHT:
        // Four- and eight-weight lists pick the shader kSkinShaderStep * kind past the rigid one,
        // and a declaration built for the same kind.
        if (c.shaderPath && vb && SelectVertexShader(c.vertexShader + kSkinShaderStep * list.kind) &&
            SelectPixelShader(c.pixelShader)) {
            BindDeclaration(c.device, list.kind, node->tangents, node->uvSets);
            BindBuffers(c.device, vb, node->vertexSize, node->indexBuffer);
            const int refs = frame->base->skinRefCount;
            // Palette slot k receives bone list.bones[k]. Slots past MODEL_PALETTE_BONES, and
            // bones outside the frame's skinRefCount, are not uploaded, so their registers keep
            // earlier contents.
            for (int k = 0; k < list.boneCount && k < MODEL_PALETTE_BONES; ++k) {
                const int bone = list.bones[k];
                if (bone >= 0 && bone < refs)
                    LoadMatrixConstants(c.device, kMatrixRegister + 3 * k, frame->skinMatrices[bone]);
            }
            c.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, baseVertex, 0, (UINT)list.vertexCount,
                                           (UINT)list.firstIndex, Primitives(list));
            return;
        }
        // Without a usable shader path, or without a device buffer, skinned lists are skinned on
        // the CPU.
        DrawSkinnedInSoftware(c, list, index);
        return;
    // Free lists always skin in software. Unknown kinds draw nothing.
    case MV1_KIND_FREE: DrawSkinnedInSoftware(c, list, index); return;
    default: return;
    }
}

// The second argument is the list's position in the base's flat triangle-list array, which is how
// model->lists holds each instance's per-list state.
void DrawLists(const LISTDRAW &c) {
    const MV1MESH *mesh = c.mesh->base;
    MV1BASE *base = mesh->frame->base;
    for (int i = 0; i < mesh->triangleListCount; ++i) {
        MV1TRIANGLELIST &list = mesh->triangleLists[i];
        DrawList(c, list, (int)(&list - base->triangleLists));
    }
}

// The model's own vertex buffer of a shaped list: the shared buffer's layout, rewritten each draw.
IDirect3DVertexBuffer9 *ShapeBuffer(MV1LISTSTATE &own, const MV1TRIANGLELIST &list) {
    // Created on first use, sized and formatted like the shared node buffer. Dynamic and
    // write-only so ApplyModelShapes can lock it with discard. A failed creation returns null, and
    // creation is tried again on the next call.
    if (!own.buffer)
        own.buffer = CreateDeviceVertexBuffer((UINT)list.vertexCount * list.node->vertexSize,
                                              D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, list.node->fvf, D3DPOOL_DEFAULT);
    return own.buffer;
}

}  // namespace

// With no frame, only the given mesh is refreshed. When the model's first bit is set, everything
// is stale: the whole bitmap is cleared and the walk starts at the first root. Otherwise the
// outermost marked ancestor of frame is chosen, because its subtree covers the rest, and only its
// bits are cleared.
void RefreshDrawState(MV1FRAMESTATE *frame, MV1MESHSTATE *mesh) {
    if (!frame) {
        if (mesh) RefreshMeshState(*mesh);
        return;
    }
    MV1INSTANCE *model = frame->model;
    MV1FRAMESTATE *start = nullptr;
    if (model->drawStateBits[0] & 1) {
        std::memset(model->drawStateBits, 0, (size_t)model->drawStateBytes);
        start = model->rootCount > 0 ? model->roots[0] : nullptr;
    } else {
        // Climbing to the root keeps overwriting start, so the last marked frame found is the
        // highest one. An unmarked chain starts at frame itself.
        for (MV1FRAMESTATE *f = frame; f; f = f->parent)
            if (BitRangeMarked(&f->drawStateRef)) start = f;
        if (!start) start = frame;
        ClearBitRange(&start->drawStateRef);
    }
    // Depth first: a frame, its subtree, then its next sibling (a root's siblings too).
    const bool alone = start && start->parent != nullptr;
    for (MV1FRAMESTATE *f = start; f;) {
        RefreshFrameState(*f);
        if (f->firstChild) {
            f = f->firstChild;
            continue;
        }
        while (f) {
            // This check runs before moving to a sibling and again after each climb, so the walk
            // never leaves the subtree of a non-root start.
            if (f == start && alone) {
                f = nullptr;
                break;
            }
            if (f->next) {
                f = f->next;
                break;
            }
            f = f->parent;
            if (f == start && alone) f = nullptr;
        }
    }
}

// For each mesh with shapes, the mesh's base positions and normals go into the instance's
// shapeWork scratch, with the position at 2v and the normal at 2v+1. Each weighted shape's offsets
// are added to them. Every shaped list's CPU copy, device buffer and, for rigid lists, soft
// vertices are then rewritten from the result. Returns -1 only for an unknown handle.
int ApplyModelShapes(int handle) {
    MV1INSTANCE *model = GetModelInstance(handle);
    if (!model) return -1;
    const MV1BASE *base = model->base;
    for (int m = 0; m < base->meshCount; ++m) {
        const MV1MESH &mesh = base->meshes[m];
        if (!mesh.hasShapes) continue;
        const MV1FRAME &frame = *mesh.frame;
        const MV1FRAMESTATE &fs = model->frames[frame.index];
        VEC3 *work = model->shapeWork;
        for (int v = 0; v < mesh.vertexCount; ++v) {
            const MV1MESHVERTEX *mv = MeshVertex(&mesh, v);
            work[2 * v] = FramePosition(&frame, mv->position)->position;
            work[2 * v + 1] = frame.normals[mv->normal].normal;
        }
        for (int s = 0; s < frame.shapeCount; ++s) {
            const float w = fs.shapeWeights[s];
            // Written as a negation so that NaN weights are skipped, together with weights below
            // 1e-7, including negative ones.
            if (!(w >= 1e-7f)) continue;
            const MV1SHAPE &shape = frame.shapes[s];
            for (int sm = 0; sm < shape.meshCount; ++sm) {
                if (shape.meshes[sm].mesh != &mesh) continue;
                for (int i = 0; i < shape.meshes[sm].vertexCount; ++i) {
                    const MV1SHAPEVERTEX &sv = shape.meshes[sm].vertices[i];
                    // Shape vertices that index outside the mesh's vertex range are ignored.
                    if (sv.vertex < 0 || sv.vertex >= mesh.vertexCount) continue;
                    VEC3 &p = work[2 * sv.vertex], &n = work[2 * sv.vertex + 1];
                    p.x += w * sv.position.x, p.y += w * sv.position.y, p.z += w * sv.position.z;
                    n.x += w * sv.normal.x, n.y += w * sv.normal.y, n.z += w * sv.normal.z;
                }
            }
        }
        for (int l = 0; l < mesh.triangleListCount; ++l) {
            MV1TRIANGLELIST &list = mesh.triangleLists[l];
            MV1LISTSTATE &own = model->lists[&list - base->triangleLists];
            if (!own.shaped) continue;
            const int bytes = ListVertexBytes(&list);
            // The loaded vertex data is copied first, so fields other than position and normal
            // keep their loaded values. Each list vertex then takes its mesh vertex's result
            // through vertexMap.
            std::memcpy(own.shaped, list.vertexData, (size_t)list.vertexCount * bytes);
            for (int i = 0; i < list.vertexCount; ++i) {
                const int v = list.vertexMap[i];
                SetListVertexPositionNormal(&list, own.shaped + (size_t)i * bytes, &work[2 * v], &work[2 * v + 1]);
            }
            if (list.node) {
                void *data = nullptr;
                IDirect3DVertexBuffer9 *vb = ShapeBuffer(own, list);
                // The whole buffer is rewritten, so discarding is allowed. If the lock fails, the
                // device buffer keeps the previous shape while the CPU copy is already updated.
                if (vb && SUCCEEDED(vb->Lock(0, 0, &data, D3DLOCK_DISCARD))) {
                    auto *out = static_cast<uint8_t *>(data);
                    for (int i = 0; i < list.vertexCount; ++i) {
                        const int v = list.vertexMap[i];
                        WriteBufferVertex(out + (size_t)i * list.node->vertexSize, &list, i, list.node->tangents,
                                          list.node->uvSets, &work[2 * v], &work[2 * v + 1]);
                    }
                    vb->Unlock();
                }
            }
            // Rigid lists also update softVertices, whose first 24 bytes per vertex are the
            // position, then the normal, as three floats each.
            if (list.kind == MV1_KIND_RIGID && BuildTriangleListSoftVertices(&list))
                for (int i = 0; i < list.vertexCount; ++i) {
                    const int v = list.vertexMap[i];
                    uint8_t *out = list.softVertices + (size_t)i * list.softVertexSize;
                    std::memcpy(out, &work[2 * v], 12);
                    std::memcpy(out + 12, &work[2 * v + 1], 12);
                }
        }
    }
    return 0;
}

// The first call empties the buffer cache. Material setup chooses the shader offsets and fills the
// state block before any list draws. Meshes with no device return without drawing.
void DrawModelMesh(MV1MESHSTATE *mesh) {
    IDirect3DDevice9 *d = GetRenderDevice();
    if (!d) return;
    MODELSYSTEM &S = g_modelSystem;
    if (!S.modelSetupDone) {
        S.lastStream = nullptr;
        S.lastIndices = nullptr;
        S.modelSetupDone = 1;
    }
    int vertexShader = 0, pixelShader = 0;
    DRAWSTATEBLOCK block{};
    SetupMeshMaterial(&vertexShader, &pixelShader, &block, mesh);
    const bool shaderPath = RenderDeviceUsesShaders() != 0;
    SetupMeshTextureStages(mesh, &block, shaderPath);
    // For example, a mesh with more UV sets than MODEL_UV_SETS_MAX uses MODEL_UV_SETS_MAX.
    const int uvSets = mesh->base->uvSetCount > MODEL_UV_SETS_MAX ? MODEL_UV_SETS_MAX : mesh->base->uvSetCount;
    LISTDRAW c{d,
               mesh,
               g_graphics.state3D.vertexShaderBase + vertexShader,
               g_graphics.state3D.pixelShaderBase + pixelShader,
               shaderPath,
               uvSets};
    DrawLists(c);
    if (mesh->material && mesh->material->base->kind == 1) {
        // The toon outline: the same lists again, on the fixed-function path.
        DRAWSTATEBLOCK outline{};
        SetupOutlineMaterial(&outline, mesh);
        SetupOutlineStages(mesh, &outline, 0);
        // The outline reuses the same shader indices, but forcing the flag off makes every list
        // take fixed function or software skinning.
        c.shaderPath = false;
        DrawLists(c);
    }
}

// Returns -1 before the model system starts or for an unknown handle, and 0 without drawing for an
// invisible model. Matrices and shapes are brought up to date before render states and before any
// frame is culled or drawn.
int RenderModel(int handle) {
    if (!g_modelSystem.started) return -1;
    MV1INSTANCE *model = GetModelInstance(handle);
    if (!model) return -1;
    if (!model->visible) return 0;
    if (!model->matricesValid) UpdateModelLocalMatrix(model);
    ApplyModelShapes(handle);
    SetModelRenderStates(model);
    const MV1BASE *base = model->base;
    for (int i = 0; i < base->frameCount; ++i) {
        MV1FRAMESTATE &fs = model->frames[i];
        const MV1FRAME &f = *fs.base;
        if (f.meshCount <= 0) continue;
        // A frame still marked is refreshed, together with its highest marked ancestor's subtree,
        // before its visibility is read.
        if (BitRangeMarked(&fs.drawStateRef)) RefreshDrawState(&fs, nullptr);
        if (!fs.effectiveVisible) continue;
        // Unless noCull is set, the eight corners of the frame's local box are moved to world
        // space. A box wholly outside the view skips all of the frame's meshes.
        if (!f.noCull) {
            VEC3 corners[8];
            BoxCorners(f.boxMin, f.boxMax, corners);
            for (VEC3 &p : corners) TransformVector3x4(&fs.localToWorld, &p, &p);
            if (IsBoxOutsideView(corners)) continue;
        }
        for (int m = 0; m < f.meshCount; ++m) {
            MV1MESHSTATE &ms = fs.firstMesh[m];
            // A mesh marked on its own is refreshed alone, from its already current frame.
            if (BitRangeMarked(&ms.drawStateRef)) RefreshDrawState(nullptr, &ms);
            if (ms.effectiveVisible) DrawModelMesh(&ms);
        }
    }
    // Set once the frame loop completes, whether or not any frame was drawn.
    model->drawStateValid = 1;
    return 0;
}
