// Normals of a read-data mesh that has none: the faces around each position gathered into
// smoothing groups by the same fan walk as the base's normal rebuild, one normal a group,
// numbered in face order.
#include "library/base/log.h"
#include "library/base/memory.h"
#include "library/model/model_base.h"
#include "library/model/model_fan.h"
#include "library/model/model_load_data.h"

#include <cmath>

int ComputeModelLoadNormals(MODELLOADDATA *data, MODELLOADMESH *mesh) {
    // A mesh with no frame takes MODELLOAD_FRAME_SMOOTHING; an angle of exactly zero from either
    // source is replaced by MODEL_DEFAULT_SMOOTHING before its cosine is taken.
    float angle = mesh->frame ? mesh->frame->smoothingAngle : MODELLOAD_FRAME_SMOOTHING;
    if (angle == 0.0f) angle = MODEL_DEFAULT_SMOOTHING;
    const int faces = mesh->faceCount;
    const size_t corners = (size_t)faces * 3;

    // Every work array is sized by corners (three per face) plus four bytes. groupNormals and
    // newIndex hold one entry per corner, and newIndex is indexed by group number during
    // compaction, so group numbers must stay below the corner count.
    auto *facePositions = static_cast<int32_t *>(AllocMemBlock(corners * 4 + 4, nullptr, -1));
    auto *faceNormals = static_cast<VEC3 *>(AllocMemBlock((size_t)faces * sizeof(VEC3) + 4, nullptr, -1));
    auto *cornerGroup = static_cast<int32_t *>(AllocMemBlock(corners * 4 + 4, nullptr, -1));
    auto *groupNormals = static_cast<VEC3 *>(AllocMemBlock(corners * sizeof(VEC3) + 4, nullptr, -1));
    auto *newIndex = static_cast<int32_t *>(AllocMemBlock(corners * 4 + 4, nullptr, -1));
    // Every return after this point goes through done, which releases all five work blocks and
    // passes the result on, so no exit path keeps them.
    auto done = [&](int result) {
        FreeMemBlock(facePositions);
        FreeMemBlock(faceNormals);
        FreeMemBlock(cornerGroup);
        FreeMemBlock(groupNormals);
        FreeMemBlock(newIndex);
        return result;
    };
    if (!facePositions || !faceNormals || !cornerGroup || !newIndex) {
        WriteLog("Read Model Convert Error : 法線自動作成処理で格納する法線のメモリの確保に失敗しました\n");
        return done(0);
    }
    if (!groupNormals) {
        WriteLog("Read Model Convert Error : 関係する面の情報を格納するメモリの確保に失敗しました\n");
        return done(0);
    }
    // Flattens the corners' position indices, three per face. Each face's plane normal is stored
    // both on the face and in the array the fan walk reads.
    for (int f = 0; f < faces; ++f) {
        MODELLOADFACE &face = mesh->faces[f];
        for (int k = 0; k < 3; ++k) facePositions[f * 3 + k] = face.corners[k].position;
        face.faceNormal =
            TriangleNormal(mesh->positions[face.corners[0].position], mesh->positions[face.corners[1].position],
                           mesh->positions[face.corners[2].position]);
        faceNormals[f] = face.faceNormal;
    }
    // The fan input carries cos(angle), not the angle itself: a smoothing angle of pi/3 radians
    // gives a threshold of 0.5.
    const FANINPUT fan{faces, facePositions, mesh->positions, mesh->positionCount, faceNormals, std::cos(angle)};
    if (BuildSmoothingGroups(&fan, cornerGroup, groupNormals) != 0) {
        WriteLog("Read Model Convert Error : 関係する面の情報を格納するメモリの確保に失敗しました\n");
        return done(0);
    }
    // Compact: each group numbered where it is first met in face order.
    for (size_t i = 0; i < corners; ++i) newIndex[i] = -1;
    // Example: corner groups 4, 4, 7, 2 give newIndex[4] = 0, newIndex[7] = 1 and newIndex[2] = 2,
    // with count = 3.
    int count = 0;
    for (size_t i = 0; i < corners; ++i)
        if (newIndex[cornerGroup[i]] < 0) newIndex[cornerGroup[i]] = count++;
    // The normal table comes from the load data's own allocator, not AllocMemBlock, so done leaves
    // it alone and it stays with the mesh.
    auto *normals = static_cast<VEC3 *>(AllocModelLoadBlock(data, (size_t)count * sizeof(VEC3) + 4));
    if (!normals) {
        WriteLog("Read Model Convert Error : 法線自動作成処理で格納する法線のメモリの確保に失敗しました _ 2\n");
        return done(0);
    }
    // A group met at several corners rewrites the same normal each time; each corner's normal
    // index is its group's compacted number.
    for (size_t i = 0; i < corners; ++i) {
        normals[newIndex[cornerGroup[i]]] = groupNormals[cornerGroup[i]];
        mesh->faces[i / 3].corners[i % 3].normal = newIndex[cornerGroup[i]];
    }
    mesh->normals = normals;
    mesh->normalCount = count;
    // Returns 1 on success, and 0 on any allocation or grouping failure after that failure has
    // been logged.
    return done(1);
}
