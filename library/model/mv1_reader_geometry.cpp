// The model file's geometry: each frame's packed positions with their skin weights and its
// normals, each mesh's vertices, the triangle lists that give the meshes their faces, and the
// shapes. Every index is checked against what it names.
#include "library/base/memory.h"
#include "library/model/model_convert.h"
#include "library/model/model_vertices.h"
#include "library/model/mv1_reader.h"

namespace {

// Takes sizeof(T) times count bytes through r.Take, in 64-bit arithmetic. Every caller first
// bounds count by the image size or a small field width, so the product stays small. On a null
// result the callers return false without calling Fail themselves.
template <class T> T *TakeArray(MV1READER &r, uint64_t count) { return static_cast<T *>(r.Take(sizeof(T) * count)); }

// Width in bytes of the index codings: mesh indices (0 none, u8, u16, u32), list vertex
// indices (u8, u16, u32) and triangle indices (u8, u16).
constexpr int kMeshIndexBytes[4] = {0, 1, 2, 4};
// Coding 3 gives 0 bytes, which ReadMV1Lists refuses for both vertex and triangle indices. A
// 4-byte triangle coding is refused too, because indices are stored as uint16_t.
constexpr int kListIndexBytes[4] = {1, 2, 4, 0};

// Reads one frame's stream in a fixed order, which must match the file: the quantise pairs if the
// frame is quantised, every position, then every position's weight pairs, then the normals. Each
// loop stops once the cursor fails. The final line turns that failure into a logged reason.
bool ReadPositions(MV1READER &r, MV1CURSOR &c, MV1FRAME &f, MV1FILEKEPT::FRAME &k) {
    const uint16_t flags = k.packing;
    // One pair of floats per axis; indices 0..5 are used below, each pair going with that axis's
    // u16 value into QuantisedValue.
    if (flags & MV1F_QUANTISED)
        for (float &q : k.quantise) q = c.F32();
    // A cursor failure stops the loop early. Positions not reached keep the zeroed bytes from Take
    // until the failure is reported at the end.
    for (int p = 0; p < f.positionCount && c.ok; ++p) {
        MV1POSITION *pos = FramePosition(&f, p);
        if (flags & MV1F_QUANTISED) {
            const unsigned u = c.U16(), v = c.U16(), w = c.U16();
            pos->position =
                VEC3{QuantisedValue(k.quantise[0], k.quantise[1], u), QuantisedValue(k.quantise[2], k.quantise[3], v),
                     QuantisedValue(k.quantise[4], k.quantise[5], w)};
        } else {
            const float x = c.F32(), y = c.F32(), z = c.F32();
            pos->position = VEC3{x, y, z};
        }
    }
    // The frame's position record size fixes how many bone/weight pairs each position holds.
    const int pairs = FramePositionPairs(&f);
    for (int p = 0; p < f.positionCount && c.ok; ++p) {
        MV1POSITION *pos = FramePosition(&f, p);
        int j = 0;
        // A bone value of all ones (0xFF, or 0xFFFF with MV1F_BONE_U16) ends a position's pairs
        // early, and no weight follows it. For example, with u8 bones, a 0xFF at j == 1 fills only
        // pair 0.
        if (!(flags & MV1F_NO_WEIGHTS)) {
            for (; j < pairs && c.ok; ++j) {
                const uint32_t bone = (flags & MV1F_BONE_U16) ? c.U16() : c.U8();
                if (bone == ((flags & MV1F_BONE_U16) ? 0xFFFFu : 0xFFu)) break;
                // Bones are checked against the frame's skin references before the weight is read,
                // so a bad bone never lands in weights[].
                if ((int)bone >= f.skinRefCount) return r.Fail("フレームのスキンウエイト");
                const uint32_t weight = (flags & MV1F_WEIGHT_U16) ? c.U16() : c.U8();
                pos->weights[j].bone = (int32_t)bone;
                // The all-ones value maps to exactly 1.0 and the others scale linearly. For
                // example, u8 128 gives 128/255 ≈ 0.502 and u16 32768 gives ≈ 0.50001.
                pos->weights[j].weight = (flags & MV1F_WEIGHT_U16) ? (weight == 0xFFFF ? 1.0f : weight / 65535.0f)
                                                                   : (weight == 0xFF ? 1.0f : weight / 255.0f);
            }
        }
        // Pairs that were never filled get bone -1 and weight 0. This covers MV1F_NO_WEIGHTS, an
        // early sentinel and a cursor failure.
        for (; j < pairs; ++j) pos->weights[j] = {-1, 0.0f};
    }
    // Normal coding 0 reads nothing and leaves the normals zeroed. Coding 1 is signed bytes over
    // 127 and coding 2 is signed shorts over 32767. Any other value is read as raw floats. For
    // example, byte 0x81 is -127 and gives -1.0.
    switch (flags & MV1F_NORMALS_MASK) {
    case 0: break;
    case 1:
        for (int n = 0; n < f.normalCount && c.ok; ++n) {
            const int8_t x = (int8_t)c.U8(), y = (int8_t)c.U8(), z = (int8_t)c.U8();
            f.normals[n].normal = VEC3{x / 127.0f, y / 127.0f, z / 127.0f};
        }
        break;
    case 2:
        for (int n = 0; n < f.normalCount && c.ok; ++n) {
            const int16_t x = (int16_t)c.U16(), y = (int16_t)c.U16(), z = (int16_t)c.U16();
            f.normals[n].normal = VEC3{x / 32767.0f, y / 32767.0f, z / 32767.0f};
        }
        break;
    default:
        for (int n = 0; n < f.normalCount && c.ok; ++n) {
            const float x = c.F32(), y = c.F32(), z = c.F32();
            f.normals[n].normal = VEC3{x, y, z};
        }
        break;
    }
    // Also fails when the frame has data but its data offset is 0, because such a cursor starts
    // out not ok.
    return c.ok || r.Fail("フレームの頂点データ");
}

}  // namespace

// Walks the frames by number, using the offsets gathered earlier. For each frame it fills the
// frame's positions and normals and the packing kept for it. The first failure stops the walk.
bool ReadMV1FrameVertices(MV1READER &r) {
    for (int i = 0; i < r.base->frameCount; ++i) {
        const uint32_t at = r.frames.offsets[i];
        MV1FRAME &f = r.base->frames[i];
        MV1FILEKEPT::FRAME &k = r.kept->frames[i];
        k.packing = r.U16(at + MV1FR_PACKING);
        // The weight count sizes each position record: PositionRecordSize turns it into the byte
        // stride that FramePositionPairs reads back.
        const int weights = r.U16(at + MV1FR_WEIGHTS);
        f.positionCount = r.I32(at + MV1FR_POSITION_COUNT);
        f.normalCount = r.I32(at + MV1FR_NORMAL_COUNT);
        // Pairs past a position's last bone are padding; each bone read is checked against the
        // frame's skin references, and the positions' bytes against the base's budget.
        if (f.positionCount < 0 || f.normalCount < 0 || (uint64_t)f.positionCount > r.size ||
            (uint64_t)f.normalCount > r.size)
            return r.Fail("フレームの頂点データ");
        f.positionSize = PositionRecordSize(weights);
        // Both counts were bounded by the image size above, so this 64-bit product cannot overflow
        // before the budget check in Take.
        f.positions = TakeArray<uint8_t>(r, (uint64_t)f.positionCount * (uint64_t)f.positionSize);
        f.normals = TakeArray<MV1NORMAL>(r, (uint64_t)f.normalCount);
        if (!f.positions || !f.normals) return false;
        // An empty frame never opens a cursor, so a data offset of 0 is accepted only here. Its
        // packing is still kept.
        if (f.positionCount == 0 && f.normalCount == 0) continue;
        MV1CURSOR c(r, r.U32(at + MV1FR_POSITIONS));
        if (!ReadPositions(r, c, f, k)) return false;
    }
    return true;
}

// Builds each mesh from its record: its frame and material links, flags, counts and the vertex
// stream. The kept words and packing are stored alongside each mesh. Meshes must already sit
// inside their frame's run of meshes, which an earlier step set up.
bool ReadMV1Meshes(MV1READER &r) {
    MV1BASE *base = r.base;
    r.kept->meshes = TakeArray<MV1FILEKEPT::MESH>(r, (uint64_t)base->meshCount);
    if (!r.kept->meshes) return false;
    for (int i = 0; i < base->meshCount; ++i) {
        const uint32_t at = r.meshes.offsets[i];
        MV1MESH &m = base->meshes[i];
        MV1FILEKEPT::MESH &k = r.kept->meshes[i];
        m.index = i;
        // Ref gives -2 for offset 0 and -1 for an offset that names nothing of that kind. A frame
        // is required, so both are refused. A material may be absent (-2 gives a null material)
        // but may not be invalid.
        const int frame = r.Ref(r.frames, r.I32(at + MV1ME_FRAME), MV1FR_NUMBER);
        const int material = r.Ref(r.materials, r.I32(at + MV1ME_MATERIAL), MV1MA_NUMBER);
        if (frame < 0 || material == -1) return r.Fail("メッシュ");
        m.frame = &base->frames[frame];
        // The mesh must stand in its frame's run of meshes.
        if (m.frame->meshes == nullptr || &m < m.frame->meshes || &m >= m.frame->meshes + m.frame->meshCount)
            return r.Fail("メッシュ");
        m.material = material >= 0 ? &base->materials[material] : nullptr;
        // Any nonzero word is stored as 1.
        m.needsAlpha = (uint8_t)(r.I32(at + MV1ME_NEEDS_ALPHA) != 0);
        for (int w = 0; w < 4; ++w) k.words[w] = r.I32(at + MV1ME_KEPT + 4 * (uint32_t)w);
        k.words[4] = r.I32(at + MV1ME_KEPT_48);
        m.vertexDiffuse = r.image[at + MV1ME_VERTEX_DIFFUSE];
        m.vertexSpecular = r.image[at + MV1ME_VERTEX_SPECULAR];
        m.visible = r.image[at + MV1ME_VISIBLE];
        m.cullMode = r.image[at + MV1ME_CULL_MODE];
        m.uvSetCount = r.image[at + MV1ME_UV_SET_COUNT];
        k.uvComponents = r.image[at + MV1ME_UV_COMPONENTS];
        k.packing = r.image[at + MV1ME_PACKING];
        m.vertexCount = r.I32(at + MV1ME_VERTEX_COUNT);
        m.faceCount = r.I32(at + MV1ME_FACE_COUNT);
        // UV sets of two values each; further values of a set are stepped over, fewer refused.
        if (m.uvSetCount > MODEL_UV_SETS_MAX || k.uvComponents < 2 || m.vertexCount < 0 || m.faceCount < 0 ||
            (uint64_t)m.vertexCount > r.size)
            return r.Fail("メッシュ");
        // uvSetCount was checked against MODEL_UV_SETS_MAX just above, so the stride and the uv[s]
        // writes below stay within the vertex layout.
        m.vertexSize = MeshVertexSize(m.uvSetCount);
        m.vertices = TakeArray<uint8_t>(r, (uint64_t)m.vertexCount * (uint64_t)m.vertexSize);
        if (!m.vertices) return false;
        // As with frames, a mesh with no vertices never opens a cursor, so its data offset may be
        // 0.
        if (m.vertexCount == 0) continue;
        // Index width 0 means no index is stored and vertex v uses position or normal v itself.
        // For example, a position coding of 2 reads one u16 per vertex.
        const int positionBytes = kMeshIndexBytes[k.packing & MV1M_POSITION_MASK];
        const int normalBytes = kMeshIndexBytes[(k.packing >> MV1M_NORMAL_SHIFT) & 3];
        MV1CURSOR c(r, r.U32(at + MV1ME_VERTICES));
        uint32_t diffuse = 0, specular = 0;
        // With shared colours, a single diffuse/specular pair at the head of the stream serves
        // every vertex.
        if (k.packing & MV1M_SHARED_COLOURS) diffuse = c.U32(), specular = c.U32();
        const MV1FRAME &f = *m.frame;
        // The stream is stored plane by plane: all position indices, then all normal indices, then
        // colours, then UVs. These four loops must keep that order.
        for (int v = 0; v < m.vertexCount && c.ok; ++v) {
            MV1MESHVERTEX *x = MeshVertex(&m, v);
            x->position = positionBytes ? (int32_t)c.Unsigned(positionBytes) : v;
            // A failed read yields 0. That passes whenever the frame has positions, and it is
            // reported by the cursor check after the last plane.
            if (x->position < 0 || x->position >= f.positionCount) return r.Fail("メッシュの頂点");
        }
        for (int v = 0; v < m.vertexCount && c.ok; ++v) {
            MV1MESHVERTEX *x = MeshVertex(&m, v);
            x->normal = normalBytes ? (int32_t)c.Unsigned(normalBytes) : v;
            if (x->normal < 0 || x->normal >= f.normalCount) return r.Fail("メッシュの頂点");
        }
        for (int v = 0; v < m.vertexCount && c.ok; ++v) {
            MV1MESHVERTEX *x = MeshVertex(&m, v);
            if (k.packing & MV1M_SHARED_COLOURS) {
                x->diffuse = diffuse, x->specular = specular;
            } else {
                x->diffuse = c.U32();
                x->specular = c.U32();
            }
        }
        for (int v = 0; v < m.vertexCount && c.ok; ++v) {
            MV1MESHVERTEX *x = MeshVertex(&m, v);
            for (int s = 0; s < m.uvSetCount; ++s)
                for (int j = 0; j < k.uvComponents; ++j) {
                    // A u16 value is scaled into [0, 1]. With three components per set, the third
                    // is read to keep the cursor aligned and then dropped.
                    const float value = (k.packing & MV1M_UV_U16) ? c.U16() / 65535.0f : c.F32();
                    if (j < 2) x->uv[s][j] = value;
                }
        }
        if (!c.ok) return r.Fail("メッシュの頂点");
    }
    return true;
}

// The first pass reads each triangle list's header, bone palette or weight limit, vertex map and
// indices. The second pass gathers each mesh's run of lists, checks its face count and fills its
// faces. The second pass needs every list's mesh set by the first.
bool ReadMV1Lists(MV1READER &r) {
    MV1BASE *base = r.base;
    // One byte per list keeps the list's packing flags.
    r.kept->lists = TakeArray<uint8_t>(r, (uint64_t)base->triangleListCount);
    if (!r.kept->lists) return false;
    for (int i = 0; i < base->triangleListCount; ++i) {
        const uint32_t at = r.lists.offsets[i];
        MV1TRIANGLELIST &l = base->triangleLists[i];
        l.index = i;
        // A list must belong to a mesh, so both -1 and -2 are refused.
        const int mesh = r.Ref(r.meshes, r.I32(at + MV1LI_MESH), MV1ME_NUMBER);
        l.kind = r.U16(at + MV1LI_KIND);
        const uint8_t flags = r.kept->lists[i] = r.image[at + MV1LI_PACKING];
        l.vertexCount = r.U16(at + MV1LI_VERTEX_COUNT);
        l.indexCount = r.U16(at + MV1LI_INDEX_COUNT);
        const int vertexBytes = kListIndexBytes[flags & MV1L_VERTEX_MASK];
        const int indexBytes = kListIndexBytes[(flags >> MV1L_INDEX_SHIFT) & 3];
        // Kinds run 0..3, and the index count must make whole triangles. For example, 7 indices
        // are refused.
        if (mesh < 0 || l.kind > 3 || l.indexCount % 3 != 0 || vertexBytes == 0 || indexBytes == 0 || indexBytes == 4)
            return r.Fail("トライアングルリスト");
        l.mesh = &base->meshes[mesh];
        const MV1FRAME &f = *l.mesh->frame;
        // Palette slots the list does not fill stay -1.
        for (int b = 0; b < MODEL_PALETTE_BONES; ++b) l.bones[b] = -1;
        MV1CURSOR c(r, r.U32(at + MV1LI_DATA));
        // Kinds 1 and 2 carry a bone palette, and kind 3 carries a weight limit. Kind 0 reads
        // neither before the vertex map.
        if (l.kind == 1 || l.kind == 2) {
            l.boneCount = (int32_t)c.U16();
            // The count is bounded before the loop writes l.bones[].
            if (l.boneCount > MODEL_PALETTE_BONES) return r.Fail("トライアングルリスト");
            for (int b = 0; b < l.boneCount && c.ok; ++b) {
                l.bones[b] = (int32_t)c.U16();
                // Entries are u16 and so never negative; each must name a skin reference of the
                // mesh's frame.
                if (l.bones[b] >= f.skinRefCount) return r.Fail("トライアングルリスト");
            }
        } else if (l.kind == 3) {
            l.maxWeights = (int32_t)c.U16();
            // Its vertices carry the frame's pairs; a list cannot ask for more.
            if (l.maxWeights < 1 || l.maxWeights > FramePositionPairs(&f)) return r.Fail("トライアングルリスト");
        }
        l.vertexSize = (uint16_t)ClassVertexSize(l.kind, l.maxWeights);
        l.vertexMap = TakeArray<int32_t>(r, (uint64_t)l.vertexCount);
        l.indices = TakeArray<uint16_t>(r, (uint64_t)l.indexCount);
        if (!l.vertexMap || !l.indices) return false;
        // vertexMap maps each list vertex to a mesh vertex.
        for (int v = 0; v < l.vertexCount && c.ok; ++v) {
            const uint32_t x = c.Unsigned(vertexBytes);
            // A failed read returns 0, so only a good read is range-checked. The failure itself is
            // reported at the cursor check below.
            if (c.ok && x >= (uint32_t)l.mesh->vertexCount) return r.Fail("トライアングルリスト");
            l.vertexMap[v] = (int32_t)x;
        }
        for (int t = 0; t < l.indexCount && c.ok; ++t) {
            const uint32_t x = c.Unsigned(indexBytes);
            // vertexCount is itself a u16, so every accepted index fits the uint16_t store.
            if (c.ok && x >= (uint32_t)l.vertexCount) return r.Fail("トライアングルリスト");
            l.indices[t] = (uint16_t)x;
        }
        if (!c.ok) return r.Fail("トライアングルリスト");
        // Fail(nullptr) returns false and leaves any earlier reason as it was.
        if (AllocListVertexData(&l, l.vertexCount) != 0) return r.Fail(nullptr);
    }
    // Each mesh's lists lie in one run from its first; together the runs hold every list once.
    int listTotal = 0;
    for (int i = 0; i < base->meshCount; ++i) {
        MV1MESH &m = base->meshes[i];
        const int32_t firstOffset = r.I32(r.meshes.offsets[i] + MV1ME_LISTS);
        // An offset of 0 (-2) means a mesh without lists; an offset naming no list is refused.
        const int first = r.Ref(r.lists, firstOffset, MV1LI_NUMBER);
        if (first == -1) return r.Fail("メッシュ");
        int triangles = 0;
        if (first >= 0) {
            m.triangleLists = &base->triangleLists[first];
            // The run grows while the next list points back at this mesh and the array has not
            // ended. For example, lists owned A, A, B, B, B give mesh B first = 2 and three lists.
            while (first + m.triangleListCount < base->triangleListCount &&
                   m.triangleLists[m.triangleListCount].mesh == &m) {
                triangles += m.triangleLists[m.triangleListCount].indexCount / 3;
                ++m.triangleListCount;
            }
        }
        listTotal += m.triangleListCount;
        // Faces are the sum of indexCount / 3 over the run. Lists of 6 and 9 indices need
        // faceCount 5.
        if (triangles != m.faceCount) return r.Fail("メッシュの面");
        m.faces = TakeArray<MV1FACE>(r, (uint64_t)m.faceCount);
        if (!m.faces) return false;
        FillMeshFacesFromLists(&m);
    }
    // A run only counts lists of its own mesh. So a total short of the list count means some list
    // was skipped, for example by a mesh whose first list is not its earliest.
    return listTotal == base->triangleListCount || r.Fail("トライアングルリスト");
}

// The shape header is optional. The function numbers the shape and shape-mesh records by walking
// their chains, then builds the shapes with their meshes and vertices, and finally ties each frame
// to its run of shapes.
bool ReadMV1Shapes(MV1READER &r) {
    MV1BASE *base = r.base;
    const uint32_t header = r.U32(MV1H_SHAPE_HEADER);
    if (header == 0) return true;
    if (!r.Fits(header, MV1_SHAPE_HEADER_BYTES)) return r.Fail("シェイプ");
    r.kept->shapeHeader[0] = r.I32(header + MV1SH_KEPT_40);
    for (int k = 0; k < 4; ++k) r.kept->shapeHeader[1 + k] = r.I32(header + MV1SH_KEPT_48 + 4 * (uint32_t)k);
    // The stride must cover at least one shape vertex record, so each vertex's fields stay inside
    // its slot.
    const int32_t stride = r.I32(header + MV1SH_VERTEX_STRIDE);
    r.shapes.count = r.I32(header + MV1SH_SHAPE_COUNT);
    r.shapeMeshes.count = r.I32(header + MV1SH_MESH_COUNT);
    // Each record needs its own bytes in the image, so a count whose records would outgrow the
    // image is refused before the offset arrays are sized from it.
    if (stride < MV1_SHAPE_VERTEX_BYTES || r.shapes.count < 0 || r.shapeMeshes.count < 0 ||
        (uint64_t)r.shapes.count * MV1_SHAPE_BYTES > r.size ||
        (uint64_t)r.shapeMeshes.count * MV1_SHAPE_MESH_BYTES > r.size)
        return r.Fail("シェイプ");
    // The chains walk like the others; their counts sit in the shape header.
    r.shapes.offsets =
        static_cast<uint32_t *>(AllocMemBlock(sizeof(uint32_t) * (size_t)r.shapes.count + 4, nullptr, -1));
    r.shapeMeshes.offsets =
        static_cast<uint32_t *>(AllocMemBlock(sizeof(uint32_t) * (size_t)r.shapeMeshes.count + 4, nullptr, -1));
    if (!r.shapes.offsets || !r.shapeMeshes.offsets) return r.Fail(nullptr);
    // Follows next-offsets from the first record. Each record must be nonzero, fit, and carry its
    // sequence number: record 2's number field must read 2. A chain that ends early, loops or
    // jumps out of order therefore fails.
    auto walk = [&](MV1RECORDS &out, uint32_t first, int bytes, int numberAt) {
        uint32_t at = first;
        for (int i = 0; i < out.count; ++i) {
            if (at == 0 || !r.Fits(at, (uint64_t)bytes) || r.I32(at + (uint32_t)numberAt) != i) return false;
            out.offsets[i] = at;
            at = r.U32(at + MV1_NEXT);
        }
        return true;
    };
    if (!walk(r.shapes, r.U32(header + MV1SH_SHAPES), MV1_SHAPE_BYTES, MV1SP_NUMBER) ||
        !walk(r.shapeMeshes, r.U32(header + MV1SH_MESHES), MV1_SHAPE_MESH_BYTES, MV1SM_NUMBER))
        return r.Fail("シェイプ");
    base->shapeCount = r.shapes.count;
    base->shapes = TakeArray<MV1SHAPE>(r, (uint64_t)r.shapes.count);
    // All shape meshes sit in one array, and each shape points at its own run of it.
    auto *shapeMeshes = TakeArray<MV1SHAPEMESH>(r, (uint64_t)r.shapeMeshes.count);
    if (!base->shapes || !shapeMeshes) return false;
    int meshTotal = 0;
    for (int i = 0; i < r.shapes.count; ++i) {
        const uint32_t at = r.shapes.offsets[i];
        MV1SHAPE &s = base->shapes[i];
        s.index = i;
        const int frame = r.Ref(r.frames, r.I32(at + MV1SP_FRAME), MV1FR_NUMBER);
        s.meshCount = r.I32(at + MV1SP_MESH_COUNT);
        // With meshCount > 0, the run must lie inside the chain. For example, first 3 with 2
        // meshes needs at least 5 shape meshes.
        const int first = r.Ref(r.shapeMeshes, r.I32(at + MV1SP_MESHES), MV1SM_NUMBER);
        // Name accepts 0 as a null name and refuses an offset outside the string block.
        if (!r.Name(r.I32(at + MV1SP_NAME), &s.name) || frame < 0 || s.meshCount < 0 ||
            (s.meshCount > 0 && (first < 0 || first + (int64_t)s.meshCount > r.shapeMeshes.count)))
            return r.Fail("シェイプ");
        s.frame = &base->frames[frame];
        s.meshes = s.meshCount > 0 ? &shapeMeshes[first] : nullptr;
        meshTotal += s.meshCount;
        for (int m = 0; m < s.meshCount; ++m) {
            const uint32_t sm = r.shapeMeshes.offsets[first + m];
            MV1SHAPEMESH &out = s.meshes[m];
            const int mesh = r.Ref(r.meshes, r.I32(sm + MV1SM_MESH), MV1ME_NUMBER);
            out.vertexCount = r.I32(sm + MV1SM_VERTEX_COUNT);
            const uint32_t vertices = r.U32(sm + MV1SM_VERTICES);
            // The mesh must hang from the shape's own frame, and its vertex block of count ×
            // stride bytes must fit the image.
            if (mesh < 0 || base->meshes[mesh].frame != s.frame || out.vertexCount < 0 ||
                (out.vertexCount > 0 && !r.Fits(vertices, (uint64_t)out.vertexCount * (uint64_t)stride)))
                return r.Fail("シェイプ");
            out.mesh = &base->meshes[mesh];
            out.mesh->hasShapes = 1;
            out.vertices = TakeArray<MV1SHAPEVERTEX>(r, (uint64_t)out.vertexCount);
            if (!out.vertices) return false;
            for (int v = 0; v < out.vertexCount; ++v) {
                const uint32_t p = vertices + (uint32_t)v * (uint32_t)stride;
                MV1SHAPEVERTEX &x = out.vertices[v];
                x.vertex = r.I32(p + MV1SV_VERTEX);
                // Each shape vertex names a vertex of its mesh; its position and normal are read
                // as raw floats.
                if (x.vertex < 0 || x.vertex >= out.mesh->vertexCount) return r.Fail("シェイプ");
                x.position = r.Vec3(p + MV1SV_POSITION);
                x.normal = r.Vec3(p + MV1SV_NORMAL);
            }
        }
    }
    // The meshCounts across all shapes must add up to the chain's count.
    if (meshTotal != r.shapeMeshes.count) return r.Fail("シェイプ");
    // A frame's shapes: one run from its first, all of that frame.
    int total = 0;
    // A frame's shape list offset of 0 means it has no shapes.
    for (int i = 0; i < base->frameCount; ++i) {
        MV1FRAME &f = base->frames[i];
        const uint32_t list = r.U32(r.frames.offsets[i] + MV1FR_SHAPES);
        if (list == 0) continue;
        if (!r.Fits(list, MV1_SHAPE_LIST_BYTES)) return r.Fail("シェイプ");
        const int32_t count = r.I32(list + MV1SL_COUNT);
        const int first = r.Ref(r.shapes, r.I32(list + MV1SL_FIRST), MV1SP_NUMBER);
        if (count < 0 || (count > 0 && (first < 0 || first + (int64_t)count > base->shapeCount)))
            return r.Fail("シェイプ");
        for (int s = 0; s < count; ++s)
            if (base->shapes[first + s].frame != &f) return r.Fail("シェイプ");
        f.shapeCount = count;
        f.shapes = count > 0 ? &base->shapes[first] : nullptr;
        total += count;
    }
    // Each run holds only its frame's shapes, and no shape appears twice within a run. So this sum
    // equals shapeCount only if every shape lies in its frame's run.
    return total == base->shapeCount || r.Fail("シェイプ");
}
