// Conversion step 12 for one frame's meshes: a piece per material slot with its vertices made
// unique, its triangle lists by skin class (palettes as planned), and the frame's shapes
// on the pieces they move.
#include "library/base/memory.h"
#include "library/model/model_convert.h"
#include "library/model/model_vertices.h"

#include <algorithm>
#include <cstring>

namespace {

// Allocates count elements from the model's chain memory. A zero count still asks for one
// element's room, so empty arrays get a real block.
template <class T> T *Chain(MV1BASE *base, size_t count) {
    return static_cast<T *>(AllocChainBlock(sizeof(T) * (count ? count : 1), &base->chain));
}

// A mesh without materials still forms one piece, so piece numbers run from 0 to
// max(materialCount, 1) - 1.
int PieceCount(const MODELLOADMESH *m) { return std::max(m->materialCount, 1); }
// Meshes with no frame or no positions make no pieces. ConvertFrameShapes skips them with this
// same test, so it never reads a firstPiece that was not set.
bool Used(const MODELLOADMESH *m) { return m->frame && m->positionCount > 0; }

// Maps a colour channel to 0..255. NaN and values at or below 0 give 0, values of 1 or above give
// 255, and anything between is truncated: 0.5 gives 127.5, which becomes 127.
uint8_t Channel(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return (uint8_t)(v * 255.0f);
}

// Work memory of one mesh, freed together.
struct MESHWORK {
    int32_t *chainHead = nullptr;   // per position: the last piece vertex made for it
    int32_t *chainNext = nullptr;   // per piece vertex
    int32_t *faceVertex = nullptr;  // per face corner: its piece vertex
    int32_t *listMap = nullptr;     // per piece vertex: its list vertex, -1 none
    int32_t *listOrder = nullptr;   // list vertices in first-use order
    int32_t *classFaces = nullptr;  // the piece's faces of one class, in face order
    int32_t *listFaces = nullptr;   // those of one planned list
    uint8_t *vertices = nullptr;    // the piece's vertices being made
    // Every per-corner array holds faceCount * 3 + 1 entries, because each face corner adds at
    // most one piece vertex or list vertex. The +1 keeps the request nonzero for a mesh with no
    // faces.
    bool Take(const MODELLOADMESH *m) {
        const size_t corners = (size_t)m->faceCount * 3 + 1;
        chainHead = static_cast<int32_t *>(AllocMemBlock((size_t)m->positionCount * 4 + 4, nullptr, -1));
        chainNext = static_cast<int32_t *>(AllocMemBlock(corners * 4, nullptr, -1));
        faceVertex = static_cast<int32_t *>(AllocMemBlock(corners * 4, nullptr, -1));
        listMap = static_cast<int32_t *>(AllocMemBlock(corners * 4, nullptr, -1));
        listOrder = static_cast<int32_t *>(AllocMemBlock(corners * 4, nullptr, -1));
        classFaces = static_cast<int32_t *>(AllocMemBlock((size_t)m->faceCount * 4 + 4, nullptr, -1));
        listFaces = static_cast<int32_t *>(AllocMemBlock((size_t)m->faceCount * 4 + 4, nullptr, -1));
        vertices = static_cast<uint8_t *>(AllocMemBlock(corners * sizeof(MV1MESHVERTEX), nullptr, -1));
        return chainHead && chainNext && faceVertex && listMap && listOrder && classFaces && listFaces && vertices;
    }
    // Frees all eight blocks when the work goes out of scope, including on the early returns in
    // ConvertFramePieces.
    ~MESHWORK() {
        for (void *p : {(void *)chainHead, (void *)chainNext, (void *)faceVertex, (void *)listMap, (void *)listOrder,
                        (void *)classFaces, (void *)listFaces, (void *)vertices})
            FreeMemBlock(p);
    }
};

// With no materials every face is in piece 0; otherwise a face is in the piece numbered by its
// material slot.
bool FaceInPiece(const MODELLOADMESH *m, int face, int piece) {
    return m->materialCount == 0 || m->faces[face].material == piece;
}

// The piece's vertices: one per distinct (every byte equal) record, looked up among those of
// the same position.
int MakePieceVertices(const MODELLOADMESH *m, int piece, int uvSets, MESHWORK &w, bool *alpha) {
    const int size = MeshVertexSize(uvSets);
    // Only the chain heads need resetting; each chainNext entry is written when its vertex is
    // created.
    for (int p = 0; p < m->positionCount; ++p) w.chainHead[p] = -1;
    int count = 0;
    *alpha = false;
    for (int f = 0; f < m->faceCount; ++f) {
        if (!FaceInPiece(m, f, piece)) continue;
        const MODELLOADFACE &face = m->faces[f];
        for (int k = 0; k < 3; ++k) {
            // The candidate record is built in the next free slot. If it matches an existing
            // vertex, the next corner simply overwrites the slot.
            uint8_t *record = w.vertices + (size_t)count * size;
            // Zeroing first makes the byte-wise memcmp below valid. Otherwise padding and UV sets
            // with no data would hold leftovers and split equal vertices.
            std::memset(record, 0, (size_t)size);
            auto *v = reinterpret_cast<MV1MESHVERTEX *>(record);
            const MODELLOADCORNER &corner = face.corners[k];
            const int p = corner.position;
            // Position and normal are stored shifted by the mesh's bases rather than as mesh-local
            // indices.
            v->position = m->positionBase + p;
            v->normal = m->normalBase + corner.normal;
            const int colour = corner.colour;
            // A corner with no colours or an out-of-range colour index defaults to opaque white.
            uint8_t rgba[4] = {255, 255, 255, 255};
            if (m->colours && colour >= 0 && colour < m->colourCount)
                for (int i = 0; i < 4; ++i) rgba[i] = Channel(m->colours[colour][i]);
            // One corner with alpha below 255 marks the whole piece as needing alpha.
            if (rgba[3] < 255) *alpha = true;
            // Packed as ARGB: rgba {255, 128, 0, 255} gives 0xFFFF8000.
            v->diffuse = (uint32_t)rgba[3] << 24 | (uint32_t)rgba[0] << 16 | (uint32_t)rgba[1] << 8 | rgba[2];
            for (int s = 0; s < uvSets; ++s) {
                const int uv = corner.uvs[s];
                // A missing UV set or an out-of-range UV index leaves 0,0 from the memset.
                if (m->uvs[s] && uv >= 0 && uv < m->uvCounts[s]) {
                    v->uv[s][0] = m->uvs[s][uv].x;
                    v->uv[s][1] = m->uvs[s][uv].y;
                }
            }
            // Only vertices made for the same position are compared, so the search walks one short
            // chain.
            int found = w.chainHead[p];
            while (found >= 0 && std::memcmp(w.vertices + (size_t)found * size, record, (size_t)size) != 0)
                found = w.chainNext[found];
            // For a new vertex, the record stays where it was built, the count grows, and the
            // vertex is pushed onto its position's chain.
            if (found < 0) {
                found = count++;
                w.chainNext[found] = w.chainHead[p];
                w.chainHead[p] = found;
            }
            // Corners of faces in other pieces keep earlier values; MakeList reads only this
            // piece's faces.
            w.faceVertex[f * 3 + k] = found;
        }
    }
    return count;
}

// One triangle list of `count` faces: vertices numbered in first use, 16-bit indices.
MV1TRIANGLELIST *MakeList(MV1BASE *base, MV1MESH *piece, int cls, int weights, const int32_t *faces, int count,
                          MESHWORK &w) {
    // Lists are appended to the shared table, so one piece's lists must be made back to back for
    // piece->triangleLists to cover them.
    MV1TRIANGLELIST &l = base->triangleLists[base->triangleListCount];
    l.index = base->triangleListCount++;
    ++piece->triangleListCount;
    l.mesh = piece;
    l.kind = (uint16_t)cls;
    l.vertexSize = (uint16_t)ClassVertexSize(cls, weights);
    l.maxWeights = cls == 3 ? weights : 0;
    // Palette slots start unused; MakePieceLists fills them only for class 1 and 2 lists.
    for (int i = 0; i < MODEL_PALETTE_BONES; ++i) l.bones[i] = -1;
    l.indexCount = count * 3;
    l.indices = Chain<uint16_t>(base, (size_t)l.indexCount);
    if (!l.indices) return nullptr;
    // w.listMap must be all -1 here. Each piece vertex gets a list number on first use: faces
    // (4,7,9) and (7,9,2) give indices 0,1,2,1,2,3 and listOrder 4,7,9,2.
    int vertices = 0;
    for (int t = 0; t < count; ++t)
        for (int k = 0; k < 3; ++k) {
            const int v = w.faceVertex[faces[t] * 3 + k];
            if (w.listMap[v] < 0) {
                w.listMap[v] = vertices;
                w.listOrder[vertices++] = v;
            }
            l.indices[t * 3 + k] = (uint16_t)w.listMap[v];
        }
    // Resets only the entries this list touched, restoring the all -1 state without clearing the
    // whole array.
    for (int i = 0; i < vertices; ++i) w.listMap[w.listOrder[i]] = -1;
    l.vertexCount = vertices;
    // vertexMap keeps listOrder, so each list vertex maps back to its piece vertex, as
    // FillMeshFacesFromLists uses.
    l.vertexMap = Chain<int32_t>(base, (size_t)vertices);
    if (!l.vertexMap || AllocListVertexData(&l, vertices) != 0) return nullptr;
    std::memcpy(l.vertexMap, w.listOrder, (size_t)vertices * 4);
    return &l;
}

// The piece's lists in class order 0, 1, 2, 3.
bool MakePieceLists(MV1BASE *base, MV1MESH *piece, const MODELLOADMESH *m, int p, MESHWORK &w) {
    const MODELLOADPIECEPLAN &plan = m->plans[p];
    // The piece points at the list it is about to append; MakeList raises triangleListCount as
    // lists follow.
    piece->triangleLists = &base->triangleLists[base->triangleListCount];
    for (int cls = 0; cls < 4; ++cls) {
        int count = 0;
        for (int f = 0; f < m->faceCount; ++f)
            if (FaceInPiece(m, f, p) && (m->faceClass ? m->faceClass[f] : 0) == cls) w.classFaces[count++] = f;
        if (count == 0) continue;
        // Classes 1 and 2 follow the plan: one list per planned list number, so faces sharing a
        // bone palette stay together and faceList decides the list.
        if (cls == 1 || cls == 2) {
            for (int l = 0; l < plan.listCount[cls - 1]; ++l) {
                int n = 0;
                for (int i = 0; i < count; ++i)
                    if (m->faceList[w.classFaces[i]] == l) w.listFaces[n++] = w.classFaces[i];
                if (n == 0) continue;
                MV1TRIANGLELIST *list = MakeList(base, piece, cls, plan.weightCount, w.listFaces, n, w);
                if (!list) return false;
                const MODELLOADLISTPLAN &palette = plan.lists[cls - 1][l];
                list->boneCount = palette.boneCount;
                // Palette entries are mesh-local skin weight numbers, shifted by skinBase just as
                // positions are shifted by positionBase.
                for (int i = 0; i < palette.boneCount; ++i) list->bones[i] = m->skinBase + palette.bones[i];
            }
            continue;
        }
        // Classes 0 and 3 have no palette, so their faces are cut into runs of at most
        // kListTriangles in face order. For example, 2 * kListTriangles + 1 faces give three
        // lists, the last with one face.
        for (int first = 0; first < count; first += kListTriangles)
            if (!MakeList(base, piece, cls, plan.weightCount, w.classFaces + first,
                          std::min(kListTriangles, count - first), w))
                return false;
    }
    return true;
}

}  // namespace

// Rebuilds the piece's faces in list order, so mesh->faces needs the sum of indexCount / 3
// entries. Vertices go back through vertexMap to piece vertices, and each face keeps its class and
// list number.
void FillMeshFacesFromLists(MV1MESH *mesh) {
    int at = 0;
    for (int li = 0; li < mesh->triangleListCount; ++li) {
        const MV1TRIANGLELIST &l = mesh->triangleLists[li];
        // The t + 2 test stops at the last whole triangle.
        for (int t = 0; t + 2 < l.indexCount; t += 3, ++at) {
            MV1FACE &face = mesh->faces[at];
            face.value = l.kind;
            face.list = (uint16_t)li;
            for (int k = 0; k < 3; ++k) face.vertex[k] = l.vertexMap[l.indices[t + k]];
        }
    }
}

bool ConvertFramePieces(MV1BASE *base, MODELLOADFRAME *s, int *drawBit) {
    MV1FRAME &f = *s->baseFrame;
    // Pieces are appended one after another, so f.meshes and f.meshCount span all of the frame's
    // pieces.
    f.meshes = &base->meshes[base->meshCount];
    // Each piece takes the next draw bit after *drawBit. Starting from 10, with three pieces made
    // and s->pieces = 3, the bits are 11, 12 and 13, and *drawBit ends at 14.
    int bit = *drawBit + 1;
    for (MODELLOADMESH *m = s->firstMesh; m; m = m->nextInFrame) {
        if (!Used(m)) continue;
        MESHWORK w;
        // An allocation failure stops the frame; the destructor frees what was taken.
        if (!w.Take(m)) return false;
        // Set once per mesh. MakeList restores -1 after each list, so all pieces share the array.
        for (int i = 0; i < m->faceCount * 3; ++i) w.listMap[i] = -1;
        // ConvertFrameShapes finds this mesh's pieces as firstPiece + p.
        m->firstPiece = base->meshCount;
        for (int p = 0; p < PieceCount(m); ++p) {
            MV1MESH &piece = base->meshes[base->meshCount];
            piece.index = base->meshCount++;
            ++f.meshCount;
            piece.frame = &f;
            const MODELLOADMATERIAL *material = m->materialCount > 0 ? m->materials[p] : nullptr;
            piece.material = material ? &base->materials[material->index] : nullptr;
            BuildBitRange(&piece.drawStateRange, nullptr, bit++, 1);
            piece.visible = 1;
            piece.cullMode = 1;
            // UV sets follow the material's diffuse layers, clamped to between 1 and
            // MODEL_UV_SETS_MAX; 0 layers give 1.
            const int uvSets = std::min(std::max(material ? material->diffuseLayerCount : 0, 1), MODEL_UV_SETS_MAX);
            piece.uvSetCount = (uint8_t)uvSets;
            // Set for every piece of a mesh that has any colours, even if every corner ends up
            // opaque white.
            piece.vertexDiffuse = m->colourCount > 0 ? 1 : 0;
            piece.vertexSize = MeshVertexSize(uvSets);
            bool alpha = false;
            piece.vertexCount = MakePieceVertices(m, p, uvSets, w, &alpha);
            piece.needsAlpha = alpha ? 1 : 0;
            // The finished vertices are copied out of work memory into chain memory that stays
            // with the model.
            piece.vertices = Chain<uint8_t>(base, (size_t)piece.vertexCount * piece.vertexSize);
            if (!piece.vertices) return false;
            std::memcpy(piece.vertices, w.vertices, (size_t)piece.vertexCount * piece.vertexSize);
            if (!MakePieceLists(base, &piece, m, p, w)) return false;
            // The face count is summed over the lists that MakePieceLists appended.
            for (int i = 0; i < piece.triangleListCount; ++i) piece.faceCount += piece.triangleLists[i].indexCount / 3;
            piece.faces = Chain<MV1FACE>(base, (size_t)piece.faceCount);
            if (!piece.faces) return false;
            FillMeshFacesFromLists(&piece);
        }
    }
    *drawBit += 1 + s->pieces;
    return true;
}

// Reads firstPiece and the pieces' vertices, so it runs after ConvertFramePieces for the frame.
bool ConvertFrameShapes(MV1BASE *base, MODELLOADFRAME *s) {
    MV1FRAME &f = *s->baseFrame;
    f.shapes = &base->shapes[base->shapeCount];
    for (MODELLOADSHAPE *shape = s->firstShape; shape; shape = shape->nextInFrame) {
        const MODELLOADMESH *m = shape->mesh;
        if (!Used(m)) continue;
        MV1SHAPE &out = base->shapes[base->shapeCount];
        out.index = base->shapeCount++;
        ++f.shapeCount;
        out.frame = &f;
        out.name = static_cast<const char *>(AllocChainBlock(std::strlen(shape->name) + 1, &base->chain));
        // Room for one entry per piece. Pieces the shape never moves get none, so meshCount can
        // end below PieceCount.
        out.meshes = Chain<MV1SHAPEMESH>(base, (size_t)PieceCount(m));
        if (!out.name || !out.meshes) return false;
        std::memcpy(const_cast<char *>(out.name), shape->name, std::strlen(shape->name) + 1);
        for (int p = 0; p < PieceCount(m); ++p) {
            MV1MESH &piece = base->meshes[m->firstPiece + p];
            int count = 0;
            for (int v = 0; v < piece.vertexCount; ++v)
                count += shape->table[MeshVertex(&piece, v)->position - m->positionBase] >= 0;
            if (count == 0) continue;
            MV1SHAPEMESH &sm = out.meshes[out.meshCount++];
            sm.mesh = &piece;
            sm.vertices = Chain<MV1SHAPEVERTEX>(base, (size_t)count);
            if (!sm.vertices) return false;
            for (int v = 0; v < piece.vertexCount; ++v) {
                const int t = shape->table[MeshVertex(&piece, v)->position - m->positionBase];
                if (t < 0) continue;
                const auto &sv = shape->vertices[t];
                sm.vertices[sm.vertexCount++] =
                    MV1SHAPEVERTEX{v, sv.offset, shape->hasNormals ? sv.normal : VEC3{0, 0, 0}};
            }
            piece.hasShapes = 1;
        }
    }
    return true;
}
