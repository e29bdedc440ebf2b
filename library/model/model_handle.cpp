// The life of models and bases: the system's start and end, a model made from a base in one
// block, deletion, and the references models hold on their base.
#include "library/base/memory.h"
#include "library/graphics/graph.h"
#include "library/graphics/graphics_state.h"
#include "library/graphics/render_device.h"
#include "library/graphics/screen.h"
#include "library/model/model.h"
#include "library/model/model_base.h"
#include "library/model/model_buffers.h"
#include "library/model/model_matrix.h"
#include "library/model/model_texture.h"
#include "library/model/model_vertices.h"

#include <cstring>

namespace {

// Forwarders that InitModelSystem installs as the screen state's model links and DeleteAllModels
// removes again. Each passes straight through to the model-wide rebuild.
void RebuildTexturesLink() { RebuildAllModelTextures(); }
void CreateBuffersLink() { CreateAllModelBaseVertexBuffers(); }

// Frees the entry array and value-initialises the whole table, so the capacity, the used count and
// the entry pointer all read zero afterwards. Both tables go through it at start and at shutdown.
void FreeTable(MODELTABLE *t) {
    FreeMemBlock(t->entries);
    *t = MODELTABLE{};
}

// Marks the slot empty (0) and drops the used count. The caller must pass only a slot that held
// something, or the count falls below the real number of entries.
void FreeSlot(MODELTABLE *t, int slot) {
    t->entries[slot] = 0;
    --t->used;
}

// The slot of a handle that names a record; a merely reserved slot is freed on the way.
enum : int { kBadHandle = -1, kReservedFreed = -2 };
// A handle that ModelTableSlot rejects gives kBadHandle. DeleteModel and ReleaseModelBase turn
// kReservedFreed into success, so deleting a handle that never got a record just gives its slot
// back.
int RecordSlot(MODELTABLE *t, int handle, int typeBit) {
    const int slot = ModelTableSlot(t, handle, typeBit);
    if (slot < 0) return kBadHandle;
    if (t->entries[slot] != MODEL_SLOT_RESERVED) return slot;
    FreeSlot(t, slot);
    return kReservedFreed;
}

// Places regions one after the other in one block, each on an alignment boundary.
struct BLOCKLAYOUT {
    size_t size = 0;
    // Rounds the running size up to the alignment with a mask, so align must be a power of two.
    // Example: size 20 with align 16 rounds to 32, returns 32 and leaves size at 32 + bytes. A
    // zero-byte region still gets an aligned offset.
    size_t Place(size_t bytes, size_t align = 16) {
        size = (size + align - 1) & ~(align - 1);
        const size_t at = size;
        size += bytes;
        return at;
    }
};

// Casts without any alignment check. Every offset it gets comes from BLOCKLAYOUT::Place, which has
// already aligned it to 16 relative to the aligned block start.
template <class T> T *At(uint8_t *block, size_t offset) { return reinterpret_cast<T *>(block + offset); }

// Finds a material's index by pointer difference into the base's array. Null, or a pointer before
// or past the array, gives -1, and SetMeshStates then leaves the mesh without a material state.
int MaterialIndexOf(const MV1BASE *base, const MV1MATERIAL *material) {
    if (!material) return -1;
    const ptrdiff_t i = material - base->materials;
    return i >= 0 && i < base->materialCount ? (int)i : -1;
}

// The refs of every frame must name skin bones of the base: the model points into its own copy.
bool SkinRefsValid(const MV1BASE *base) {
    for (int i = 0; i < base->frameCount; ++i) {
        const MV1FRAME &f = base->frames[i];
        for (int j = 0; j < f.skinRefCount; ++j) {
            // Turns the pointer difference into a bone index. Any index outside the base's skin
            // bones would make SetFrameState write a pointer past the model's skin matrix region.
            const ptrdiff_t k = f.skinRefs[j] - base->skinBones;
            if (k < 0 || k >= base->skinBoneCount) return false;
        }
        // The frame's run of shapes must sit wholly inside the base's shape array. For example, a
        // run starting at 4 with 3 shapes needs a shapeCount of at least 7.
        if (f.shapeCount > 0 &&
            (f.shapes - base->shapes < 0 || f.shapes - base->shapes + f.shapeCount > base->shapeCount))
            return false;
    }
    return true;
}

// Frees positions, normals, mesh vertices, vertex maps and shape vertices only where their owned
// flag is set, while each list's vertex data block and soft vertices are always freed. The frame,
// mesh, list and shape arrays themselves are not freed here.
void FreeOwnedGeometry(MV1BASE *base) {
    // A reader that ran out of memory may leave a count beside an array it never got.
    for (int i = 0; base->frames && i < base->frameCount; ++i) {
        MV1FRAME &f = base->frames[i];
        if (f.positionsOwned) FreeMemBlock(f.positions);
        if (f.normalsOwned) FreeMemBlock(f.normals);
    }
    for (int i = 0; base->meshes && i < base->meshCount; ++i)
        if (base->meshes[i].verticesOwned) FreeMemBlock(base->meshes[i].vertices);
    for (int i = 0; base->triangleLists && i < base->triangleListCount; ++i) {
        MV1TRIANGLELIST &l = base->triangleLists[i];
        if (l.vertexMapOwned) FreeMemBlock(l.vertexMap);
        FreeMemBlock(l.vertexDataBlock);
        FreeMemBlock(l.softVertices);
    }
    for (int i = 0; base->shapes && i < base->shapeCount; ++i)
        for (int m = 0; base->shapes[i].meshes && m < base->shapes[i].meshCount; ++m)
            if (base->shapes[i].meshes[m].owned) FreeMemBlock(base->shapes[i].meshes[m].vertices);
}

// An index outside the capacity returns -1, while an unused slot is still a success. Either way
// the model's animation and matrices are marked stale, so they are resampled and rebuilt before
// next use.
int DetachModelAnimation(MV1INSTANCE *model, int slot) {
    if (slot < 0 || slot >= model->animationCapacity) return -1;
    MV1ANIMSLOT &s = model->animations[slot];
    if (s.used) {
        FreeMemBlock(s.state);
        s.state = nullptr;
        s.used = 0;
        --model->animationCount;
    }
    model->animationValid = 0;
    model->matricesValid = 0;
    return 0;
}

}  // namespace

// Returns 0 in every case, so a caller cannot tell a start from a no-op. Without a render device,
// started stays 0, which makes AddModelSlot fail and DeleteAllModels do nothing.
int InitModelSystem() {
    MODELSYSTEM &S = g_modelSystem;
    if (S.started || !GetRenderDevice()) return 0;
    // The sine table fills at the first frame that reads it.
    FreeTable(&S.bases);
    FreeTable(&S.models);
    S.defaultSmoothing = MODEL_DEFAULT_SMOOTHING;
    S.loadRecalcNormals = 0;
    S.loadOptimiseVertices = 0;
    S.whiteTexture = 0;
    S.lastStream = nullptr;
    S.lastIndices = nullptr;
    g_graphics.screenState.links.rebuildModelTextures = RebuildTexturesLink;
    g_graphics.screenState.links.createModelVertexBuffers = CreateBuffersLink;
    S.started = 1;
    return 0;
}

// Reserves a slot within MODEL_SLOT_LIMIT and returns it with MODEL_HANDLE_BIT set.
// CreateModelFromBase later accepts only a slot that still holds MODEL_SLOT_RESERVED.
int AddModelSlot() {
    if (!g_modelSystem.started) return -1;
    const int slot = ReserveModelTableSlot(&g_modelSystem.models, MODEL_SLOT_LIMIT);
    return slot < 0 ? -1 : slot | MODEL_HANDLE_BIT;
}

namespace {

// Where each of a model's regions sits in its one block.
struct MODELLAYOUT {
    // The total bytes all regions need, measured from the 16-byte aligned start. Every offset
    // below is measured from that same start.
    size_t size;
    size_t model, frames, pointers, meshes, lists, materials, textures;
    size_t drawBits, matrixBits, skin, skinPointers, shapeWeights, shapeWork, shaped;
    int drawWords, matrixWords;
};

// The bytes of a shaped list's own copy of its vertices.
size_t ShapedListBytes(const MV1TRIANGLELIST &l) {
    // Rounded up to 16 so that each shaped list's area starts aligned. For example, 5 vertices of
    // 36 bytes make 180, which rounds to 192.
    return ((size_t)l.vertexCount * ListVertexBytes(&l) + 15) & ~(size_t)15;
}

MODELLAYOUT PlanModelBlock(const MV1BASE *base) {
    // The largest vertex count among meshes with shapes. The shape work area holds two VEC3 per
    // vertex of that one mesh, so shaped meshes share it rather than each adding their own.
    int shapeMeshVertices = 0;
    for (int i = 0; i < base->meshCount; ++i)
        if (base->meshes[i].hasShapes && base->meshes[i].vertexCount > shapeMeshVertices)
            shapeMeshVertices = base->meshes[i].vertexCount;
    BLOCKLAYOUT layout;
    MODELLAYOUT o{};
    o.model = layout.Place(sizeof(MV1INSTANCE));
    o.frames = layout.Place(sizeof(MV1FRAMESTATE) * base->frameCount);
    o.pointers = layout.Place(sizeof(MV1FRAMESTATE *) * base->frameCount);
    o.meshes = layout.Place(sizeof(MV1MESHSTATE) * base->meshCount);
    o.lists = layout.Place(sizeof(MV1LISTSTATE) * base->triangleListCount);
    o.materials = layout.Place(sizeof(MV1MATERIALSTATE) * base->materialCount);
    o.textures = layout.Place(sizeof(MV1TEXTURESTATE) * base->textureCount);
    // One bit per frame and mesh for draw state, and one per frame for matrices, stored as
    // floor(n/32) + 1 words. For example, 10 frames and 22 meshes give 64 / 32 = 2 words, so there
    // is always at least one word and at least one spare bit.
    o.drawWords = (base->frameCount + base->meshCount + 32) / 32;
    o.matrixWords = (base->frameCount + 32) / 32;
    o.drawBits = layout.Place((size_t)o.drawWords * 4);
    o.matrixBits = layout.Place((size_t)o.matrixWords * 4);
    o.skin = layout.Place(sizeof(MAT34) * base->skinBoneCount);
    // One pointer per skin reference across all frames. SetFrameState consumes skinRefCount of
    // them for each frame, so skinRefTotal must cover the sum.
    o.skinPointers = layout.Place(sizeof(MAT34 *) * base->skinRefTotal);
    o.shapeWeights = layout.Place(sizeof(float) * base->shapeCount);
    o.shapeWork = layout.Place(2 * sizeof(VEC3) * (size_t)shapeMeshVertices);
    size_t shapedBytes = 0;
    // Summed in triangle list order, which is the same order SetMeshStates hands the areas out in.
    for (int i = 0; i < base->triangleListCount; ++i)
        if (base->triangleLists[i].mesh->hasShapes) shapedBytes += ShapedListBytes(base->triangleLists[i]);
    o.shaped = layout.Place(shapedBytes);
    o.size = layout.size;
    return o;
}

// The model record at the head of its block, its arrays pointed at their regions.
MV1INSTANCE *PlaceModelRegions(uint8_t *block, uint8_t *aligned, const MODELLAYOUT &o) {
    // The record sits at offset 0 of the aligned area, while allocation keeps the raw block
    // pointer that DeleteModel frees. The pointer and skin-pointer regions are not stored here;
    // CreateModelFromBase passes them to BuildFrameTree.
    MV1INSTANCE *model = At<MV1INSTANCE>(aligned, o.model);
    model->frames = At<MV1FRAMESTATE>(aligned, o.frames);
    model->meshes = At<MV1MESHSTATE>(aligned, o.meshes);
    model->lists = At<MV1LISTSTATE>(aligned, o.lists);
    model->materials = At<MV1MATERIALSTATE>(aligned, o.materials);
    model->textures = At<MV1TEXTURESTATE>(aligned, o.textures);
    model->drawStateBits = At<uint32_t>(aligned, o.drawBits);
    model->matrixBits = At<uint32_t>(aligned, o.matrixBits);
    model->drawStateBytes = o.drawWords * 4;
    model->matrixBytes = o.matrixWords * 4;
    model->skinMatrices = At<MAT34>(aligned, o.skin);
    model->shapeWeights = At<float>(aligned, o.shapeWeights);
    model->shapeWork = At<VEC3>(aligned, o.shapeWork);
    model->allocation = block;
    return model;
}

// First in the base's list of models.
void LinkModelFirst(MV1BASE *base, MV1INSTANCE *model) {
    // Pushes the model onto the front of the base's doubly linked list, and on an empty list also
    // makes it the last. prev is not set here; it stays null from the zero-filled block.
    model->next = base->firstModel;
    if (base->firstModel) base->firstModel->prev = model;
    else base->lastModel = model;
    base->firstModel = model;
    ++base->modelCount;
}

// A new model's placement and draw settings, every draw state and matrix to be worked out.
void SetModelDefaults(MV1INSTANCE *model, int modelHandle, int baseHandle, MV1BASE *base) {
    // Every field not set here keeps the zero the block was allocated with.
    model->validity = 0;
    model->handle = modelHandle;
    model->baseHandle = baseHandle;
    model->base = base;
    model->scale = VEC3{1, 1, 1};
    model->rotationKind = MV1_ROTATION_ANGLES;
    model->visible = 1;
    model->animationValid = 1;
    model->opacity = 1.0f;
    model->depthTest = 1;
    model->depthWrite = 1;
    model->depthCompare = 4;
    model->depthBias = 0.0f;
    model->maxAnisotropy = 2;
    // Sets all bits, including the spare ones past the last frame and mesh, so every draw state
    // and every matrix starts out needing work.
    std::memset(model->drawStateBits, 0xFF, (size_t)model->drawStateBytes);
    std::memset(model->matrixBits, 0xFF, (size_t)model->matrixBytes);
}

// Each texture state points back at its base texture and starts from the base's paths and sampling
// settings, with no texture of its own (ownTexture 0, ownGraph -1). DeleteModel frees images and
// graphs only for states marked ownTexture, and ReleaseModelBase frees the base's paths.
void CopyTextureStates(MV1INSTANCE *model, const MV1BASE *base) {
    for (int i = 0; i < base->textureCount; ++i) {
        const MV1TEXTURE &t = base->textures[i];
        MV1TEXTURESTATE &s = model->textures[i];
        s.base = &t;
        s.files.alphaPath = t.files.alphaPath;
        s.files.colourPath = t.files.colourPath;
        s.bump = t.bump;
        s.bumpHeight = t.bumpHeight;
        s.ownTexture = 0;
        s.ownGraph = -1;
        s.replaced = t.replaced;
        s.replacementGraph = t.replacementGraph;
        s.addressU = t.addressU;
        s.addressV = t.addressV;
        s.filterMode = t.filterMode;
    }
}

// Takes the base material's colours and settings. The diffuse and specular textures come from the
// first layer of each, or are -1 with the has-flag off when the material has no such layer.
void CopyMaterialStates(MV1INSTANCE *model, const MV1BASE *base) {
    for (int i = 0; i < base->materialCount; ++i) {
        const MV1MATERIAL &m = base->materials[i];
        MV1MATERIALSTATE &s = model->materials[i];
        s.base = &m;
        s.diffuse = m.diffuse;
        s.ambient = m.ambient;
        s.specular = m.specular;
        s.emissive = m.emissive;
        s.power = m.power;
        s.hasDiffuseTexture = m.diffuseLayerCount > 0;
        s.diffuseTexture = m.diffuseLayerCount > 0 ? m.diffuseLayers[0].texture : -1;
        s.hasSpecularMap = m.specularLayerCount > 0;
        s.specularMapTexture = m.specularLayerCount > 0 ? m.specularLayers[0].texture : -1;
        s.toonTexture = m.toonTexture;
        s.sphereTexture = m.sphereTexture;
        s.toonKind = m.toonKind;
        s.sphereMode = m.sphereMode;
        s.edgeSize = m.edgeSize;
        s.edgeColour = m.edgeColour;
        s.blendMode = m.blendMode;
        s.blendParam = m.blendParam;
    }
}

// The meshes' states, then each shaped list's area for its own vertices.
void SetMeshStates(MV1INSTANCE *model, const MV1BASE *base, uint8_t *shaped) {
    const COLOUR_F one{1, 1, 1, 1};
    for (int i = 0; i < base->meshCount; ++i) {
        const MV1MESH &m = base->meshes[i];
        MV1MESHSTATE &s = model->meshes[i];
        // The mesh's frame state is found through the base frame's index, so frames and frame
        // states share indices.
        s.frame = &model->frames[m.frame->index];
        s.base = &m;
        const int material = MaterialIndexOf(base, m.material);
        s.material = material >= 0 ? &model->materials[material] : nullptr;
        s.visible = m.visible;
        s.effectiveVisible = m.visible;
        s.diffuseScale = s.ambientScale = s.specularScale = s.emissiveScale = one;
        s.opacity = 1.0f;
        s.effectiveOpacity = 1.0f;
        s.blendModeOverride = -1;
        s.blendParamOverride = -1;
        // Points at the model's own bit words, starting at the word the mesh's range names, so
        // marking this mesh touches only this model's bits.
        s.drawStateRef = BITRANGEREF{&m.drawStateRange, model->drawStateBits + m.drawStateRange.wordIndex};
    }
    for (int i = 0; i < base->triangleListCount; ++i) {
        const MV1TRIANGLELIST &l = base->triangleLists[i];
        if (!l.mesh->hasShapes) continue;
        // Lists without shapes keep the null from the zeroed block. Shaped lists take consecutive
        // 16-byte-rounded areas that end exactly at the size PlanModelBlock summed.
        model->lists[i].shaped = shaped;
        shaped += ShapedListBytes(l);
    }
}

// One frame's state as its base frame starts it, its children's and skin matrices' pointers
// taken from the runs given.
void SetFrameState(MV1INSTANCE *model, const MV1BASE *base, int i, int modelHandle, MV1FRAMESTATE **&pointers,
                   MAT34 **&skinPointers) {
    const MV1FRAME &f = base->frames[i];
    MV1FRAMESTATE &s = model->frames[i];
    // Four marker bytes with no terminator.
    std::memcpy(s.marker, "FRM_", 4);
    s.modelHandle = modelHandle;
    s.model = model;
    s.base = &f;
    s.matrixRef = BITRANGEREF{&f.matrixRange, model->matrixBits + f.matrixRange.wordIndex};
    s.drawStateRef = BITRANGEREF{&f.drawStateRange, model->drawStateBits + f.drawStateRange.wordIndex};
    MakeIdentityMatrix(&s.world);
    s.localToWorld = MAT34{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}};
    s.visible = (uint8_t)(f.flags & 1);
    s.effectiveVisible = s.visible;
    s.opacity = 1.0f;
    s.effectiveOpacity = 1.0f;
    int children = 0;
    // Children are counted only among later frames, so this relies on every child coming after its
    // parent in the base's array.
    for (int k = i + 1; k < base->frameCount; ++k) children += base->frames[k].parent == &f;
    // The frame takes the next run of pointer slots for its children, and BuildFrameTree fills
    // them as each child is reached.
    s.children = pointers;
    pointers += children;
    s.skinMatrices = skinPointers;
    // Each pointer names the model's copy of the bone matrix at the same index as the base bone;
    // SkinRefsValid has already checked that index is in range.
    for (int j = 0; j < f.skinRefCount; ++j) skinPointers[j] = &model->skinMatrices[f.skinRefs[j] - base->skinBones];
    skinPointers += f.skinRefCount;
    // Shape weights and meshes are subranges of the model's arrays, at the same offsets the
    // frame's runs have in the base. Each is null when the frame has none.
    s.shapeWeights = f.shapeCount > 0 ? &model->shapeWeights[f.shapes - base->shapes] : nullptr;
    s.firstMesh = f.meshCount > 0 ? &model->meshes[f.meshes - base->meshes] : nullptr;
}

// The frame states in the base's tree: roots first in the pointer region, then each frame's
// children, each child linked after its elder sibling.
void BuildFrameTree(MV1INSTANCE *model, const MV1BASE *base, int modelHandle, MV1FRAMESTATE **pointers,
                    MAT34 **skinPointers) {
    // Root pointers take the head of the pointer region, and each frame's children run follows in
    // frame order. Example: frame 0 is a root with children 1 and 2. Frame 0's children take the
    // next two slots; frame 1 becomes its firstChild with index 0, and frame 2 gets index 1 and
    // becomes frame 1's next. All counts start at the block's zero.
    int rootCount = 0;
    for (int i = 0; i < base->frameCount; ++i) rootCount += base->frames[i].parent == nullptr;
    model->roots = pointers;
    pointers += rootCount;
    for (int i = 0; i < base->frameCount; ++i) {
        SetFrameState(model, base, i, modelHandle, pointers, skinPointers);
        const MV1FRAME &f = base->frames[i];
        MV1FRAMESTATE &s = model->frames[i];
        if (f.parent) {
            // The parent's state and its children run already exist at this point, because parents
            // come first in the array.
            MV1FRAMESTATE &p = model->frames[f.parent->index];
            s.parent = &p;
            s.childIndex = p.childCount;
            p.children[p.childCount++] = &s;
            if (s.childIndex > 0) p.children[s.childIndex - 1]->next = &s;
            else p.firstChild = &s;
        } else {
            s.childIndex = model->rootCount;
            model->roots[model->rootCount++] = &s;
            if (s.childIndex > 0) model->roots[s.childIndex - 1]->next = &s;
        }
    }
}

}  // namespace

int CreateModelFromBase(int modelHandle, int baseHandle) {
    MODELTABLE &models = g_modelSystem.models;
    const int slot = ModelTableSlot(&models, modelHandle, MODEL_HANDLE_BIT);
    MV1BASE *base = GetModelBase(baseHandle);
    // Any failure here leaves the slot reserved and allocates nothing.
    if (slot < 0 || models.entries[slot] != MODEL_SLOT_RESERVED || !base || !SkinRefsValid(base)) return -1;

    const MODELLAYOUT layout = PlanModelBlock(base);
    // Zero-filled, with 16 spare bytes so that rounding the start up to 16 still leaves room for
    // the whole layout.
    auto *block = static_cast<uint8_t *>(AllocMemBlockZero(layout.size + 16, nullptr, -1));
    if (!block) return -1;
    // The block's own alignment may be 8; regions rely on 16.
    uint8_t *aligned = reinterpret_cast<uint8_t *>(((uintptr_t)block + 15) & ~(uintptr_t)15);
    MV1INSTANCE *model = PlaceModelRegions(block, aligned, layout);

    // The model is linked and stored in its slot before its states are filled. Nothing after the
    // allocation can fail, so nothing needs undoing.
    LinkModelFirst(base, model);
    models.entries[slot] = reinterpret_cast<uintptr_t>(model);
    SetModelDefaults(model, modelHandle, baseHandle, base);
    CopyTextureStates(model, base);
    CopyMaterialStates(model, base);
    SetMeshStates(model, base, aligned + layout.shaped);
    BuildFrameTree(model, base, modelHandle, At<MV1FRAMESTATE *>(aligned, layout.pointers),
                   At<MAT34 *>(aligned, layout.skinPointers));

    // The base stays while the model holds it; its extents are worked out once, on its first model.
    ++base->refCount;
    ComputeModelExtents(modelHandle, nullptr, nullptr);
    return 0;
}

// A slot that was only reserved is freed and gives 0; an invalid handle gives -1. Otherwise
// animations, device resources and the model's own textures go first, while the base is still
// referenced.
int DeleteModel(int modelHandle) {
    MODELTABLE &models = g_modelSystem.models;
    const int slot = RecordSlot(&models, modelHandle, MODEL_HANDLE_BIT);
    if (slot < 0) return slot == kReservedFreed ? 0 : -1;
    MV1INSTANCE *model = reinterpret_cast<MV1INSTANCE *>(models.entries[slot]);
    for (int i = 0; i < model->animationCapacity; ++i) DetachModelAnimation(model, i);
    ReleaseModelDeviceResources(modelHandle);
    FreeMemBlock(model->animations);
    model->animations = nullptr;
    for (int i = 0; i < model->base->textureCount; ++i) {
        MV1TEXTURESTATE &t = model->textures[i];
        if (!t.ownTexture) continue;
        FreeMemBlock(t.files.colourImage);
        FreeMemBlock(t.files.alphaImage);
        t.files.colourImage = t.files.alphaImage = nullptr;
        DestroyGraph(t.ownGraph);
        t.ownGraph = -1;
        t.ownTexture = 0;
    }
    MV1BASE *base = model->base;
    // Unlinked before the base reference is released, because releasing the last reference frees
    // the base these lines write to.
    if (model->prev) model->prev->next = model->next;
    else base->firstModel = model->next;
    if (model->next) model->next->prev = model->prev;
    else base->lastModel = model->prev;
    --base->modelCount;
    // This may free the base, which is not touched afterwards. The model's block goes last because
    // model->allocation is read from it.
    ReleaseModelBase(model->baseHandle);
    FreeMemBlock(model->allocation);
    FreeSlot(&models, slot);
    return 0;
}

// Drops one reference and frees nothing while any remain. At zero it frees device resources, each
// texture's images, paths and graph, the owned geometry, the vertex block, the chain blocks and
// the base record, and finally the slot.
int ReleaseModelBase(int baseHandle) {
    MODELTABLE &bases = g_modelSystem.bases;
    const int slot = RecordSlot(&bases, baseHandle, MODELBASE_HANDLE_BIT);
    if (slot < 0) return slot == kReservedFreed ? 0 : -1;
    MV1BASE *base = reinterpret_cast<MV1BASE *>(bases.entries[slot]);
    if (--base->refCount > 0) return 0;
    ReleaseModelBaseDeviceResources(baseHandle);
    for (int i = 0; i < base->textureCount; ++i) {
        MV1TEXTURE &t = base->textures[i];
        FreeMemBlock(t.files.colourImage);
        FreeMemBlock(t.files.alphaImage);
        FreeMemBlock(t.files.colourPath);
        FreeMemBlock(t.files.alphaPath);
        // The graph goes with its texture entry; nothing else names it.
        if (t.graph > 0) DestroyGraph(t.graph);
        // Resets the entry so that no freed pointer or graph handle stays in it.
        t = MV1TEXTURE{};
    }
    FreeOwnedGeometry(base);
    FreeMemBlock(base->vertexBlock);
    FreeChainBlocks(&base->chain);
    FreeMemBlock(base);
    FreeSlot(&bases, slot);
    return 0;
}

// Models go first so that each drops its reference on its base. Each base's count is then set to
// 0, which ReleaseModelBase decrements to -1; that fails its > 0 check, so the base is freed. A
// base slot that was only reserved is freed through RecordSlot.
int DeleteAllModels() {
    MODELSYSTEM &S = g_modelSystem;
    if (!S.started) return 0;
    for (int i = 0; i < S.models.capacity; ++i)
        if (S.models.entries[i]) DeleteModel(i | MODEL_HANDLE_BIT);
    for (int i = 0; i < S.bases.capacity; ++i) {
        if (!S.bases.entries[i]) continue;
        // Whatever references are left, the base goes now.
        if (S.bases.entries[i] != MODEL_SLOT_RESERVED) reinterpret_cast<MV1BASE *>(S.bases.entries[i])->refCount = 0;
        ReleaseModelBase(i | MODELBASE_HANDLE_BIT);
    }
    FreeTable(&S.bases);
    FreeTable(&S.models);
    // The white texture's graph is destroyed only when its handle is positive. Afterwards the
    // links installed at start are removed, and InitModelSystem can start the system again.
    if (S.whiteTexture > 0) DestroyGraph(S.whiteTexture);
    S.whiteTexture = 0;
    S.lastStream = nullptr;
    S.lastIndices = nullptr;
    g_graphics.screenState.links.rebuildModelTextures = nullptr;
    g_graphics.screenState.links.createModelVertexBuffers = nullptr;
    S.started = 0;
    return 0;
}
