// Animation keys brought into the forms frame sampling evaluates: matrix keys split into
// translation, quaternion and scale tracks, vector tracks split into single axes where an axis
// stands still, and every track cut to the keys a straight line between neighbours does not
// reproduce. The read data's key data size follows every change.
#include "library/base/memory.h"
#include "library/model/model_load_data.h"

#include <cmath>
#include <cstring>

namespace {

// Applied per component: a key is dropped only when every one of its components lies within this
// distance of the straight line between its neighbours.
constexpr float kReduceEpsilon = 0.00001f;

// Value bytes for every key, plus four bytes of time per key for explicit timing (timeType 1);
// even timing stores no times. Every pass adds the before-and-after difference of this to
// keyDataSize.
int KeySetBytes(const MODELLOADKEYSET *k) {
    return k->keyCount * ModelKeyValueSize(k->dataType) + (k->timeType == 1 ? k->keyCount * 4 : 0);
}

// Returns null for a negative count, a count whose byte size would exceed INT32_MAX, or a failed
// allocation. Callers then give up and leave the key set unchanged.
float *NewFloats(MODELLOADDATA *data, int64_t count) {
    if (count < 0 || count > INT32_MAX / 4) return nullptr;
    return static_cast<float *>(AllocModelLoadBlock(data, (size_t)count * 4 + 4));
}

// A key set beside `from` in its animation, with its timing and a copy of its key times.
MODELLOADKEYSET *AddSibling(MODELLOADDATA *data, MODELLOADANIM *anim, const MODELLOADKEYSET *from, uint8_t dataType,
                            uint8_t kind, float *values) {
    // Explicit key times are copied into a new array for the new set, while even timing copies
    // only start and step. A null return leaves `from` as it was.
    float *times = nullptr;
    if (from->timeType == 1) {
        times = NewFloats(data, from->keyCount);
        if (!times) return nullptr;
        std::memcpy(times, from->times, (size_t)from->keyCount * 4);
    }
    MODELLOADKEYSET *k = AddModelLoadKeySet(data, anim);
    if (!k) return nullptr;
    k->dataType = dataType;
    k->kind = kind;
    k->timeType = from->timeType;
    k->baseTime = from->baseTime;
    k->keyCount = from->keyCount;
    k->step = from->step;
    k->start = from->start;
    k->times = times;
    k->values = values;
    return k;
}

// The time of key i is its stored time, or start + step * i. For example, with start 2 and step
// 0.5, key 4 sits at 4.
float KeyTime(const MODELLOADKEYSET *k, int i) {
    return k->timeType == 1 ? k->times[i] : k->start + k->step * (float)i;
}

// Sets marked splitProtect keep their vector tracks whole in pass 4.
bool AnimSetProtected(const MODELLOADANIM *anim) { return anim->set && anim->set->splitProtect; }

template <class F> void ForEachKeySet(MODELLOADDATA *data, F f) {
    for (MODELLOADANIM *anim = data->firstAnim; anim; anim = anim->next) {
        MODELLOADKEYSET *k = anim->firstKeySet;
        while (k) {
            // The next link is read before f runs, so f may rewrite or remove k without breaking
            // the walk.
            MODELLOADKEYSET *next = k->nextInAnim;
            f(anim, k);
            k = next;
        }
    }
}

// Pass 1: a matrix key set becomes its translation; its rotation and scale go to a new key set.
void SplitMatrixKeys(MODELLOADDATA *data, MODELLOADANIM *anim, MODELLOADKEYSET *k) {
    // Each matrix key is 12 floats: the first 9 are a 3x3 rotation and the last 3 the translation.
    // k keeps its timing and becomes the translation track, while the rotation goes to the new
    // sibling.
    if (k->kind != MODELKEY_MATRIX || k->dataType != MODELKEY_MATRIX4X3) return;
    const int n = k->keyCount;
    float *rotations = NewFloats(data, (int64_t)n * 9);
    float *translations = NewFloats(data, (int64_t)n * 3);
    if (!rotations || !translations) return;
    for (int i = 0; i < n; ++i) {
        std::memcpy(rotations + i * 9, k->values + i * 12, 36);
        std::memcpy(translations + i * 3, k->values + i * 12 + 9, 12);
    }
    const int before = KeySetBytes(k);
    MODELLOADKEYSET *r = AddSibling(data, anim, k, MODELKEY_MATRIX3X3, MODELKEY_ROTATE_MATRIX, rotations);
    if (!r) return;
    k->dataType = MODELKEY_VECTOR;
    k->kind = MODELKEY_TRANSLATE;
    k->values = translations;
    data->keyDataSize += KeySetBytes(k) + KeySetBytes(r) - before;
}

// Converts a rotation matrix to a quaternion with w in q[3]. When the trace is not negative, w
// comes from the trace: the identity gives trace + 1 = 4, s = 0.25, w = 1 and x, y, z = 0.
void MatrixToQuaternion(const float *m, float *q) {
    auto at = [m](int r, int c) { return m[r * 3 + c]; };
    const float trace = at(0, 0) + at(1, 1) + at(2, 2) + 1.0f;
    if (trace >= 1.0f) {
        const float s = 0.5f / std::sqrt(trace);
        q[3] = 0.25f / s;
        q[0] = (at(1, 2) - at(2, 1)) * s;
        q[1] = (at(2, 0) - at(0, 2)) * s;
        q[2] = (at(0, 1) - at(1, 0)) * s;
        return;
    }
    // The largest diagonal component first; the others follow with the axes turned.
    int a = 1;
    // Example: a diagonal of 0.2, -0.5, 0.9 picks a = 2, giving b = 0 and c = 1.
    if (at(0, 0) > at(1, 1) && at(0, 0) > at(2, 2)) a = 0;
    else if (at(2, 2) > at(1, 1)) a = 2;
    const int b = (a + 1) % 3, c = (a + 2) % 3;
    const float root = std::sqrt(at(a, a) - at(b, b) - at(c, c) + 1.0f);
    const float s = 0.5f / root;
    q[a] = root * 0.5f;
    q[b] = (at(a, b) + at(b, a)) * s;
    q[c] = (at(a, c) + at(c, a)) * s;
    q[3] = (at(b, c) - at(c, b)) * s;
}

// Pass 2: rotation-matrix keys become quaternions, with a scale key set when any key is scaled.
void RotationMatricesToQuaternions(MODELLOADDATA *data, MODELLOADANIM *anim, MODELLOADKEYSET *k) {
    // Pass 2 sees the rotation sets pass 1 added, because it walks the lists again. Each column's
    // length is that axis's scale, and the column is divided by it before conversion.
    if (k->kind != MODELKEY_ROTATE_MATRIX || k->dataType != MODELKEY_MATRIX3X3) return;
    const int n = k->keyCount;
    float *quaternions = NewFloats(data, (int64_t)n * 4);
    float *scales = NewFloats(data, (int64_t)n * 3);
    if (!quaternions || !scales) return;
    bool scaled = false;
    for (int i = 0; i < n; ++i) {
        float m[9];
        std::memcpy(m, k->values + i * 9, 36);
        for (int c = 0; c < 3; ++c) {
            const float length = std::sqrt(m[c] * m[c] + m[3 + c] * m[3 + c] + m[6 + c] * m[6 + c]);
            scales[i * 3 + c] = length;
            // A length outside 0.999 to 1.0001 counts as scaled: a column of length 2 creates a
            // scale set, while one of 1.00005 does not.
            if (length < 0.999f || length > 1.0001f) scaled = true;
            // A column of length 0 stays 0 (its scale 0) rather than divide by it.
            if (length != 0.0f)
                for (int r = 0; r < 3; ++r) m[r * 3 + c] /= length;
        }
        MatrixToQuaternion(m, quaternions + i * 4);
    }
    const int before = KeySetBytes(k);
    MODELLOADKEYSET *added = nullptr;
    // If the scale sibling cannot be added, the set stays a rotation-matrix set. Without any
    // scaling, the computed scales are not used.
    if (scaled && !(added = AddSibling(data, anim, k, MODELKEY_VECTOR, MODELKEY_SCALE, scales))) return;
    k->dataType = MODELKEY_QUATERNION_COLUMN;
    k->kind = MODELKEY_ROTATE;
    k->values = quaternions;
    data->keyDataSize += KeySetBytes(k) - before + (added ? KeySetBytes(added) : 0);
}

// Pass 4: a vector track with a still axis becomes three single-axis tracks.
void SplitStillAxes(MODELLOADDATA *data, MODELLOADANIM *anim, MODELLOADKEYSET *k) {
    // A component varies when any key differs from key 0 by more than 0.000001. The single-axis
    // kinds are the vector kind + 1, + 2 and + 3 for X, Y and Z, the same coding MergeAxes looks
    // for.
    if (k->dataType != MODELKEY_VECTOR || k->keyCount <= 1 || AnimSetProtected(anim)) return;
    if (k->kind != MODELKEY_ROTATE && k->kind != MODELKEY_SCALE && k->kind != MODELKEY_TRANSLATE) return;
    const int n = k->keyCount;
    bool varies[3] = {};
    for (int i = 1; i < n; ++i)
        for (int c = 0; c < 3; ++c)
            if (std::fabs(k->values[i * 3 + c] - k->values[c]) > 0.000001f) varies[c] = true;
    // If all three axes move, the vector track is left as it is.
    if (varies[0] && varies[1] && varies[2]) return;
    float *axis[3];
    for (float *&a : axis)
        if (!(a = NewFloats(data, n))) return;
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) axis[c][i] = k->values[i * 3 + c];
    const int before = KeySetBytes(k);
    MODELLOADKEYSET *y = AddSibling(data, anim, k, MODELKEY_FLOAT, (uint8_t)(k->kind + 2), axis[1]);
    MODELLOADKEYSET *z = y ? AddSibling(data, anim, k, MODELKEY_FLOAT, (uint8_t)(k->kind + 3), axis[2]) : nullptr;
    // If the Z set cannot be added, the Y set is removed again, so k stays whole.
    if (!z) {
        if (y) RemoveModelLoadKeySet(data, anim, y);
        return;
    }
    k->dataType = MODELKEY_FLOAT;
    k->kind = (uint8_t)(k->kind + 1);
    k->values = axis[0];
    data->keyDataSize += KeySetBytes(k) + KeySetBytes(y) + KeySetBytes(z) - before;
    // Reduces each axis fully, so a still axis collapses to a single key.
    ReduceModelLoadKeys(data, k, 0);
    ReduceModelLoadKeys(data, y, 0);
    ReduceModelLoadKeys(data, z, 0);
}

// Even timing must match step exactly and start within 0.0000001. Explicit timing must match time
// for time, compared bytewise.
bool SameTiming(const MODELLOADKEYSET *a, const MODELLOADKEYSET *b) {
    if (a->keyCount != b->keyCount || a->timeType != b->timeType) return false;
    if (a->timeType == 0) return a->step == b->step && std::fabs(a->start - b->start) <= 0.0000001f;
    return std::memcmp(a->times, b->times, (size_t)a->keyCount * 4) == 0;
}

// Pass 6: three single-axis tracks of one quantity with one timing become one vector track.
void MergeAxes(MODELLOADDATA *data, MODELLOADANIM *anim) {
    // For each quantity, the first float set found for each axis is used. An axis already reduced
    // to one key no longer matches the moving axes' key count, so it stays split: 30 X keys beside
    // 1 Y key fail SameTiming.
    static const uint8_t kQuantities[3] = {MODELKEY_TRANSLATE, MODELKEY_SCALE, MODELKEY_ROTATE};
    for (uint8_t quantity : kQuantities) {
        MODELLOADKEYSET *axis[3] = {};
        for (MODELLOADKEYSET *k = anim->firstKeySet; k; k = k->nextInAnim)
            for (int c = 0; c < 3; ++c)
                if (!axis[c] && k->dataType == MODELKEY_FLOAT && k->kind == quantity + 1 + c) axis[c] = k;
        if (!axis[0] || !axis[1] || !axis[2]) continue;
        if (!SameTiming(axis[0], axis[1]) || !SameTiming(axis[0], axis[2])) continue;
        const int n = axis[0]->keyCount;
        float *values = NewFloats(data, (int64_t)n * 3);
        if (!values) continue;
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < 3; ++c) values[i * 3 + c] = axis[c]->values[i];
        // The first of the three in the animation's order takes the merged track.
        MODELLOADKEYSET *first = axis[0];
        for (MODELLOADKEYSET *k = anim->firstKeySet; k; k = k->nextInAnim)
            if (k == axis[0] || k == axis[1] || k == axis[2]) {
                first = k;
                break;
            }
        const int before = KeySetBytes(axis[0]) + KeySetBytes(axis[1]) + KeySetBytes(axis[2]);
        for (MODELLOADKEYSET *k : axis)
            if (k != first) RemoveModelLoadKeySet(data, anim, k);
        first->dataType = MODELKEY_VECTOR;
        first->kind = quantity;
        first->values = values;
        data->keyDataSize += KeySetBytes(first) - before;
    }
}

// Only these value types are thinned; others, such as MODELKEY_MATRIX4X3, are left alone.
bool ReducibleType(int dataType) {
    return dataType == MODELKEY_QUATERNION || dataType == MODELKEY_QUATERNION_COLUMN || dataType == MODELKEY_VECTOR ||
           dataType == MODELKEY_MATRIX3X3 || dataType == MODELKEY_FLOAT;
}

}  // namespace

// Returns at once for an unreducible type or no keys. Explicit timing with at least three keys,
// whose gaps all match the first gap within 0.000001, is treated as even.
void ReduceModelLoadKeys(MODELLOADDATA *data, MODELLOADKEYSET *k, int singleKeyOnly) {
    if (!ReducibleType(k->dataType) || k->keyCount <= 0) return;
    const int n = k->keyCount;
    const int size = ModelKeyValueSize(k->dataType);
    const int comps = size / 4;
    bool even = k->timeType == 0;
    if (k->timeType == 1 && n >= 3) {
        even = true;
        const float first = k->times[1] - k->times[0];
        for (int i = 2; i < n && even; ++i)
            if (std::fabs(k->times[i] - k->times[i - 1] - first) > 0.000001f) even = false;
    }

    // Keep the first key; drop each later one the line from the last kept to the next reproduces.
    int *kept = static_cast<int *>(AllocMemBlock((size_t)n * sizeof(int), nullptr, -1));
    if (!kept) return;
    struct FREE {
        int *p;
        ~FREE() { FreeMemBlock(p); }
    } freeKept{kept};
    int keptCount = 0;
    kept[keptCount++] = 0;
    // Greedy: key i is tested against the line from the last kept key to key i + 1. With values 0,
    // 1, 2, 3 evenly timed, key 1 lies on the line from 0 to 2 and key 2 on the line from 0 to 3,
    // so only keys 0 and 3 stay.
    for (int i = 1; i < n - 1; ++i) {
        const int a = kept[keptCount - 1], b = i + 1;
        float rate;
        if (k->timeType == 1) {
            const float span = k->times[b] - k->times[a];
            // Coinciding times give rate 0, so the key is compared with the last kept key alone.
            rate = span != 0.0f ? (k->times[i] - k->times[a]) / span : 0.0f;
        } else {
            rate = (float)(i - a) / (float)(b - a);
        }
        bool near = true;
        for (int c = 0; c < comps && near; ++c) {
            const float va = k->values[a * comps + c], vb = k->values[b * comps + c];
            const float line = va + (vb - va) * rate;
            if (std::fabs(line - k->values[i * comps + c]) > kReduceEpsilon) near = false;
        }
        if (!near) kept[keptCount++] = i;
    }
    if (n > 1) {
        // The last key is kept unless only the first survived and the last holds identical bytes;
        // the track is then constant and one key remains.
        const bool sameAsKept =
            keptCount == 1 && std::memcmp(k->values + (size_t)(n - 1) * comps, k->values, (size_t)size) == 0;
        if (!sameAsKept) kept[keptCount++] = n - 1;
    }

    const int present = n * size;
    // The thinned set is stored with explicit times, at size + 4 bytes per key. It is taken when
    // one key remains, or when keys were dropped and either timing was uneven or it is smaller.
    // For example, 10 even keys of 12 bytes take 120: keeping 5 costs 80 and is taken, keeping 8
    // costs 128 and is not.
    const bool smaller = (int64_t)keptCount * (size + 4) < present;
    bool take = keptCount == 1 || (keptCount < n && (!even || smaller));
    // In single-key mode only a collapse to one key is accepted.
    if (singleKeyOnly && keptCount > 1) take = false;
    if (take) {
        float *values = NewFloats(data, (int64_t)keptCount * comps);
        float *times = NewFloats(data, keptCount);
        // On failure the key set stays unchanged.
        if (!values || !times) return;
        for (int j = 0; j < keptCount; ++j) {
            std::memcpy(values + j * comps, k->values + (size_t)kept[j] * comps, (size_t)size);
            times[j] = KeyTime(k, kept[j]);
        }
        const int before = KeySetBytes(k);
        k->values = values;
        k->times = times;
        k->timeType = 1;
        k->keyCount = keptCount;
        data->keyDataSize += KeySetBytes(k) - before;
        // A single key drops its time and becomes even timing from 0 with step baseTime, and its 4
        // time bytes come off the size.
        if (keptCount == 1) {
            k->timeType = 0;
            k->start = 0.0f;
            k->step = k->baseTime;
            k->times = nullptr;
            data->keyDataSize -= 4;
        }
        return;
    }
    // When not thinned, evenly spaced explicit times become start and step, and n time words come
    // off the size.
    if (even && k->timeType == 1) {
        k->start = k->times[0];
        k->step = k->times[1] - k->times[0];
        k->timeType = 0;
        k->times = nullptr;
        data->keyDataSize -= 4 * n;
    }
}

// Runs passes over every key set in order: split matrices, turn rotation matrices into quaternions
// with scale, collapse constant tracks, split vectors with still axes, collapse again, merge axes
// that still share timing, then reduce every track fully. Each pass walks the lists anew, so it
// sees the sets the previous pass added.
void NormaliseModelLoadKeySets(MODELLOADDATA *data) {
    ForEachKeySet(data, [&](MODELLOADANIM *anim, MODELLOADKEYSET *k) { SplitMatrixKeys(data, anim, k); });
    ForEachKeySet(data, [&](MODELLOADANIM *anim, MODELLOADKEYSET *k) { RotationMatricesToQuaternions(data, anim, k); });
    // Single-key mode: constant tracks shrink to one key before axis splitting, while partly
    // changing tracks keep all their keys.
    ForEachKeySet(data, [&](MODELLOADANIM *, MODELLOADKEYSET *k) { ReduceModelLoadKeys(data, k, 1); });
    ForEachKeySet(data, [&](MODELLOADANIM *anim, MODELLOADKEYSET *k) { SplitStillAxes(data, anim, k); });
    ForEachKeySet(data, [&](MODELLOADANIM *, MODELLOADKEYSET *k) { ReduceModelLoadKeys(data, k, 1); });
    for (MODELLOADANIM *anim = data->firstAnim; anim; anim = anim->next) MergeAxes(data, anim);
    ForEachKeySet(data, [&](MODELLOADANIM *, MODELLOADKEYSET *k) { ReduceModelLoadKeys(data, k, 0); });
    for (MODELLOADANIM *anim = data->firstAnim; anim; anim = anim->next) anim->work = 0;
}
