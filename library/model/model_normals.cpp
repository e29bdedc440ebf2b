/*
 * Rebuilds the normals of a frame's meshes and removes duplicate vertex data, writing every size
 * change into the base's totals. RecalcFrameNormals computes each face's plane and groups corners
 * into smoothing groups by a fan walk at the cosine of the given angle, storing one normal per
 * group. It then rebuilds each mesh's vertex records, tangents and triangle lists, and finally its
 * shape vertices, which were scattered by position before the mesh vertices were renumbered.
 * OptimizeFrameVertices merges equal positions, then equal mesh vertices, then repeated list
 * vertex map entries; each pass remaps the references the next pass compares. The base-level calls
 * run one of them over every frame and then rebuild the base's vertex buffers.
 */
#include "library/model/model_normals.h"

#include "library/base/log.h"
#include "library/base/memory.h"
#include "library/model/model_buffers.h"
#include "library/model/model_fan.h"
#include "library/model/model_vertices.h"

#include <cmath>
#include <cstring>

namespace {

// Work memory freed together however a rebuild ends.
struct WORKBLOCKS {
    // Twelve slots are exactly the number of blocks RecalcFrameNormals can take. A failed
    // allocation is not recorded, so the destructor frees only real blocks.
    void *blocks[12] = {};
    int count = 0;
    void *Take(size_t bytes, bool zero = false) {
        void *p = zero ? AllocMemBlockZero(bytes, nullptr, -1) : AllocMemBlock(bytes, nullptr, -1);
        if (p && count < 12) blocks[count++] = p;
        return p;
    }
    ~WORKBLOCKS() {
        for (int i = 0; i < count; ++i) FreeMemBlock(blocks[i]);
    }
};

int Fail(const char *message) {
    WriteLog(message);
    return -1;
}

// Replaces an owned array by a new one of `bytes` when `grow`, else keeps it; the new one is
// owned. False when the allocation fails.
template <class T> bool ResizeOwned(T *&array, int32_t &owned, size_t bytes, bool grow) {
    // The new array is zeroed and nothing is copied from the old one, so each caller refills it
    // completely. The old array is freed only when the owned flag was set.
    if (!grow) return true;
    auto *fresh = static_cast<T *>(AllocMemBlockZero(bytes, nullptr, -1));
    if (!fresh) return false;
    if (owned) FreeMemBlock(array);
    array = fresh;
    owned = 1;
    return true;
}

// A list's vertex map, indices and vertex data from its mesh's faces.
int RebuildListFromFaces(MV1MESH *mesh, int listIndex, int32_t *mapWork, int32_t *listWork) {
    MV1TRIANGLELIST *list = &mesh->triangleLists[listIndex];
    MV1BASE *base = mesh->frame->base;
    // The list's soft vertex block is freed and cleared because the list's vertices are about to
    // change.
    FreeMemBlock(list->softVertices);
    list->softVertices = nullptr;
    // mapWork maps each mesh vertex to its list vertex and holds -1 while the vertex is unseen;
    // listWork records the mesh vertex behind each list vertex in first-use order.
    for (int i = 0; i < mesh->vertexCount; ++i) mapWork[i] = -1;
    int count = 0, indices = 0;
    for (int f = 0; f < mesh->faceCount; ++f) {
        const MV1FACE &face = mesh->faces[f];
        if (face.list != listIndex) continue;
        // Example: list faces (5, 2, 7) and (2, 9, 5) give list vertices 5, 2, 7, 9 and indices 0,
        // 1, 2, 1, 3, 0.
        for (int k = 0; k < 3; ++k) {
            const int v = face.vertex[k];
            if (mapWork[v] < 0) {
                mapWork[v] = count;
                listWork[count++] = v;
            }
            // Indices are written only up to the list's existing index count, and they are stored
            // as 16 bits.
            if (indices < list->indexCount) list->indices[indices++] = (uint16_t)mapWork[v];
        }
    }
    const int old = list->vertexCount;
    // Only growth reallocates; a shrinking list keeps its larger arrays.
    if (!ResizeOwned(list->vertexMap, list->vertexMapOwned, (size_t)count * 4, count > old))
        return Fail("トライアングルリストのメッシュ頂点インデックス格納用メモリの確保に失敗しました\n");
    if (count > old && AllocListVertexData(list, count) != 0)
        return Fail("トライアングルリストの座標データ格納用メモリの確保に失敗しました\n");
    std::memcpy(list->vertexMap, listWork, (size_t)count * 4);
    list->vertexCount = count;
    const int bytes = ListVertexBytes(list);
    // Totals move by the change in vertex count. In kindVertices, kinds 0 to 2 count vertices,
    // while any higher kind adds bytes to slot 3.
    base->totals.listVertices += count - old;
    base->totals.total += (int64_t)(count - old) * bytes;
    if (list->kind < 3) base->kindVertices[list->kind] += count - old;
    else base->kindVertices[3] += (count - old) * bytes;
    // Runs only after vertexMap and vertexCount hold their new values.
    FillTriangleListVertices(list);
    return 0;
}

// Each shape's moved vertices by frame position: one record per shape and position, those
// the shape leaves all 0xFF.
void ScatterShapeVertices(const MV1FRAME *frame, MV1SHAPEVERTEX *scratch) {
    // The 0xFF fill makes a row's vertex field read -1, the mark RebuildShapeVertices tests for a
    // position the shape leaves alone.
    std::memset(scratch, 0xFF, (size_t)frame->shapeCount * frame->positionCount * sizeof(MV1SHAPEVERTEX));
    for (int s = 0; s < frame->shapeCount; ++s) {
        const MV1SHAPE &shape = frame->shapes[s];
        for (int sm = 0; sm < shape.meshCount; ++sm) {
            const MV1SHAPEMESH &smesh = shape.meshes[sm];
            for (int i = 0; i < smesh.vertexCount; ++i) {
                // Rows are keyed by frame position; when two mesh vertices of one shape share a
                // position, the later record wins.
                const int p = MeshVertex(smesh.mesh, smesh.vertices[i].vertex)->position;
                scratch[(size_t)s * frame->positionCount + p] = smesh.vertices[i];
            }
        }
    }
}

// Every face's three positions and its plane's normal, the meshes' faces one after the other.
void FacePlanes(const MV1FRAME *frame, VEC3 *points, int32_t *facePositions, VEC3 *faceNormals) {
    // Face numbering runs across meshes in mesh order, matching the running offset
    // RecalcFrameNormals uses into cornerGroup.
    for (int p = 0; p < frame->positionCount; ++p) points[p] = FramePosition(frame, p)->position;
    int at = 0;
    for (int m = 0; m < frame->meshCount; ++m) {
        const MV1MESH &mesh = frame->meshes[m];
        for (int f = 0; f < mesh.faceCount; ++f, ++at) {
            for (int k = 0; k < 3; ++k)
                facePositions[at * 3 + k] = MeshVertex(&mesh, mesh.faces[f].vertex[k])->position;
            faceNormals[at] = TriangleNormal(points[facePositions[at * 3]], points[facePositions[at * 3 + 1]],
                                             points[facePositions[at * 3 + 2]]);
        }
    }
}

// The smoothing groups' normals become the frame's, compacted in the order the corners first
// use them; `newIndex` takes each group's normal.
int StoreGroupNormals(MV1FRAME *frame, int faces, const int32_t *cornerGroup, const VEC3 *groupNormals,
                      int32_t *newIndex) {
    MV1BASE *base = frame->base;
    // Uses the same first-use compaction as the loader: groups 4, 4, 7 become normals 0, 0, 1.
    for (int i = 0; i < faces * 3; ++i) newIndex[i] = -1;
    int normals = 0;
    for (int i = 0; i < faces * 3; ++i)
        if (newIndex[cornerGroup[i]] < 0) newIndex[cornerGroup[i]] = normals++;
    const int oldNormals = frame->normalCount;
    if (!ResizeOwned(frame->normals, frame->normalsOwned, (size_t)normals * sizeof(MV1NORMAL), normals > oldNormals))
        return Fail("法線再計算で法線を格納するメモリの確保に失敗しました\n");
    for (int i = 0; i < faces * 3; ++i) {
        MV1NORMAL &n = frame->normals[newIndex[cornerGroup[i]]];
        n.normal = groupNormals[cornerGroup[i]];
        // Tangent and binormal are zeroed because only the normal is known here.
        n.tangent = n.binormal = VEC3{0, 0, 0};
    }
    frame->normalCount = normals;
    // Normal totals move by the change in count, whether the count grew or shrank.
    base->totals.normalCount += normals - oldNormals;
    base->totals.normalBytes += (int64_t)(normals - oldNormals) * (int64_t)sizeof(MV1NORMAL);
    base->totals.total += (int64_t)(normals - oldNormals) * (int64_t)sizeof(MV1NORMAL);
    return 0;
}

// The work areas of a mesh's vertices made again.
struct VERTEXWORK {
    int32_t *chainHead, *chainNext, *mapWork, *listWork;
    uint8_t *fresh;
};

// A mesh's vertices: one per distinct record with its corner's new normal (`newIndex` of the
// corner's group, `cornerGroup` from the mesh's first corner), chained per position; then its
// tangents and lists.
int RebuildMeshVertices(MV1FRAME *frame, MV1MESH &mesh, const int32_t *cornerGroup, const int32_t *newIndex,
                        const VERTEXWORK &w) {
    MV1BASE *base = frame->base;
    const int size = mesh.vertexSize;
    // chainHead and chainNext form a hash chain per frame position over the fresh records. It is
    // reset for each mesh, so records are never shared between meshes.
    for (int p = 0; p < frame->positionCount; ++p) w.chainHead[p] = -1;
    int count = 0;
    for (int f = 0; f < mesh.faceCount; ++f) {
        for (int k = 0; k < 3; ++k) {
            // fresh holds three records per face of the whole frame, which is enough for any one
            // mesh.
            uint8_t *record = w.fresh + (size_t)count * size;
            std::memcpy(record, MeshVertex(&mesh, mesh.faces[f].vertex[k]), (size_t)size);
            auto *v = reinterpret_cast<MV1MESHVERTEX *>(record);
            // The copied record takes the corner's new normal index. Corners of one old vertex
            // that fall in different groups therefore become different records, while equal
            // records in one group collapse into one.
            v->normal = newIndex[cornerGroup[f * 3 + k]];
            int found = w.chainHead[v->position];
            // Only records at the same position are compared, and they are compared byte for byte
            // over the whole record.
            while (found >= 0 && std::memcmp(w.fresh + (size_t)found * size, record, (size_t)size) != 0)
                found = w.chainNext[found];
            if (found < 0) {
                found = count++;
                w.chainNext[found] = w.chainHead[v->position];
                w.chainHead[v->position] = found;
            }
            // The face now points at the new vertex number, which RebuildListFromFaces reads.
            mesh.faces[f].vertex[k] = found;
        }
    }
    const int old = mesh.vertexCount;
    if (!ResizeOwned(mesh.vertices, mesh.verticesOwned, (size_t)count * size, count > old))
        return Fail("法線再計算に使用する作業用メモリの確保に失敗しました_3\n");
    std::memcpy(mesh.vertices, w.fresh, (size_t)count * size);
    mesh.vertexCount = count;
    base->totals.meshVertexBytes += (int64_t)(count - old) * size;
    base->totals.total += (int64_t)(count - old) * size;
    frame->meshVertexTotal += count - old;
    // BuildMeshTangents runs on the rebuilt records; the lists come after because they read the
    // renumbered faces.
    BuildMeshTangents(&mesh);
    for (int l = 0; l < mesh.triangleListCount; ++l)
        if (RebuildListFromFaces(&mesh, l, w.mapWork, w.listWork) != 0) return -1;
    return 0;
}

// Shapes: one shape vertex per mesh vertex whose position the shape moves.
int RebuildShapeVertices(MV1FRAME *frame, const MV1SHAPEVERTEX *scratch) {
    MV1BASE *base = frame->base;
    for (int s = 0; s < frame->shapeCount; ++s) {
        MV1SHAPE &shape = frame->shapes[s];
        const MV1SHAPEVERTEX *rows = scratch + (size_t)s * frame->positionCount;
        for (int sm = 0; sm < shape.meshCount; ++sm) {
            MV1SHAPEMESH &smesh = shape.meshes[sm];
            const MV1MESH *mesh = smesh.mesh;
            int count = 0;
            // Two passes: count the mesh vertices whose position the shape moves and size the
            // array, then fill it in mesh vertex order.
            for (int v = 0; v < mesh->vertexCount; ++v)
                if (rows[MeshVertex(mesh, v)->position].vertex != -1) ++count;
            const int old = smesh.vertexCount;
            if (!ResizeOwned(smesh.vertices, smesh.owned, (size_t)count * sizeof(MV1SHAPEVERTEX), count > old))
                return Fail("シェイプ頂点データ格納用メモリの確保に失敗しました\n");
            count = 0;
            for (int v = 0; v < mesh->vertexCount; ++v) {
                const MV1SHAPEVERTEX &row = rows[MeshVertex(mesh, v)->position];
                if (row.vertex == -1) continue;
                // Each mesh vertex at a moved position gets its own record, carrying the row's
                // position value and a zero third member, so vertices split by the normal rebuild
                // each keep the shape's data.
                smesh.vertices[count++] = MV1SHAPEVERTEX{v, row.position, VEC3{0, 0, 0}};
            }
            smesh.vertexCount = count;
            base->totals.shapeVertices += count - old;
            base->totals.total += (int64_t)(count - old) * (int64_t)sizeof(MV1SHAPEVERTEX);
        }
    }
    return 0;
}

}  // namespace

int RecalcFrameNormals(MV1FRAME *frame, float angle) {
    // Returns -1 before the model system starts or on failure, 0 for a frame without meshes, and 1
    // after a rebuild.
    if (!g_modelSystem.started) return -1;
    if (frame->meshCount <= 0) return 0;
    // The angle and the recalculated flag are recorded before any work, so they stay set even when
    // a later step fails.
    frame->smoothingAngle = angle;
    frame->normalsRecalculated = 1;
    const float c = std::cos(angle);

    int faces = 0, largestMesh = 0;
    for (int m = 0; m < frame->meshCount; ++m) {
        faces += frame->meshes[m].faceCount;
        if (frame->meshes[m].vertexCount > largestMesh) largestMesh = frame->meshes[m].vertexCount;
    }
    WORKBLOCKS work;
    // faces * 12 bytes is three int32 per face.
    auto *facePositions = static_cast<int32_t *>(work.Take((size_t)faces * 12 + 4));
    auto *faceNormals = static_cast<VEC3 *>(work.Take((size_t)faces * sizeof(VEC3) + 4));
    auto *points = static_cast<VEC3 *>(work.Take((size_t)frame->positionCount * sizeof(VEC3) + 4));
    if (!facePositions || !faceNormals || !points) return Fail("法線再計算用のメモリの確保に失敗しました\n");
    auto *cornerGroup = static_cast<int32_t *>(work.Take((size_t)faces * 12 + 4));
    auto *groupNormals = static_cast<VEC3 *>(work.Take((size_t)faces * 3 * sizeof(VEC3) + 4));
    auto *newIndex = static_cast<int32_t *>(work.Take((size_t)faces * 12 + 4));
    if (!cornerGroup || !groupNormals || !newIndex) return Fail("法線再計算用のメモリの確保に失敗しました_2\n");
    MV1SHAPEVERTEX *scratch = nullptr;
    // Shape rows are scattered now, while the shapes still name old mesh vertices, because
    // RebuildMeshVertices renumbers those vertices.
    if (frame->shapeCount > 0) {
        scratch = static_cast<MV1SHAPEVERTEX *>(
            work.Take((size_t)frame->shapeCount * frame->positionCount * sizeof(MV1SHAPEVERTEX) + 4));
        if (!scratch) return Fail("法線再計算用のメモリの確保に失敗しました_3\n");
        ScatterShapeVertices(frame, scratch);
    }

    FacePlanes(frame, points, facePositions, faceNormals);
    const FANINPUT fan{faces, facePositions, points, frame->positionCount, faceNormals, c};
    // A non-zero result from the fan walk is reported as a memory failure.
    if (BuildSmoothingGroups(&fan, cornerGroup, groupNormals) != 0)
        return Fail("法線再計算に使用する作業用メモリの確保に失敗しました\n");
    if (StoreGroupNormals(frame, faces, cornerGroup, groupNormals, newIndex) != 0) return -1;

    VERTEXWORK w;
    w.chainHead = static_cast<int32_t *>(work.Take((size_t)frame->positionCount * 4 + 4));
    w.chainNext = static_cast<int32_t *>(work.Take((size_t)faces * 12 + 4));
    // mapWork is indexed by mesh vertex and listWork by list vertex; both are sized for three per
    // face plus the largest mesh's vertex count before the rebuild.
    w.mapWork = static_cast<int32_t *>(work.Take((size_t)(faces * 3 + largestMesh) * 4 + 4));
    w.listWork = static_cast<int32_t *>(work.Take((size_t)(faces * 3 + largestMesh) * 4 + 4));
    // In this sizing a record counts as at least 16 bytes.
    int largestSize = 16;
    for (int m = 0; m < frame->meshCount; ++m)
        if (frame->meshes[m].vertexSize > largestSize) largestSize = frame->meshes[m].vertexSize;
    w.fresh = static_cast<uint8_t *>(work.Take((size_t)faces * 3 * largestSize + largestSize));
    if (!w.chainHead || !w.chainNext || !w.mapWork || !w.listWork || !w.fresh)
        return Fail("法線再計算に使用する作業用メモリの確保に失敗しました_2\n");
    int at = 0;
    for (int m = 0; m < frame->meshCount; ++m) {
        MV1MESH &mesh = frame->meshes[m];
        // Each mesh gets its slice of the frame-wide corner groups, three per face, at its running
        // face offset.
        if (RebuildMeshVertices(frame, mesh, cornerGroup + at * 3, newIndex, w) != 0) return -1;
        at += mesh.faceCount;
    }
    // Shapes go last because their new records name the rebuilt mesh vertices.
    return RebuildShapeVertices(frame, scratch) != 0 ? -1 : 1;
}

namespace {

// Positions match only when their 12 coordinate bytes are identical, so 0.0 and -0.0 differ. Their
// weight pairs, up to the first bone of -1 or the pair limit, must also be equal in count and byte
// for byte.
bool SamePosition(const MV1FRAME *frame, int a, int b) {
    const MV1POSITION *pa = FramePosition(frame, a), *pb = FramePosition(frame, b);
    if (std::memcmp(&pa->position, &pb->position, 12) != 0) return false;
    const int pairs = FramePositionPairs(frame);
    int na = 0, nb = 0;
    while (na < pairs && pa->weights[na].bone != -1) ++na;
    while (nb < pairs && pb->weights[nb].bone != -1) ++nb;
    return na == nb && std::memcmp(pa->weights, pb->weights, (size_t)na * 8) == 0;
}

// Positions of the same place and weights merged into the first of them, the meshes' vertices
// following them.
void MergeSamePositions(MV1FRAME *frame, uint8_t *merged, int32_t *newIndex, int32_t *into) {
    MV1BASE *base = frame->base;
    int mergedCount = 0;
    for (int i = 0; i < frame->positionCount; ++i) into[i] = -1;
    // The pairwise scan is quadratic in the position count. A merged position is never itself a
    // merge target, so into needs only one hop.
    for (int i = 0; i < frame->positionCount; ++i) {
        if (merged[i]) continue;
        for (int k = i + 1; k < frame->positionCount; ++k)
            if (!merged[k] && SamePosition(frame, i, k)) {
                merged[k] = 1;
                into[k] = i;
                ++mergedCount;
            }
    }
    if (mergedCount == 0) return;
    int kept = 0;
    // Kept positions slide down in order, and newIndex maps each kept old index to its new one.
    // Example: with position 2 equal to 0, positions 0, 1, 3 become 0, 1, 2, and a vertex on 2
    // moves to 0.
    for (int i = 0; i < frame->positionCount; ++i) {
        if (merged[i]) continue;
        if (kept != i) std::memmove(FramePosition(frame, kept), FramePosition(frame, i), (size_t)frame->positionSize);
        newIndex[i] = kept++;
    }
    for (int m = 0; m < frame->meshCount; ++m) {
        MV1MESH &mesh = frame->meshes[m];
        for (int v = 0; v < mesh.vertexCount; ++v) {
            MV1MESHVERTEX *mv = MeshVertex(&mesh, v);
            // A merged position first goes to its kept twin, then through newIndex.
            const int p = into[mv->position] >= 0 ? into[mv->position] : mv->position;
            mv->position = newIndex[p];
        }
    }
    // Only the count shrinks; the storage keeps its size, while the totals drop by the merged
    // bytes.
    frame->positionCount = kept;
    base->totals.positionBytes -= (int64_t)mergedCount * frame->positionSize;
    base->totals.total -= (int64_t)mergedCount * frame->positionSize;
}

// A mesh's equal vertices merged into the first of them, its faces, lists and shapes following.
void MergeSameMeshVertices(MV1FRAME *frame, MV1MESH &mesh, int n, uint8_t *merged, int32_t *newIndex, int32_t *into) {
    MV1BASE *base = frame->base;
    const int size = mesh.vertexSize;
    // merged still holds the position pass's marks, so it is cleared over all n bytes before
    // reuse.
    std::memset(merged, 0, (size_t)n);
    for (int v = 0; v < mesh.vertexCount; ++v) into[v] = -1;
    int mergedCount = 0;
    for (int v = 0; v < mesh.vertexCount; ++v) {
        if (merged[v]) continue;
        for (int k = v + 1; k < mesh.vertexCount; ++k)
            if (!merged[k] && std::memcmp(MeshVertex(&mesh, v), MeshVertex(&mesh, k), (size_t)size) == 0) {
                merged[k] = 1;
                into[k] = v;
                ++mergedCount;
            }
    }
    if (mergedCount == 0) return;
    int kept = 0;
    for (int v = 0; v < mesh.vertexCount; ++v) {
        if (merged[v]) continue;
        if (kept != v) std::memmove(MeshVertex(&mesh, kept), MeshVertex(&mesh, v), (size_t)size);
        newIndex[v] = kept++;
    }
    // remap sends a merged vertex to its twin, then to the compacted number. Faces, list vertex
    // maps and this mesh's shape vertices all go through it.
    auto remap = [&](int32_t v) { return newIndex[into[v] >= 0 ? into[v] : v]; };
    for (int f = 0; f < mesh.faceCount; ++f)
        for (int k = 0; k < 3; ++k) mesh.faces[f].vertex[k] = remap(mesh.faces[f].vertex[k]);
    for (int l = 0; l < mesh.triangleListCount; ++l) {
        MV1TRIANGLELIST &list = mesh.triangleLists[l];
        for (int i = 0; i < list.vertexCount; ++i) list.vertexMap[i] = remap(list.vertexMap[i]);
        FreeMemBlock(list.softVertices);
        list.softVertices = nullptr;
    }
    for (int s = 0; s < frame->shapeCount; ++s)
        for (int sm = 0; sm < frame->shapes[s].meshCount; ++sm) {
            MV1SHAPEMESH &smesh = frame->shapes[s].meshes[sm];
            if (smesh.mesh != &mesh) continue;
            for (int i = 0; i < smesh.vertexCount; ++i) smesh.vertices[i].vertex = remap(smesh.vertices[i].vertex);
        }
    mesh.vertexCount = kept;
    base->totals.meshVertexBytes -= (int64_t)mergedCount * size;
    base->totals.total -= (int64_t)mergedCount * size;
    frame->meshVertexTotal -= mergedCount;
}

// Repeated entries of a list's vertex map merged into the first, its indices following.
void MergeListVertices(MV1BASE *base, MV1TRIANGLELIST &list, int32_t *newIndex, int32_t *into) {
    const int bytes = ListVertexBytes(&list);
    int listMerged = 0;
    for (int i = 0; i < list.vertexCount; ++i) into[i] = -1;
    // into doubles as the merged mark: an entry already pointed at an earlier one is skipped.
    for (int i = 0; i < list.vertexCount; ++i) {
        if (into[i] >= 0) continue;
        for (int k = i + 1; k < list.vertexCount; ++k)
            if (into[k] < 0 && list.vertexMap[k] == list.vertexMap[i]) {
                into[k] = i;
                ++listMerged;
            }
    }
    if (listMerged == 0) return;
    int kept = 0;
    for (int i = 0; i < list.vertexCount; ++i) {
        if (into[i] >= 0) continue;
        // The map entry and its vertex data move down together.
        list.vertexMap[kept] = list.vertexMap[i];
        if (kept != i)
            std::memmove(list.vertexData + (size_t)kept * bytes, list.vertexData + (size_t)i * bytes, (size_t)bytes);
        newIndex[i] = kept++;
    }
    for (int i = 0; i < list.indexCount; ++i) {
        const int v = list.indices[i];
        // Indices follow the same twin-then-compact mapping and are stored again as 16 bits.
        list.indices[i] = (uint16_t)newIndex[into[v] >= 0 ? into[v] : v];
    }
    list.vertexCount = kept;
    FreeMemBlock(list.softVertices);
    list.softVertices = nullptr;
    base->totals.listVertices -= listMerged;
    base->totals.total -= (int64_t)listMerged * bytes;
    if (list.kind < 3) base->kindVertices[list.kind] -= listMerged;
    else base->kindVertices[3] -= listMerged * bytes;
}

}  // namespace

int OptimizeFrameVertices(MV1FRAME *frame) {
    if (frame->meshCount <= 0) return 0;
    // n is the largest of the position count and every mesh's and list's vertex count, so the
    // three work arrays serve all three passes.
    int n = frame->positionCount;
    for (int m = 0; m < frame->meshCount; ++m) {
        const MV1MESH &mesh = frame->meshes[m];
        if (mesh.vertexCount > n) n = mesh.vertexCount;
        for (int l = 0; l < mesh.triangleListCount; ++l)
            if (mesh.triangleLists[l].vertexCount > n) n = mesh.triangleLists[l].vertexCount;
    }
    WORKBLOCKS work;
    auto *merged = static_cast<uint8_t *>(work.Take((size_t)n + 1, true));
    auto *newIndex = static_cast<int32_t *>(work.Take((size_t)n * 4 + 4, true));
    auto *into = static_cast<int32_t *>(work.Take((size_t)n * 4 + 4));
    if (!merged || !newIndex || !into) return Fail("頂点情報最適化処理用のメモリの確保に失敗しました\n");

    // The order matters: merged positions make mesh records equal, and merged mesh vertices make
    // list map entries equal.
    MergeSamePositions(frame, merged, newIndex, into);
    for (int m = 0; m < frame->meshCount; ++m) {
        MV1MESH &mesh = frame->meshes[m];
        MergeSameMeshVertices(frame, mesh, n, merged, newIndex, into);
        for (int l = 0; l < mesh.triangleListCount; ++l)
            MergeListVertices(frame->base, mesh.triangleLists[l], newIndex, into);
    }
    // Returns 0 once the arrays are allocated, and -1 only when they are not.
    return 0;
}

namespace {

// Stops at the first frame whose rebuild returns a negative value; a frame returning either 0 or 1
// counts as success.
int ForEveryFrame(int baseHandle, int (*rebuild)(MV1FRAME *, float), float angle) {
    MV1BASE *base = GetModelBase(baseHandle);
    if (!base) return -1;
    for (int i = 0; i < base->frameCount; ++i)
        if (rebuild(&base->frames[i], angle) < 0) return -1;
    // After every frame is rebuilt, the base's device resources are released and its vertex
    // buffers built again; a failed build gives -1.
    ReleaseModelBaseDeviceResources(baseHandle);
    return BuildModelBaseVertexBuffers(baseHandle) < 0 ? -1 : 0;
}

}  // namespace

// The angle goes to std::cos, so it is in radians.
int RecalcModelBaseNormals(int baseHandle, float angle) { return ForEveryFrame(baseHandle, RecalcFrameNormals, angle); }

int OptimizeModelBaseVertices(int baseHandle) {
    // The optimization ignores the angle argument.
    return ForEveryFrame(
        baseHandle, [](MV1FRAME *f, float) { return OptimizeFrameVertices(f); }, 0.0f);
}
