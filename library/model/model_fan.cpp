/*
 * Groups the corners that meet at each position into smoothing groups and gives each group the
 * normalized sum of its face normals. BuildSmoothingGroups first builds a position-to-faces
 * adjacency, listStart being prefix sums into the one listFaces array, then for each corner not
 * yet in a group walks around its position with Walk, forward and, unless the fan closed,
 * backward. Walk stamps every face it joins with the group id and appends its corner slot (face x
 * 3 + corner) to the growable members buffer. A group's id is the slot of its first corner, which
 * also indexes its normal.
 */
#include "library/model/model_fan.h"

#include "library/base/memory.h"

#include <cmath>
#include <cstring>

namespace {

struct FANWORK {
    const FANINPUT *in;
    int32_t *listStart;  // per position, into listFaces; positionCount + 1 entries
    int32_t *listFaces;  // the faces using each position, later faces first
    int32_t *stamp;      // per face: the group it was last put in
    int32_t *members;    // corner slots of the group being built
    // Capacity of members in entries; starts at 64 and doubles in AddMember.
    int32_t memberCapacity;
};

inline int Pos(const FANINPUT *in, int face, int corner) { return in->facePositions[face * 3 + corner]; }

// Returns the earliest corner of the face at that position, or -1 when the face does not use it.
int CornerOf(const FANINPUT *in, int face, int position) {
    for (int k = 0; k < 3; ++k)
        if (Pos(in, face, k) == position) return k;
    return -1;
}

// True when each face's positions all occur in the other, whatever the order or winding; (1,2,3)
// and (3,2,1) match.
bool SamePositions(const FANINPUT *in, int a, int b) {
    for (int k = 0; k < 3; ++k)
        if (CornerOf(in, b, Pos(in, a, k)) < 0) return false;
    for (int k = 0; k < 3; ++k)
        if (CornerOf(in, a, Pos(in, b, k)) < 0) return false;
    return true;
}

VEC3 Sub(const VEC3 &a, const VEC3 &b) { return VEC3{a.x - b.x, a.y - b.y, a.z - b.z}; }

// The part of (third - V) across the edge direction.
VEC3 Wing(const FANINPUT *in, int face, int v, int w, const VEC3 &edge) {
    // Finds the position that is neither V nor W; a face using only V and W gets the zero vector.
    int third = -1;
    for (int k = 0; k < 3; ++k) {
        const int p = Pos(in, face, k);
        if (p != v && p != w) third = p;
    }
    if (third < 0) return VEC3{0, 0, 0};
    VEC3 d = Sub(in->facePoints[third], in->facePoints[v]);
    // Removing the part along the unit edge and normalizing: edge (1,0,0) and d (2,3,0) become
    // (0,3,0), then (0,1,0).
    const float along = DotVectors(&d, &edge);
    d.x -= along * edge.x, d.y -= along * edge.y, d.z -= along * edge.z;
    NormalizeVector(&d, &d);
    return d;
}

// Doubles the buffer when count has reached capacity; on failure members and capacity stay as they
// were, so the buffer is still freed by the caller.
bool AddMember(FANWORK &w, int count, int slot) {
    if (count == w.memberCapacity) {
        const int grown = w.memberCapacity * 2;
        auto *m = static_cast<int32_t *>(ReallocMemBlock(w.members, (size_t)grown * 4, nullptr, -1));
        if (!m) return false;
        w.members = m;
        w.memberCapacity = grown;
    }
    w.members[count] = slot;
    return true;
}

// One walk around V from the group's first face. forward: across the edge to each face's next
// corner; otherwise to its previous corner with the turning sense reversed. Returns the member
// count, or -1 on a failed allocation; *closed when the fan came back to the first face.
int Walk(FANWORK &w, int group, int first, int firstCorner, bool forward, int count, VEC3 *sum, bool *closed) {
    const FANINPUT *in = w.in;
    const int v = Pos(in, first, firstCorner);
    // sense flips the turning test so that both walks measure the turn the same way round V.
    const float sense = forward ? -1.0f : 1.0f;
    int cur = first, curCorner = firstCorner, prev = -1;
    *closed = false;
    for (;;) {
        // W is the corner after V on the forward walk and the one before it otherwise; the walk
        // crosses the edge V-W.
        const int wpos = Pos(in, cur, forward ? (curCorner + 1) % 3 : (curCorner + 2) % 3);
        VEC3 edge = Sub(in->facePoints[wpos], in->facePoints[v]);
        NormalizeVector(&edge, &edge);
        const VEC3 curWing = Wing(in, cur, v, wpos, edge);
        // The neighbour with the smallest sweep from the current wing wins: half 0 (sweep up to a
        // half turn) ranks by largest cosine, half 1 by smallest cosine; sweeps of 30 and 200
        // degrees give half 0 and half 1, and 30 wins.
        int best = -1, bestHalf = 2;
        float bestKey = 0.0f;
        bool bestOpposite = false;
        for (int i = w.listStart[v]; i < w.listStart[v + 1]; ++i) {
            const int g = w.listFaces[i];
            // Skips the current and previous faces and faces already stamped for this group; the
            // first face stays a candidate so the fan can close.
            if (g == cur || g == prev || (w.stamp[g] == group && g != first)) continue;
            const int gv = CornerOf(in, g, v), gw = CornerOf(in, g, wpos);
            // A candidate must use V and W at different corners and must not repeat the current
            // face's positions.
            if (gv < 0 || gw < 0 || gv == gw || SamePositions(in, g, cur)) continue;
            // Opposite crossing: the edge runs W -> V in g (forward walk), V -> W otherwise.
            const bool opposite = forward ? (gw + 1) % 3 == gv : (gv + 1) % 3 == gw;
            const VEC3 wing = Wing(in, g, v, wpos, edge);
            VEC3 c;
            CrossVectors(&c, &curWing, &wing);
            const float cosine = DotVectors(&curWing, &wing);
            const int half = sense * DotVectors(&c, &edge) >= 0.0f ? 0 : 1;
            const float key = half == 0 ? cosine : -cosine;
            bool better = best < 0 || half < bestHalf || (half == bestHalf && key > bestKey);
            // On an exact tie between faces of the same positions, an opposite-wound one replaces
            // one that is not.
            if (!better && best >= 0 && half == bestHalf && key == bestKey && SamePositions(in, g, best) && opposite &&
                !bestOpposite)
                better = true;
            if (better) {
                best = g;
                bestHalf = half;
                bestKey = key;
                bestOpposite = opposite;
            }
        }
        // The group stops growing on this side at an open edge, when the best neighbour is wound
        // the same way as the current face, or when its normal is beyond the smoothing angle; that
        // neighbour is not joined.
        if (best < 0 || !bestOpposite) return count;
        if (DotVectors(&in->faceNormals[best], &in->faceNormals[cur]) < in->cosLimit) return count;
        if (best == first) {
            *closed = true;
            return count;
        }
        const int bestCorner = CornerOf(in, best, v);
        // A failed growth ends the walk with -1; members gathered so far stay unwritten to the
        // outputs.
        if (!AddMember(w, count, best * 3 + bestCorner)) return -1;
        ++count;
        w.stamp[best] = group;
        // The sum holds the group's unit face normals; it is normalized only at the end.
        AddVector(sum, sum, &in->faceNormals[best]);
        prev = cur;
        cur = best;
        curCorner = bestCorner;
    }
}

}  // namespace

VEC3 TriangleNormal(const VEC3 &p0, const VEC3 &p1, const VEC3 &p2) {
    const VEC3 a = Sub(p1, p0), b = Sub(p2, p0);
    VEC3 n;
    CrossVectors(&n, &a, &b);
    NormalizeVector(&n, &n);
    return n;
}

// Returns 0 with a group slot for every corner, or -1 on an allocation failure, in which case
// groups finished before it are already written.
int BuildSmoothingGroups(const FANINPUT *in, int32_t *cornerGroup, VEC3 *groupNormals) {
    const int faces = in->faceCount, positions = in->positionCount;
    FANWORK w{};
    w.in = in;
    w.listStart = static_cast<int32_t *>(AllocMemBlockZero((size_t)(positions + 1) * 4, nullptr, -1));
    w.listFaces = static_cast<int32_t *>(AllocMemBlock((size_t)faces * 3 * 4 + 4, nullptr, -1));
    w.stamp = static_cast<int32_t *>(AllocMemBlock((size_t)faces * 4 + 4, nullptr, -1));
    w.memberCapacity = 64;
    w.members = static_cast<int32_t *>(AllocMemBlock((size_t)w.memberCapacity * 4, nullptr, -1));
    auto *done = static_cast<uint8_t *>(AllocMemBlockZero((size_t)faces * 3 + 1, nullptr, -1));
    int result = -1;
    if (w.listStart && w.listFaces && w.stamp && w.members && done) {
        // Adjacency: each face once in the list of every position it uses, later faces first.
        auto firstUse = [&](int f, int k) { return CornerOf(in, f, Pos(in, f, k)) == k; };
        // firstUse counts a face once per position even if it repeats one; faces (0,1,2) and
        // (1,2,3) over 4 positions give counts 1, 2, 2, 1 and listStart 0, 1, 3, 5, 6.
        for (int f = 0; f < faces; ++f)
            for (int k = 0; k < 3; ++k)
                if (firstUse(f, k)) ++w.listStart[Pos(in, f, k) + 1];
        for (int p = 0; p < positions; ++p) w.listStart[p + 1] += w.listStart[p];
        auto *fill = static_cast<int32_t *>(AllocMemBlock((size_t)positions * 4 + 4, nullptr, -1));
        if (fill) {
            std::memcpy(fill, w.listStart, (size_t)positions * 4);
            // fill holds the next free entry of each position's run; going from the last face down
            // puts later faces first.
            for (int f = faces - 1; f >= 0; --f)
                for (int k = 0; k < 3; ++k)
                    if (firstUse(f, k)) w.listFaces[fill[Pos(in, f, k)]++] = f;
            FreeMemBlock(fill);
            result = 0;
        }
    }
    if (result == 0) {
        // -1 means no group yet; group ids are slots and never negative.
        for (int f = 0; f < faces; ++f) w.stamp[f] = -1;
        for (int f = 0; f < faces && result == 0; ++f) {
            for (int c = 0; c < 3; ++c) {
                const int slot = f * 3 + c;
                if (done[slot]) continue;
                // Stamping the first face keeps Walk from joining it again, except to note that
                // the fan closed.
                w.stamp[f] = slot;
                w.members[0] = slot;
                VEC3 sum = in->faceNormals[f];
                bool closed = false;
                int count = Walk(w, slot, f, c, true, 1, &sum, &closed);
                // The backward walk continues the same count and sum, and runs only when the
                // forward walk did not return to the first face.
                if (count > 0 && !closed) count = Walk(w, slot, f, c, false, count, &sum, &closed);
                if (count < 0) {
                    result = -1;
                    break;
                }
                // The group's normal is stored under its first slot only.
                NormalizeVector(&groupNormals[slot], &sum);
                for (int m = 0; m < count; ++m) {
                    cornerGroup[w.members[m]] = slot;
                    done[w.members[m]] = 1;
                }
            }
        }
    }
    // Every work block is freed on success and on failure alike.
    FreeMemBlock(w.listStart);
    FreeMemBlock(w.listFaces);
    FreeMemBlock(w.stamp);
    FreeMemBlock(w.members);
    FreeMemBlock(done);
    return result;
}
