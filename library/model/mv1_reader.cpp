// The library's own model file: the body unpacked behind the magic, the record chains walked
// within their header counts, every offset turned into a record of the new base. A damaged
// file gives -1 with one "MV1 LoadModel Error : " line and leaves nothing behind.
#include "library/model/mv1_reader.h"

#include "library/base/log.h"
#include "library/base/lz.h"
#include "library/base/memory.h"
#include "library/base/path.h"
#include "library/graphics/screen.h"
#include "library/model/model.h"
#include "library/model/model_fan.h"
#include "library/model/model_frame.h"
#include "library/model/model_readers.h"
#include "library/model/model_texture.h"
#include "library/model/model_vertices.h"

#include <algorithm>

namespace {

// Upper limit on the bytes that Take may hand out for one base. Each Take subtracts its request
// from what remains. A request larger than the remainder fails as "サイズ" before any allocation, so
// counts taken from a damaged file cannot size an allocation past 1073741824 bytes in total.
constexpr uint64_t kBaseBudget = 1ull << 30;  // no model file describes a base beyond this
// The highest header field read is the shape header word at 240, which ends at byte 244.
// ReadLayout refuses a shorter image before reading any header word.
constexpr int kHeaderReach = 244;

// The element size is multiplied by the count in 64 bits. Because the counts passed in come from
// 32-bit fields, the byte size cannot wrap, and the budget in Take then decides whether it is
// allowed.
template <class T> T *TakeArray(MV1READER &r, uint64_t count) { return static_cast<T *>(r.Take(sizeof(T) * count)); }

// ---- chains -------------------------------------------------------------------------------

bool Distinct(const uint32_t *offsets, int count) {
    // Sorts a copy, so the caller's array keeps chain order, where position is record number. The
    // extra 4 bytes keep the block non-empty when count is 0. A failed allocation returns false,
    // which the caller reports as a damaged chain.
    uint32_t *sorted = static_cast<uint32_t *>(AllocMemBlock(sizeof(uint32_t) * (size_t)count + 4, nullptr, -1));
    if (!sorted) return false;
    std::memcpy(sorted, offsets, sizeof(uint32_t) * (size_t)count);
    std::sort(sorted, sorted + count);
    // After sorting, equal offsets sit side by side. For example, {40, 300, 40} becomes {40, 40,
    // 300}, adjacent_find stops at the first 40, and the chain is refused.
    const bool distinct = std::adjacent_find(sorted, sorted + count) == sorted + count;
    FreeMemBlock(sorted);
    return distinct;
}

// The records of a chain by number: `count` records of at least `bytes` each from the header's
// first offset, each inside the image; with a number field, each must carry its place (so no
// record comes twice and a loop is refused), else the offsets must differ.
bool WalkChain(MV1READER &r, MV1RECORDS &out, int countAt, int firstAt, int bytes, int numberAt, const char *what) {
    // A negative count is refused. So is one whose records could not fit in the image even laid
    // end to end. For example, with 220-byte frames, a 10000-byte image allows at most 45 frames.
    const int32_t count = r.I32((uint32_t)countAt);
    if (count < 0 || (uint64_t)count * (uint64_t)bytes > r.size) return r.Fail(what);
    out.count = count;
    // The extra 4 bytes make a zero count still allocate. ReadMV1File frees these offsets for
    // every chain, whether reading succeeded or not.
    out.offsets = static_cast<uint32_t *>(AllocMemBlock(sizeof(uint32_t) * (size_t)count + 4, nullptr, -1));
    if (!out.offsets) return r.Fail(what);
    uint32_t at = r.U32((uint32_t)firstAt);
    for (int i = 0; i < count; ++i) {
        // Offset 0 ends a chain. A chain that ends before its header count, or that points at a
        // record running past the image, is damaged.
        if (at == 0 || !r.Fits(at, (uint64_t)bytes)) return r.Fail(what);
        // Requiring record i to carry the number i means a next link that points back to an
        // earlier record shows the wrong number and fails here. This stops a looping chain after
        // at most count steps.
        if (numberAt >= 0 && r.I32(at + (uint32_t)numberAt) != i) return r.Fail(what);
        out.offsets[i] = at;
        at = r.U32(at + MV1_NEXT);
    }
    // Chains without a number field, such as textures, are checked for repeated offsets instead.
    // Fail is used as a false value, so any failure leaves the reason recorded and returns false.
    return numberAt >= 0 || Distinct(out.offsets, count) || r.Fail(what);
}

// Records stored one after another: their count, first offset and size.
bool Contiguous(MV1READER &r, int32_t count, uint32_t first, uint64_t bytes, const char *what) {
    // A zero size is refused because Slot divides by it. The animation size comes from the file.
    if (count < 0 || bytes == 0) return r.Fail(what);
    // An empty run needs no offset. Otherwise the whole count × bytes span from the first offset
    // must lie in the image.
    return count == 0 || (first != 0 && r.Fits(first, (uint64_t)count * bytes)) || r.Fail(what);
}

// The number of a record stored one after another from `first`, -1 when `offset` is none of them.
int Slot(uint32_t first, uint64_t bytes, int32_t count, int32_t offset) {
    // An offset of 0 or less means none. Callers accept -1 only when their own count is 0.
    if (offset <= 0 || (uint32_t)offset < first) return -1;
    const uint64_t d = (uint32_t)offset - first;
    // The offset must fall exactly on a record start within the run. For example, with first 1000
    // and 84-byte records, 1168 gives d = 168 and slot 2, while 1170 leaves a remainder and gives
    // -1.
    if (d % bytes != 0 || d / bytes >= (uint64_t)count) return -1;
    return (int)(d / bytes);
}

// ---- frames -----------------------------------------------------------------------------

// A bit range from the file, within the change array of `bits` bits and the mask block.
bool ReadRange(MV1READER &r, uint32_t at, uint32_t *masks, uint32_t masksAt, uint32_t maskWords, int bits,
               BITRANGE *out) {
    // A range is four words inside the frame record: the first word of the change array, the file
    // offset of its first mask word, a single-bit mask, and a word count.
    const int32_t word = r.I32(at + MV1RANGE_WORD), maskAt = r.I32(at + MV1RANGE_MASKS);
    const int32_t count = r.I32(at + MV1RANGE_WORD_COUNT);
    const uint32_t first = r.U32(at + MV1RANGE_FIRST_BIT);
    // Words needed for `bits` change bits, rounded up. For example, 1 + F + M = 40 bits needs 2
    // words.
    const int words = (bits + 31) / 32;
    // The range must cover at least one word and end inside the change array. For example, word 1
    // with count 2 against 2 words fails.
    if (word < 0 || count < 1 || (int64_t)word + count > words) return false;
    // first & (first - 1) clears the lowest set bit, so any remainder means more than one bit is
    // set. For example, 0x10 passes and 0x18 fails.
    if (first == 0 || (first & (first - 1)) != 0) return false;
    // The mask offset must be a whole word inside the mask block, and its run of count words must
    // end there. For example, with masksAt 500, maskAt 508, count 3 and 4 mask words, 2 + 3 = 5
    // exceeds 4 and the range is refused.
    if ((uint32_t)maskAt < masksAt || ((uint32_t)maskAt - masksAt) % 4 != 0 ||
        ((uint32_t)maskAt - masksAt) / 4 + (uint64_t)count > maskWords)
        return false;
    out->wordIndex = word;
    // Points into the base's copy of the masks made by CopyBlocks, not into the image, which
    // ReadMV1File frees after reading.
    out->maskWords = masks + ((uint32_t)maskAt - masksAt) / 4;
    out->wordCount = count;
    out->firstBitMask = first;
    return true;
}

// Needs CopyBlocks done, for the masks and the strings Name reads. It also needs base->meshes
// allocated, because each frame's meshes pointer is taken into that array before ReadMV1Meshes
// fills it. Frame i is the chain's record i, as WalkChain checked.
bool ReadFrames(MV1READER &r) {
    MV1BASE *base = r.base;
    const int F = r.frames.count, M = r.meshes.count;
    base->frameCount = F;
    base->frames = TakeArray<MV1FRAME>(r, (uint64_t)F);
    // Per frame, this keeps the file's words at 140, 144 and 184, which the reader does not
    // interpret.
    r.kept->frames = TakeArray<MV1FILEKEPT::FRAME>(r, (uint64_t)F);
    if (!base->frames || !r.kept->frames) return false;
    uint32_t *draw = base->drawStateMasks, *matrix = base->matrixMasks;
    int meshTotal = 0;
    for (int i = 0; i < F; ++i) {
        const uint32_t at = r.frames.offsets[i];
        MV1FRAME &f = base->frames[i];
        MV1FILEKEPT::FRAME &k = r.kept->frames[i];
        f.base = base;
        f.index = i;
        if (!r.Name(r.I32(at + MV1FR_NAME), &f.name)) return r.Fail("フレーム");
        // The drawing's change arrays: bit 0 and a bit per frame and mesh, bit 0 and a bit per frame.
        if (!ReadRange(r, at + MV1FR_DRAW_RANGE, draw, r.drawMasksAt, r.drawMaskWords, 1 + F + M, &f.drawStateRange) ||
            !ReadRange(r, at + MV1FR_MATRIX_RANGE, matrix, r.matrixMasksAt, r.matrixMaskWords, 1 + F, &f.matrixRange))
            return r.Fail("フレームのビット範囲");
        f.meshesBelow = r.I32(at + MV1FR_MESHES_BELOW);
        f.framesBelow = r.I32(at + MV1FR_FRAMES_BELOW);
        // Ref gives -2 when the field is 0 (a root), -1 when the offset is not a frame of the
        // chain, and otherwise the frame's number.
        const int parent = r.Ref(r.frames, r.I32(at + MV1FR_PARENT), MV1FR_NUMBER);
        // Parents come first and a subtree is one run: the parent holds the frame before.
        if (parent == -1 || parent >= i) return r.Fail("フレームの親子関係");
        // Walking from frame i - 1 up through its ancestors must reach the parent. For example,
        // with frames 0 (root), 1 and 2 under 0, and 3 naming 1 as its parent, the walk goes 2 → 0
        // → -1 and never meets 1, so frame 3 is refused.
        if (parent >= 0) {
            int a = i - 1;
            while (a >= 0 && a != parent) a = base->frames[a].parent ? base->frames[a].parent->index : -1;
            if (a != parent) return r.Fail("フレームの親子関係");
        }
        // Links frame i under its parent while frames are still in order. The loop after this one
        // compares the resulting child and sibling links with the file's own fields.
        LinkModelFrame(base, f, parent >= 0 ? &base->frames[parent] : nullptr);
        f.translation = r.Vec3(at + MV1FR_TRANSLATION);
        f.scale = r.Vec3(at + MV1FR_SCALE);
        f.rotation = r.Vec3(at + MV1FR_ROTATION);
        f.rotationOrder = r.I32(at + MV1FR_ROTATION_ORDER);
        for (int q = 0; q < 4; ++q) f.quaternion[q] = r.F32(at + MV1FR_QUATERNION + 4 * (uint32_t)q);
        f.flags = r.U32(at + MV1FR_FLAGS);
        f.noCull = r.I32(at + MV1FR_NO_CULL);
        k.words[0] = r.I32(at + MV1FR_KEPT_140);
        k.words[1] = r.I32(at + MV1FR_KEPT_144);
        f.smoothingAngle = r.F32(at + MV1FR_SMOOTHING_ANGLE);
        k.words[2] = r.I32(at + MV1FR_KEPT_184);
        // A frame's meshes are one run of the mesh chain. A count of 0 needs no first mesh.
        const int32_t meshCount = r.I32(at + MV1FR_MESH_COUNT);
        const int firstMesh = r.Ref(r.meshes, r.I32(at + MV1FR_MESHES), MV1ME_NUMBER);
        if (meshCount < 0 || (meshCount > 0 && (firstMesh < 0 || firstMesh + (int64_t)meshCount > M)))
            return r.Fail("フレームのメッシュ");
        f.meshCount = meshCount;
        // Points into base->meshes, which ReadBody allocated before this call.
        f.meshes = meshCount > 0 ? &base->meshes[firstMesh] : nullptr;
        meshTotal += meshCount;
        // Stays -1 unless ReadSkins finds a bone run for this frame.
        f.firstSkinBone = -1;
    }
    // The file's own tree links must say what the parents say.
    for (int i = 0; i < F; ++i) {
        const uint32_t at = r.frames.offsets[i];
        const MV1FRAME &f = base->frames[i];
        // A null link becomes -2, matching Ref's answer for a field of 0. So a frame without a
        // first child, last child or sibling must store 0 in that field.
        auto index = [](const MV1FRAME *p) { return p ? p->index : -2; };
        auto link = [&](int field) { return r.Ref(r.frames, r.I32(at + (uint32_t)field), MV1FR_NUMBER); };
        if (link(MV1FR_FIRST_CHILD) != index(f.firstChild) || link(MV1FR_LAST_CHILD) != index(f.lastChild) ||
            link(MV1FR_NEXT_SIBLING) != index(f.next) || link(MV1FR_PREV_SIBLING) != index(f.prev))
            return r.Fail("フレームの親子関係");
    }
    // The frames' mesh counts must add up to the mesh chain's count.
    return meshTotal == M || r.Fail("フレームのメッシュ");
}

// The skin matrices, each frame's run of them as a bone and its references to them.
bool ReadSkins(MV1READER &r) {
    // Three passes follow. First the skin matrices are read. Then each frame claims its bone run
    // and resolves its references. Last, every matrix is checked for an owner and its (frame,
    // slot) pairs are checked, which needs every frame's reference count from the second pass.
    MV1BASE *base = r.base;
    base->skinBoneCount = r.skins;
    base->skinBones = TakeArray<MV1SKINBONE>(r, (uint64_t)r.skins);
    if (!base->skinBones) return false;
    for (int i = 0; i < r.skins; ++i) {
        // Skin matrices lie one after another, 84 bytes apart. ReadLayout's Contiguous check has
        // already put all of them inside the image.
        const uint32_t at = r.skinsAt + (uint32_t)i * MV1_SKIN_BYTES;
        MV1SKINBONE &e = base->skinBones[i];
        if (r.I32(at + MV1SK_NUMBER) != i) return r.Fail("スキニング行列");
        for (int k = 0; k < 12; ++k) e.matrix.m[k] = r.F32(at + MV1SK_MATRIX + 4 * (uint32_t)k);
        const float *m = e.matrix.m;
        // Only the nine entries at 0–2, 4–6 and 8–10 are compared, each against 1 on the diagonal
        // and 0 elsewhere. Entries 3, 7 and 11 are not tested.
        e.translateOnly = m[0] == 1 && m[1] == 0 && m[2] == 0 && m[4] == 0 && m[5] == 1 && m[6] == 0 && m[8] == 0 &&
                          m[9] == 0 && m[10] == 1;
        e.boneFrame = -1;
        e.useCount = r.I32(at + MV1SK_USE_COUNT);
        e.referenceCount = r.I32(at + MV1SK_REFERENCE_COUNT);
        const int32_t data = r.I32(at + MV1SK_REFERENCES);
        // A matrix's references are a run of 8-byte skin-data entries. Each entry is read as two
        // int32 values, a frame and a slot.
        const int first = Slot(r.skinDataAt, MV1_SKIN_DATA_BYTES, r.skinData, data);
        if (e.referenceCount < 0 ||
            (e.referenceCount > 0 && (first < 0 || first + (int64_t)e.referenceCount > r.skinData)))
            return r.Fail("スキニング行列");
        // Two ints per reference. With a count of 0, Take still returns a one-byte block, so the
        // null check does not misfire.
        e.references = TakeArray<int32_t>(r, 2 * (uint64_t)e.referenceCount);
        if (!e.references) return false;
        for (int k = 0; k < 2 * e.referenceCount; ++k)
            e.references[k] = r.I32(r.skinDataAt + MV1_SKIN_DATA_BYTES * (uint32_t)first + 4 * (uint32_t)k);
    }
    for (int i = 0; i < base->frameCount; ++i) {
        const uint32_t at = r.frames.offsets[i];
        MV1FRAME &f = base->frames[i];
        const int32_t runCount = r.I32(at + MV1FR_SKIN_RUN_COUNT);
        // The frame's bones are a run of the skin matrices, located the same way.
        const int run = Slot(r.skinsAt, MV1_SKIN_BYTES, r.skins, r.I32(at + MV1FR_SKIN_RUN));
        if (runCount < 0 || (runCount > 0 && (run < 0 || run + (int64_t)runCount > r.skins)))
            return r.Fail("フレームのスキニング行列");
        for (int k = 0; k < runCount; ++k) {
            MV1SKINBONE &e = base->skinBones[run + k];
            // A matrix already claimed by an earlier frame makes the file damaged, so each matrix
            // is the bone of at most one frame.
            if (e.boneFrame != -1) return r.Fail("フレームのスキニング行列");
            e.boneFrame = i;
        }
        f.firstSkinBone = runCount > 0 ? run : -1;
        f.skinBoneCount = runCount;
        const int32_t refCount = r.I32(at + MV1FR_SKIN_REF_COUNT);
        // The frame's references are a run of 4-byte entries. Each entry is the offset of a skin
        // matrix, which must be an exact matrix start.
        const int refs = Slot(r.skinRefsAt, MV1_SKIN_REF_BYTES, r.skinRefs, r.I32(at + MV1FR_SKIN_REFS));
        if (refCount < 0 || (refCount > 0 && (refs < 0 || refs + (int64_t)refCount > r.skinRefs)))
            return r.Fail("フレームのスキニング行列");
        f.skinRefCount = refCount;
        f.skinRefs = TakeArray<MV1SKINBONE *>(r, (uint64_t)refCount);
        if (!f.skinRefs) return false;
        for (int k = 0; k < refCount; ++k) {
            const int e = Slot(r.skinsAt, MV1_SKIN_BYTES, r.skins,
                               r.I32(r.skinRefsAt + MV1_SKIN_REF_BYTES * (uint32_t)(refs + k)));
            if (e < 0) return r.Fail("フレームのスキニング行列");
            f.skinRefs[k] = &base->skinBones[e];
        }
        // This grows from zero because ReadMV1File allocates the base zero-filled.
        base->skinRefTotal += refCount;
    }
    for (int i = 0; i < r.skins; ++i) {
        const MV1SKINBONE &e = base->skinBones[i];
        if (e.boneFrame < 0) return r.Fail("スキニング行列");
        // Each (frame, slot) pair must name a frame and a slot below that frame's reference count.
        for (int k = 0; k < e.referenceCount; ++k) {
            const int frame = e.references[2 * k], slot = e.references[2 * k + 1];
            if (frame < 0 || frame >= base->frameCount || slot < 0 || slot >= base->frames[frame].skinRefCount)
                return r.Fail("スキニング行列");
        }
    }
    return true;
}

// ---- textures and materials ----------------------------------------------------------------

int ReadTextures(MV1READER &r, const char *folder) {
    // Returns 0 on success and -1 for damaged data. It returns 1 when a texture fails to load, a
    // case that logs its own line here.
    MV1BASE *base = r.base;
    base->textures = TakeArray<MV1TEXTURE>(r, (uint64_t)r.textures.count);
    if (!base->textures) return -1;
    for (int i = 0; i < r.textures.count; ++i) {
        const uint32_t at = r.textures.offsets[i];
        // The count grows before the texture is filled, so on an early return it includes the
        // texture being read.
        MV1TEXTURE &e = base->textures[base->textureCount++];
        // Stays -1 unless LoadModelTexture gives a graph.
        e.graph = -1;
        const char *colour = nullptr, *alpha = nullptr;
        if (!r.Name(r.I32(at + MV1TX_NAME), &e.name) || !r.Name(r.I32(at + MV1TX_COLOUR_PATH), &colour) ||
            !r.Name(r.I32(at + MV1TX_ALPHA_PATH), &alpha))
            return r.Fail("テクスチャ"), -1;
        e.bump = r.I32(at + MV1TX_BUMP);
        e.bumpHeight = r.F32(at + MV1TX_BUMP_HEIGHT);
        e.addressU = r.I32(at + MV1TX_ADDRESS_U);
        e.addressV = r.I32(at + MV1TX_ADDRESS_V);
        e.filterMode = r.I32(at + MV1TX_FILTER);
        // Only address modes 1 to 5 and filter modes 0 to 2 are accepted.
        if (e.addressU < 1 || e.addressU > 5 || e.addressV < 1 || e.addressV > 5 || e.filterMode < 0 ||
            e.filterMode > 2)
            return r.Fail("テクスチャ"), -1;
        char colourFull[PATH_BUFFER_SIZE], alphaFull[PATH_BUFFER_SIZE];
        MV1TEXTUREFILES &f = e.files;
        // Both paths are resolved against the model's folder into local buffers before loading.
        if (LoadModelTexture(&f.colourImage, &f.colourImageSize, &f.alphaImage, &f.alphaImageSize, &e.graph,
                             &e.usesAlpha, &f.colourPath, &f.alphaPath, ModelTexturePath(colour, folder, colourFull),
                             ModelTexturePath(alpha, folder, alphaFull), folder, e.bump, e.bumpHeight) != 0) {
            WriteLogFmt("MV1 LoadModel Error : テクスチャ %s の読み込みに失敗しました", e.name ? e.name : "");
            // 1 rather than -1, so ReadMV1File does not add its generic damaged-data line after
            // this one.
            return 1;
        }
        GetGraphExtent(e.graph, &e.width, &e.height);
    }
    return 0;
}

bool ReadMaterials(MV1READER &r) {
    MV1BASE *base = r.base;
    base->materialCount = r.materials.count;
    base->materials = TakeArray<MV1MATERIAL>(r, (uint64_t)r.materials.count);
    // Three kept words per material, from the record's bytes 676 to 687.
    r.kept->materials = TakeArray<int32_t>(r, 3 * (uint64_t)r.materials.count);
    if (!base->materials || !r.kept->materials) return false;
    for (int i = 0; i < r.materials.count; ++i) {
        const uint32_t at = r.materials.offsets[i];
        MV1MATERIAL &m = base->materials[i];
        m.index = i;
        if (!r.Name(r.I32(at + MV1MA_NAME), &m.name)) return r.Fail("マテリアル");
        COLOUR_F *colours[4] = {&m.diffuse, &m.ambient, &m.specular, &m.emissive};
        for (int c = 0; c < 4; ++c) {
            const uint32_t p = at + MV1MA_COLOURS + 16 * (uint32_t)c;
            *colours[c] = COLOUR_F{r.F32(p), r.F32(p + 4), r.F32(p + 8), r.F32(p + 12)};
        }
        m.power = r.F32(at + MV1MA_POWER);
        // The three groups are handled alike. A group's count sits at its offset and its layers
        // start 4 bytes later, 24 bytes each. For example, diffuse layer 2 is at at + 88 + 4 + 48
        // = at + 140. The 196 bytes between group offsets hold a count and eight layers.
        int32_t *counts[3] = {&m.diffuseLayerCount, &m.specularLayerCount, &m.normalLayerCount};
        MV1LAYER *layers[3] = {m.diffuseLayers, m.specularLayers, m.normalLayers};
        const uint32_t groups[3] = {MV1MA_DIFFUSE_LAYERS, MV1MA_SPECULAR_LAYERS, MV1MA_NORMAL_LAYERS};
        for (int g = 0; g < 3; ++g) {
            const int32_t count = r.I32(at + groups[g]);
            // Counts above MODEL_LAYERS_MAX are refused before any layer is written into the
            // material's layer arrays.
            if (count < 0 || count > MODEL_LAYERS_MAX) return r.Fail("マテリアル");
            *counts[g] = count;
            for (int l = 0; l < count; ++l) {
                const uint32_t slot = at + groups[g] + 4 + MV1MA_LAYER_BYTES * (uint32_t)l;
                // The texture number must be below the texture chain's count. The blend word is
                // not checked.
                layers[g][l] = MV1LAYER{r.I32(slot), r.I32(slot + 4)};
                if (layers[g][l].texture < 0 || layers[g][l].texture >= r.textures.count) return r.Fail("マテリアル");
            }
        }
        for (int k = 0; k < 3; ++k) r.kept->materials[3 * i + k] = r.I32(at + MV1MA_KEPT + 4 * (uint32_t)k);
        m.blendMode = r.I32(at + MV1MA_BLEND_MODE);
        m.blendParam = r.I32(at + MV1MA_BLEND_PARAM);
        // Not stored: no toon, the read data's defaults.
        m.toonTexture = m.sphereTexture = -1;
        // These fields have no place in the file, so they get fixed values.
        m.toonKind = 2;
        m.sphereMode = 1;
    }
    return true;
}

bool ReadAttachments(MV1READER &r) {
    MV1BASE *base = r.base;
    base->attachmentCount = r.attachments.count;
    base->attachments = TakeArray<MV1ATTACHMENT>(r, (uint64_t)r.attachments.count);
    if (!base->attachments) return false;
    for (int i = 0; i < r.attachments.count; ++i) {
        const uint32_t at = r.attachments.offsets[i];
        MV1ATTACHMENT &a = base->attachments[i];
        if (!r.Name(r.I32(at + MV1AT_NAME), &a.name)) return r.Fail("アタッチ情報");
        // MV1AT_VALUES equals MV1AT_NUMBER, so values[0] is the record's own number, already
        // checked by WalkChain to equal i. The 15 words end at 72, where the seven floats begin,
        // and those end at the record size of 100.
        for (int k = 0; k < 15; ++k) a.values[k] = r.I32(at + MV1AT_VALUES + 4 * (uint32_t)k);
        for (int k = 0; k < 7; ++k) a.floats[k] = r.F32(at + MV1AT_FLOATS + 4 * (uint32_t)k);
    }
    for (int i = 0; i < base->frameCount; ++i) {
        // A frame's attachment is optional. -2 from Ref becomes null, and -1 means the field names
        // something that is not an attachment.
        const int a = r.Ref(r.attachments, r.I32(r.frames.offsets[i] + MV1FR_ATTACHMENT), MV1AT_NUMBER);
        if (a == -1) return r.Fail("アタッチ情報");
        base->frames[i].attachment = a >= 0 ? &base->attachments[a] : nullptr;
    }
    return true;
}

// ---- animations ---------------------------------------------------------------------------

bool ReadKeyData(MV1READER &r, MV1KEYSET &k, MV1FILEKEPT::KEYSET &kept, uint32_t data) {
    // Components per key by value kind: 0 and 7 give 4, 1 gives 3, 5 gives 1. Any other kind gives
    // 0, and that key set is left without keys.
    const int components = k.valueKind == 0 || k.valueKind == 7 ? 4 : k.valueKind == 1 ? 3 : k.valueKind == 5 ? 1 : 0;
    if (components == 0) return true;  // a kind sampling does not know: kept without keys
    MV1CURSOR c(r, data);
    const uint16_t flags = kept.flags;
    // Key sets with target 18 carry a u16 shape number before the count.
    if (k.target == 18) k.shape = (int32_t)c.U16();
    // Without MV1K_ONE_KEY these defaults are replaced. With it, the key set has one key, start 0,
    // step 1 and no time array.
    uint32_t count = 1;
    k.timing = 0;
    k.start = 0.0f;
    k.step = 1.0f;
    if (!(flags & MV1K_ONE_KEY)) {
        // The count's width is chosen by the flags, and with neither flag it is a u32. A failed
        // read or a count beyond the image size is refused before it sizes an allocation.
        count = (flags & MV1K_COUNT_U8) ? c.U8() : (flags & MV1K_COUNT_U16) ? c.U16() : c.U32();
        // Every key takes at least one byte a component, so the image bounds the count.
        if (!c.ok || count > r.size) return r.Fail("アニメーションキー");
        // Evenly spaced keys store a start (u16, absent meaning 0, or f32) and a step (u16 or f32)
        // instead of a time per key.
        if (flags & MV1K_EVEN) {
            k.start = (flags & MV1K_START_U16) ? (float)c.U16() : (flags & MV1K_NO_START) ? 0.0f : c.F32();
            k.step = (flags & MV1K_STEP_U16) ? (float)c.U16() : c.F32();
        } else {
            k.timing = 1;
            // Allocated before reading. The loops below stop at the first failed read, and the
            // final ok check refuses a short key set.
            float *times = TakeArray<float>(r, count);
            if (!times) return false;
            if (flags & MV1K_TIMES_PACKED) {
                // The two header bytes are kept with the flags, then decoded into a minimum and a
                // step. Each time is the minimum plus the step times its u16.
                kept.timeHeader[0] = (uint8_t)c.U8();
                kept.timeHeader[1] = (uint8_t)c.U8();
                const float minimum = PackedFloatMinimum(kept.timeHeader[0]),
                            step = PackedFloatStep(kept.timeHeader[1]);
                for (uint32_t i = 0; i < count && c.ok; ++i) times[i] = PackedFloatValue(minimum, step, c.U16());
            } else {
                for (uint32_t i = 0; i < count && c.ok; ++i) times[i] = c.F32();
            }
            k.times = times;
        }
    }
    k.keyCount = (int32_t)count;
    // count × components floats. For example, 1000 keys of 4 components need 4000 floats, or 16000
    // bytes, charged against the budget.
    float *values = TakeArray<float>(r, (uint64_t)count * components);
    if (!values) return false;
    const uint64_t n = (uint64_t)count * components;
    // Unpacked values are f32. Packed values are a u16 per component, either an angle or a
    // packed-float value.
    if (!(flags & MV1K_VALUES_PACKED)) {
        for (uint64_t i = 0; i < n && c.ok; ++i) values[i] = c.F32();
    } else if (flags & (MV1K_ANGLE_SIGNED | MV1K_ANGLE)) {
        // The angle forms take the place of the packed-float header. If MV1K_ANGLE_SIGNED is set,
        // the signed form is used whether or not MV1K_ANGLE is also set.
        for (uint64_t i = 0; i < n && c.ok; ++i) values[i] = PackedAngle(c.U16(), (flags & MV1K_ANGLE_SIGNED) != 0);
    } else {
        // The plain packed form has its own two-byte header before the values.
        kept.valueHeader[0] = (uint8_t)c.U8();
        kept.valueHeader[1] = (uint8_t)c.U8();
        const float minimum = PackedFloatMinimum(kept.valueHeader[0]), step = PackedFloatStep(kept.valueHeader[1]);
        for (uint64_t i = 0; i < n && c.ok; ++i) values[i] = PackedFloatValue(minimum, step, c.U16());
    }
    k.values = values;
    // Any short read leaves the cursor not ok, and the key set is refused here.
    return c.ok || r.Fail("アニメーションキー");
}

bool ReadAnimations(MV1READER &r) {
    MV1BASE *base = r.base;
    base->keySetCount = r.keySets;
    base->keySets = TakeArray<MV1KEYSET>(r, (uint64_t)r.keySets);
    r.kept->keySets = TakeArray<MV1FILEKEPT::KEYSET>(r, (uint64_t)r.keySets);
    if (!base->keySets || !r.kept->keySets) return false;
    for (int i = 0; i < r.keySets; ++i) {
        const uint32_t at = r.keySetsAt + (uint32_t)i * MV1_KEY_SET_BYTES;
        MV1KEYSET &k = base->keySets[i];
        // Value kind and target are single bytes, read straight from the image.
        k.valueKind = r.image[at + MV1KS_VALUE_KIND];
        k.target = r.image[at + MV1KS_TARGET];
        // The packing flags are kept per key set, because ReadKeyData reads them from there.
        r.kept->keySets[i].flags = r.U16(at + MV1KS_PACKING);
        if (!ReadKeyData(r, k, r.kept->keySets[i], r.U32(at + MV1KS_DATA))) return false;
    }
    base->animSetCount = r.sets.count;
    base->animSets = TakeArray<MV1ANIMSET>(r, (uint64_t)r.sets.count);
    base->animCount = r.anims;
    base->anims = TakeArray<MV1ANIM>(r, (uint64_t)r.anims);
    // One slot per set and frame pair. It is sized sets × frames, so a set's entry for frame f is
    // at set × frameCount + f.
    base->animTable = TakeArray<MV1ANIM *>(r, (uint64_t)r.sets.count * (uint64_t)base->frameCount);
    if (!base->animSets || !base->anims || !base->animTable) return false;
    for (int i = 0; i < r.anims; ++i) {
        // Records are animSize bytes apart. ReadLayout required at least 28, so any bytes past the
        // fields read here are skipped.
        const uint32_t at = r.animsAt + (uint32_t)i * r.animSize;
        MV1ANIM &a = base->anims[i];
        a.index = i;
        const int set = r.Ref(r.sets, r.I32(at + MV1AN_SET), MV1AS_NUMBER);
        // Frame -1 is allowed. The loop over sets skips it when filling the table.
        a.frame = r.I32(at + MV1AN_FRAME);
        a.value = r.F32(at + MV1AN_VALUE);
        a.word = r.I32(at + MV1AN_WORD);
        a.keySetCount = r.I32(at + MV1AN_KEY_SET_COUNT);
        const int first = Slot(r.keySetsAt, MV1_KEY_SET_BYTES, r.keySets, r.I32(at + MV1AN_KEY_SETS));
        // Each animation must carry its own number, name a set of the set chain, name a frame from
        // -1 up, and have a key-set run inside the key sets.
        if (r.I32(at + MV1AN_NUMBER) != i || set < 0 || a.frame < -1 || a.frame >= base->frameCount ||
            a.keySetCount < 0 || (a.keySetCount > 0 && (first < 0 || first + (int64_t)a.keySetCount > r.keySets)))
            return r.Fail("アニメーション");
        // Points into animSets, which is allocated above but filled in the loop after this one.
        a.set = &base->animSets[set];
        a.keySets = a.keySetCount > 0 ? &base->keySets[first] : nullptr;
    }
    int animTotal = 0;
    for (int i = 0; i < r.sets.count; ++i) {
        const uint32_t at = r.sets.offsets[i];
        MV1ANIMSET &s = base->animSets[i];
        s.index = i;
        if (!r.Name(r.I32(at + MV1AS_NAME), &s.name)) return r.Fail("アニメーションセット");
        s.totalTime = r.F32(at + MV1AS_TOTAL_TIME);
        s.word = r.I32(at + MV1AS_WORD);
        s.flags = r.image[at + MV1AS_FLAGS] & 3;
        // An offset of 0 means the set has no animations. Any other value must be an exact
        // animation start.
        const int first = Slot(r.animsAt, r.animSize, r.anims, r.I32(at + MV1AS_ANIMS));
        if (first < 0 && r.I32(at + MV1AS_ANIMS) != 0) return r.Fail("アニメーションセット");
        // The set's animations: those naming it, one after another from its first.
        if (first >= 0) {
            // The run grows while animations keep naming this set, so it stops at the first
            // animation of another set or at the end.
            s.anims = &base->anims[first];
            while (first + s.animCount < r.anims && base->anims[first + s.animCount].set == &s) ++s.animCount;
        }
        // Each run holds only animations that name this set, so runs of different sets cannot
        // overlap.
        animTotal += s.animCount;
        for (int k = 0; k < s.animCount; ++k) {
            // Animations without a frame get no table slot.
            if (s.anims[k].frame < 0) continue;  // its frame was not found when it was made
            MV1ANIM *&slot = base->animTable[(size_t)i * base->frameCount + s.anims[k].frame];
            // For a set with several animations on one frame, only the first stays in the table.
            if (!slot) slot = &s.anims[k];
        }
    }
    // Because runs are disjoint, the total equals the animation count only if every animation was
    // reached from the set it names.
    return animTotal == r.anims || r.Fail("アニメーション");
}

// ---- the body -------------------------------------------------------------------------------

// The chains and blocks the header names, checked before anything is allocated for the base.
bool ReadLayout(MV1READER &r) {
    // Every count and offset named by the header is checked here before the base, the handle or
    // any array is allocated.
    if (r.size < kHeaderReach) return r.Fail("ヘッダ");
    r.stringsBytes = r.U32(MV1H_STRING_BYTES);
    r.stringsAt = r.U32(MV1H_STRINGS);
    // A non-empty string block needs a non-zero offset and must fit in the image.
    if (r.stringsBytes > 0 && (r.stringsAt == 0 || !r.Fits(r.stringsAt, r.stringsBytes))) return r.Fail("文字列");
    const uint32_t drawBytes = r.U32(MV1H_DRAW_MASK_BYTES), matrixBytes = r.U32(MV1H_MATRIX_MASK_BYTES);
    r.drawMasksAt = r.U32(MV1H_DRAW_MASKS);
    r.matrixMasksAt = r.U32(MV1H_MATRIX_MASKS);
    // Mask blocks must be whole 4-byte words and lie inside the image.
    if (drawBytes % 4 || matrixBytes % 4 || (drawBytes && !r.Fits(r.drawMasksAt, drawBytes)) ||
        (matrixBytes && !r.Fits(r.matrixMasksAt, matrixBytes)))
        return r.Fail("ビットマスク");
    r.drawMaskWords = drawBytes / 4;
    r.matrixMaskWords = matrixBytes / 4;
    // Each chain's offsets are kept in the reader's records. The reading functions use them by
    // number, and Ref resolves offsets against them.
    if (!WalkChain(r, r.frames, MV1H_FRAME_COUNT, MV1H_FRAMES, MV1_FRAME_BYTES, MV1FR_NUMBER, "フレーム") ||
        !WalkChain(r, r.textures, MV1H_TEXTURE_COUNT, MV1H_TEXTURES, MV1_TEXTURE_BYTES, -1, "テクスチャ") ||
        !WalkChain(r, r.materials, MV1H_MATERIAL_COUNT, MV1H_MATERIALS, MV1_MATERIAL_BYTES, MV1MA_NUMBER,
                   "マテリアル") ||
        !WalkChain(r, r.attachments, MV1H_ATTACHMENT_COUNT, MV1H_ATTACHMENTS, MV1_ATTACHMENT_BYTES, MV1AT_NUMBER,
                   "アタッチ情報") ||
        !WalkChain(r, r.meshes, MV1H_MESH_COUNT, MV1H_MESHES, MV1_MESH_BYTES, MV1ME_NUMBER, "メッシュ") ||
        !WalkChain(r, r.lists, MV1H_LIST_COUNT, MV1H_LISTS, MV1_LIST_BYTES, MV1LI_NUMBER, "トライアングルリスト") ||
        !WalkChain(r, r.sets, MV1H_ANIM_SET_COUNT, MV1H_ANIM_SETS, MV1_ANIM_SET_BYTES, MV1AS_NUMBER,
                   "アニメーションセット"))
        return false;
    // These record kinds are stored one after another and are located by count, start and size
    // instead of by chain.
    r.skins = r.I32(MV1H_SKIN_COUNT);
    r.skinsAt = r.U32(MV1H_SKINS);
    r.skinData = r.I32(MV1H_SKIN_DATA_COUNT);
    r.skinDataAt = r.U32(MV1H_SKIN_DATA);
    r.skinRefs = r.I32(MV1H_SKIN_REF_COUNT);
    r.skinRefsAt = r.U32(MV1H_SKIN_REFS);
    r.keySets = r.I32(MV1H_KEY_SET_COUNT);
    r.keySetsAt = r.U32(MV1H_KEY_SETS);
    r.anims = r.I32(MV1H_ANIM_COUNT);
    r.animSize = r.U32(MV1H_ANIM_SIZE);
    r.animsAt = r.U32(MV1H_ANIMS);
    if (!Contiguous(r, r.skins, r.skinsAt, MV1_SKIN_BYTES, "スキニング行列") ||
        !Contiguous(r, r.skinData, r.skinDataAt, MV1_SKIN_DATA_BYTES, "スキニング行列") ||
        !Contiguous(r, r.skinRefs, r.skinRefsAt, MV1_SKIN_REF_BYTES, "スキニング行列") ||
        !Contiguous(r, r.keySets, r.keySetsAt, MV1_KEY_SET_BYTES, "アニメーションキー") ||
        !Contiguous(r, r.anims, r.animsAt, r.animSize, "アニメーション"))
        return false;
    // Key sets must be exactly 20 bytes. Animations may be larger than their 28 read bytes.
    if (r.keySets > 0 && r.I32(MV1H_KEY_SET_SIZE) != MV1_KEY_SET_BYTES) return r.Fail("アニメーションキー");
    // A size below 28 would put the fields read from each animation past its record.
    if (r.anims > 0 && r.animSize < MV1_ANIM_BYTES) return r.Fail("アニメーション");
    return true;
}

bool CopyBlocks(MV1READER &r) {
    MV1BASE *base = r.base;
    // Strings and masks are copied into the base's chain. The image is freed once reading ends,
    // but the frames' ranges and Name results still point into these copies.
    char *strings = TakeArray<char>(r, (uint64_t)r.stringsBytes + 1);
    base->drawStateMasks = TakeArray<uint32_t>(r, r.drawMaskWords);
    base->matrixMasks = TakeArray<uint32_t>(r, r.matrixMaskWords);
    if (!strings || !base->drawStateMasks || !base->matrixMasks) return false;
    if (r.stringsBytes) std::memcpy(strings, r.image + r.stringsAt, r.stringsBytes);
    if (r.drawMaskWords) std::memcpy(base->drawStateMasks, r.image + r.drawMasksAt, 4 * (size_t)r.drawMaskWords);
    if (r.matrixMaskWords) std::memcpy(base->matrixMasks, r.image + r.matrixMasksAt, 4 * (size_t)r.matrixMaskWords);
    r.strings = strings;
    return true;
}

int ReadBody(MV1READER &r, const char *path, const char *name, const char *folder) {
    MV1BASE *base = r.base;
    // The kept block and the copied blocks come first. Frame ranges need the masks, and every Name
    // call needs the strings.
    r.kept = TakeArray<MV1FILEKEPT>(r, 1);
    if (!r.kept || !CopyBlocks(r)) return -1;
    // The kept words are reachable from the base after loading.
    base->kept = r.kept;
    r.kept->header[0] = r.I32(MV1H_KEPT_8);
    r.kept->header[1] = r.I32(MV1H_KEPT_40);
    r.kept->header[2] = r.I32(MV1H_KEPT_164);
    r.kept->header[3] = r.I32(MV1H_KEPT_168);
    auto copy = [&](const char *text) {
        const size_t n = std::strlen(text);
        char *out = TakeArray<char>(r, n + 1);
        if (out) std::memcpy(out, text, n + 1);
        return out;
    };
    base->filePath = copy(path);
    base->name = copy(name);
    base->folder = copy(folder);
    // Meshes and lists are allocated before ReadFrames, because frames take pointers into the mesh
    // array.
    base->meshCount = r.meshes.count;
    base->meshes = TakeArray<MV1MESH>(r, (uint64_t)r.meshes.count);
    base->triangleListCount = r.lists.count;
    base->triangleLists = TakeArray<MV1TRIANGLELIST>(r, (uint64_t)r.lists.count);
    if (!base->filePath || !base->name || !base->folder || !base->meshes || !base->triangleLists) return -1;
    for (int i = 0; i < 2; ++i) {
        // The two header frame references at 44 and 48 may be 0. That is stored as -1, while a
        // field naming something that is not a frame is damage.
        const int ref = r.Ref(r.frames, r.I32(MV1H_FRAME_REF_A + 4 * i), MV1FR_NUMBER);
        if (ref == -1) return r.Fail("ヘッダ"), -1;
        r.kept->frameRefs[i] = ref < 0 ? -1 : ref;
    }
    // Skins come after frames, since bone runs and references are resolved per frame.
    if (!ReadFrames(r) || !ReadSkins(r)) return -1;
    // The texture result is passed on as is. A 1 tells ReadMV1File that the failure was already
    // logged.
    const int textures = ReadTextures(r, folder);
    if (textures != 0) return textures;
    // Attachments and the remaining readers follow frames because they read the frame records and
    // fill arrays the frames already point into.
    if (!ReadMaterials(r) || !ReadAttachments(r) || !ReadMV1FrameVertices(r) || !ReadMV1Meshes(r) || !ReadMV1Lists(r) ||
        !ReadMV1Shapes(r) || !ReadAnimations(r))
        return -1;
    return 0;
}

}  // namespace

void *MV1READER::Take(uint64_t bytes) {
    // The budget is charged before allocating. An over-budget request names "サイズ" as the damaged
    // part.
    if (bytes > budget) {
        Fail("サイズ");
        return nullptr;
    }
    budget -= bytes;
    // Zero bytes still allocates one byte, so empty arrays are non-null and callers' null checks
    // fail only on a real error.
    void *p = AllocChainBlock((size_t)(bytes ? bytes : 1), &base->chain);
    // When allocation fails, the final log line falls back to "メモリ確保" if no damaged part was
    // recorded.
    if (!p) Fail(nullptr);
    return p;
}

int MV1READER::Ref(const MV1RECORDS &records, int32_t offset, int numberAt) const {
    // -2 means none, -1 means not a record of this chain, otherwise the record's number.
    if (offset == 0) return -2;
    // The number field must be inside the image before it is read.
    if (offset < 0 || !Fits((uint32_t)offset, (uint64_t)numberAt + 4)) return -1;
    const int32_t n = I32((uint32_t)offset + (uint32_t)numberAt);
    // The number alone is not trusted. For example, an offset of 5000 whose number field holds 3
    // resolves only if the chain's record 3 is at 5000.
    return n >= 0 && n < records.count && records.offsets[n] == (uint32_t)offset ? n : -1;
}

bool MV1READER::Name(int32_t offset, const char **out) const {
    *out = nullptr;
    // 0 is a valid absent name and leaves the output null.
    if (offset == 0) return true;
    // Reads from the copied strings, so it needs CopyBlocks done. The offset must fall inside the
    // string block.
    if (offset < 0 || (uint32_t)offset < stringsAt || (uint32_t)offset - stringsAt >= stringsBytes) return false;
    const uint32_t at = (uint32_t)offset - stringsAt;
    // Requires a terminating zero before the block ends, so the returned text stays inside the
    // copy.
    if (!std::memchr(strings + at, 0, stringsBytes - at)) return false;
    *out = strings + at;
    return true;
}

// Returns the new model handle, or -1 with one log line.
int ReadMV1File(const void *file, int fileSize, const char *path, const char *name, const char *folder) {
    const auto *bytes = static_cast<const uint8_t *>(file);
    if (!file || fileSize < 4 || std::memcmp(bytes, MV1_MAGIC, 4) != 0) return -1;
    if (!g_modelSystem.started) return -1;
    // A first decode with no output gives the decoded size only.
    const int32_t decoded = DecodeLzBlock(bytes + 4, (size_t)fileSize - 4, nullptr, 0);
    if (decoded < 0) {
        WriteLog("MV1 LoadModel Error : 圧縮データが壊れています");
        return -1;
    }
    // Four extra bytes take the magic in front. Image offsets count from the magic's first byte,
    // so the image is decoded + 4 bytes long.
    auto *image = static_cast<uint8_t *>(AllocMemBlock((size_t)decoded + 4, nullptr, -1));
    if (!image) {
        WriteLog("MV1 LoadModel Error : 圧縮データを解凍するためのメモリ領域の確保に失敗しました");
        return -1;
    }
    std::memcpy(image, MV1_MAGIC, 4);
    // The second decode must produce exactly the size the first reported.
    if (DecodeLzBlock(bytes + 4, (size_t)fileSize - 4, image + 4, (size_t)decoded) != decoded) {
        FreeMemBlock(image);
        WriteLog("MV1 LoadModel Error : 圧縮データが壊れています");
        return -1;
    }

    char folderSlash[PATH_BUFFER_SIZE];
    const size_t folderLength = folder ? std::strlen(folder) : 0;
    // Leaves room for a slash and the terminating zero.
    if (folderLength + 2 > sizeof folderSlash) {
        FreeMemBlock(image);
        return WriteLog("MV1 LoadModel Error : フォルダパスが長すぎます");
    }
    std::memcpy(folderSlash, folder ? folder : "", folderLength + 1);
    // Makes the folder end in a separator, so texture paths can be appended to it.
    if (folderLength == 0 || (folderSlash[folderLength - 1] != '\\' && folderSlash[folderLength - 1] != '/'))
        std::strcat(folderSlash, "/");

    MV1READER r{};
    r.image = image;
    r.size = (uint64_t)decoded + 4;
    r.budget = kBaseBudget;
    int handle = -1;
    // The layout is checked before a handle or a base exists, so a file refused here needs nothing
    // released.
    int result = ReadLayout(r) ? 0 : -1;
    if (result == 0) {
        handle = AddModelBaseSlot();
        r.base = static_cast<MV1BASE *>(AllocMemBlockZero(sizeof(MV1BASE), nullptr, -1));
        // A failure to get a handle, allocate the base or store it undoes whichever of them
        // succeeded.
        if (handle == -1 || !r.base || StoreModelBase(handle, r.base) != 0) {
            FreeMemBlock(r.base);
            r.base = nullptr;
            if (handle != -1) ReleaseModelBase(handle);
            handle = -1;
            result = -1;
        } else {
            result = ReadBody(r, path ? path : "", name ? name : "", folderSlash);
        }
    }
    // Chain offsets and the image are freed on success and on failure alike. The base keeps only
    // its own copies.
    for (MV1RECORDS *c : {&r.frames, &r.textures, &r.materials, &r.meshes, &r.lists, &r.attachments, &r.sets, &r.shapes,
                          &r.shapeMeshes})
        FreeMemBlock(c->offsets);
    FreeMemBlock(image);
    // A result of 1 comes from a texture failure that was already logged, so only -1 gets the
    // generic line.
    if (result != 0) {
        // A texture failure has logged its own line.
        if (result < 0)
            WriteLogFmt("MV1 LoadModel Error : モデルファイル %s の%sのデータが不正です", path ? path : "",
                        r.damaged ? r.damaged : "メモリ確保");
        // Releasing the handle drops the partly built base.
        if (handle != -1) ReleaseModelBase(handle);
        return -1;
    }

    // Normals where the file stores none, tangents, bind matrices, list vertices, totals.
    MV1BASE *base = r.base;
    for (int i = 0; i < base->frameCount; ++i) {
        MV1FRAME &f = base->frames[i];
        // Only frames whose normal packing is 0 get normals built here.
        if ((r.kept->frames[i].packing & MV1F_NORMALS_MASK) != 0) continue;
        for (int m = 0; m < f.meshCount; ++m) {
            const MV1MESH &mesh = f.meshes[m];
            // Each face's normal is added to the normals of its three vertices.
            for (int t = 0; t < mesh.faceCount; ++t) {
                const MV1MESHVERTEX *v[3];
                for (int k = 0; k < 3; ++k) v[k] = MeshVertex(&mesh, mesh.faces[t].vertex[k]);
                const VEC3 n = TriangleNormal(FramePosition(&f, v[0]->position)->position,
                                              FramePosition(&f, v[1]->position)->position,
                                              FramePosition(&f, v[2]->position)->position);
                for (int k = 0; k < 3; ++k)
                    AddVector(&f.normals[v[k]->normal].normal, &f.normals[v[k]->normal].normal, &n);
            }
        }
        // Normalising the sums gives each normal the average direction of the faces that share it.
        for (int n = 0; n < f.normalCount; ++n) NormalizeVector(&f.normals[n].normal, &f.normals[n].normal);
    }
    // A failure in building tangents releases the whole model.
    for (int i = 0; i < base->meshCount; ++i)
        if (BuildMeshTangents(&base->meshes[i]) != 0) {
            ReleaseModelBase(handle);
            return -1;
        }
    // Bind matrices, list vertices and totals are built last, once all records are resolved.
    SetupFrameBindMatrices(base);
    for (int i = 0; i < base->triangleListCount; ++i) FillTriangleListVertices(&base->triangleLists[i]);
    RefreshModelBaseTotals(base);
    return handle;
}
