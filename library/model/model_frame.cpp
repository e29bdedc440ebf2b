/*
 * Computes frame transforms for models: the bind pose of each frame as local, world and inverse
 * world 3x4 matrices, ordered rotation and transform matrices, the parent, child and root links of
 * frames, and the sampling of animation key sets into animation entries at the state's time.
 * SampleFrameAnimation uses one of two paths. The parts path keeps translation, scale, rotation
 * angles or a quaternion with flags telling which differ from neutral; the matrix path builds one
 * 3x4 matrix per entry. The parts path gives way to the matrix path when an angle key pair turns
 * more than a quarter turn or when the state asks for accuracy, and afterwards every entry with a
 * frame marks its model and matrix reference as changed.
 */
#include "library/model/model_frame.h"

#include "library/base/log.h"
#include "library/base/sine_table.h"
#include "library/base/strings.h"

#include <cmath>

namespace {

// Single-precision pi / 2, the quarter-turn limit for angle keys and for the shorter-arc choice in
// Slerp.
constexpr float kHalfPi = 1.5707964f;

bool IsZeroVector(const VEC3 &v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }
bool IsUnitScale(const VEC3 &v) { return v.x == 1.0f && v.y == 1.0f && v.z == 1.0f; }

MAT34 Identity34() { return MAT34{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}}; }

// Orders 0 to 5 pick the builder of that axis order; any other order returns -1 and leaves out as
// it was.
int MakeOrderedRotation44(MAT44 *out, const VEC3 &a, int order) {
    switch (order) {
    case 0: return MakeRotMatrixXYZ(out, a.x, a.y, a.z);
    case 1: return MakeRotMatrixXZY(out, a.x, a.y, a.z);
    case 2: return MakeRotMatrixYZX(out, a.x, a.y, a.z);
    case 3: return MakeRotMatrixYXZ(out, a.x, a.y, a.z);
    case 4: return MakeRotMatrixZXY(out, a.x, a.y, a.z);
    case 5: return MakeRotMatrixZYX(out, a.x, a.y, a.z);
    default: return -1;
    }
}

// The axes of a rotation order, first applied first: 0 x, 1 y, 2 z.
const int kOrderAxes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};

// A column-vector rotation about one axis from its sine and cosine as given.
MAT34 AxisRotation(int axis, float s, float c) {
    MAT34 m = Identity34();
    switch (axis) {
    case 0: m.m[5] = c, m.m[6] = -s, m.m[9] = s, m.m[10] = c; break;
    case 1: m.m[0] = c, m.m[2] = s, m.m[8] = -s, m.m[10] = c; break;
    default: m.m[0] = c, m.m[1] = -s, m.m[4] = s, m.m[5] = c; break;
    }
    return m;
}

// Standard rotation of a unit quaternion (x, y, z, w), column-vector form.
MAT34 QuaternionRotation(float x, float y, float z, float w) {
    // Row-major 3x4: m[row x 4 + column], translation column left 0.
    return MAT34{{1 - 2 * y * y - 2 * z * z, 2 * x * y - 2 * z * w, 2 * x * z + 2 * y * w, 0, 2 * x * y + 2 * z * w,
                  1 - 2 * x * x - 2 * z * z, 2 * y * z - 2 * x * w, 0, 2 * x * z - 2 * y * w, 2 * y * z + 2 * x * w,
                  1 - 2 * x * x - 2 * y * y, 0}};
}

// Kind 7 keys are used as stored; other kinds use the conjugate (x, y and z negated), which for a
// unit quaternion is the inverse rotation.
MAT34 KeyQuaternionRotation(const float *q, int valueKind) {
    if (valueKind == 7) return QuaternionRotation(q[0], q[1], q[2], q[3]);
    return QuaternionRotation(-q[0], -q[1], -q[2], q[3]);
}

// Blends only the 3x3 part element by element without renormalizing; the translation entries stay
// 0 from the identity.
MAT34 LerpRotation(const MAT34 &a, const MAT34 &b, float t) {
    MAT34 r = Identity34();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i * 4 + j] = a.m[i * 4 + j] + (b.m[i * 4 + j] - a.m[i * 4 + j]) * t;
    return r;
}

// Floats per key: 4 for quaternion kinds 0 and 7, 3 for vector kind 1, 1 for every other kind.
int ValuesPerKey(int valueKind) {
    switch (valueKind) {
    case 0:
    case 7: return 4;
    case 1: return 3;
    default: return 1;
    }
}

// The key k, its successor (key 0 after the last) and the rate between them.
struct KEYSPAN {
    const float *key, *next;
    float rate;
};

// The key index is clamped into 0..n-1; timing 1 reads key times from the times array, other
// timings place key k at start + k x step; example: start 0, step 10, key 2, time 25 gives from 20
// and rate 0.5.
KEYSPAN SpanOf(const MV1KEYREF &ref, float time) {
    const MV1KEYSET &s = *ref.keySet;
    const int n = s.keyCount, per = ValuesPerKey(s.valueKind);
    int k = ref.key < 0 ? 0 : ref.key >= n ? n - 1 : ref.key;
    const int next = k + 1 == n ? 0 : k + 1;
    float t = 0.0f;
    // On the last key the successor wraps to key 0 with rate 0, so the last value is held.
    if (k + 1 != n) {
        float from, length;
        if (s.timing == 1) {
            from = s.times[k];
            length = s.times[k + 1] - s.times[k];
        } else {
            from = (float)k * s.step + s.start;
            length = s.step;
        }
        // A zero length gives rate 0; the rate is clamped at 0 from below only, so a time past the
        // next key extrapolates.
        t = length != 0.0f ? (time - from) / length : 0.0f;
        if (t < 0.0f) t = 0.0f;
    }
    return KEYSPAN{s.values + (size_t)k * per, s.values + (size_t)next * per, t};
}

void Slerp(const float *a, const float *b, float t, float *out) {
    // When the dot product is 1 or more in magnitude there is no angle to interpolate, and a is
    // returned as it is.
    const float d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    if (1.0f - d * d <= 0.0f || d > 1.0f) {
        for (int i = 0; i < 4; ++i) out[i] = a[i];
        return;
    }
    float theta = AcosFloat(d);
    float sign = 1.0f;
    // For quaternions more than a quarter turn apart, the angle comes from -d and b's weight is
    // negated, so the shorter arc is used.
    if (d < 0.0f && theta > kHalfPi) {
        theta = AcosFloat(-d);
        sign = -1.0f;
    }
    const float s = std::sin(theta);
    // Example: a = (0,0,0,1), b = (0,0,0.7071,0.7071), t 0.5: theta pi/4, both weights 0.5412,
    // result (0,0,0.3827,0.9239), half of the 90 degree turn about z.
    const float ka = std::sin((1.0f - t) * theta) / s, kb = sign * std::sin(t * theta) / s;
    for (int i = 0; i < 4; ++i) out[i] = a[i] * ka + b[i] * kb;
}

// True when one key step changes an angle by more than pi/2 either way.
bool BeyondQuarterTurn(float d) { return d < -kHalfPi || d > kHalfPi; }

float &Component(VEC3 &v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

// The entry's starting parts: its frame's own, or the neutral ones.
void StartParts(MV1ANIMENTRY &e) {
    // Without a frame the entry keeps its previous rotationOrder.
    if (e.frameState) {
        const MV1FRAME &f = *e.frameState->base;
        e.translation = f.translation;
        e.scale = f.scale;
        e.rotation = f.rotation;
        e.rotationOrder = f.rotationOrder;
        for (int i = 0; i < 4; ++i) e.quaternion[i] = f.quaternion[i];
    } else {
        e.translation = VEC3{0, 0, 0};
        e.scale = VEC3{1, 1, 1};
        e.rotation = VEC3{0, 0, 0};
        e.quaternion[0] = e.quaternion[1] = e.quaternion[2] = 0.0f;
        e.quaternion[3] = 1.0f;
    }
}

// Entries without a frame change nothing; otherwise the model's drawStateValid is cleared and the
// frame's matrix reference marked.
void MarkEntryChanged(MV1ANIMENTRY &e) {
    if (!e.frameState) return;
    e.frameState->model->drawStateValid = 0;
    MarkBitRangeChanged(&e.frameState->matrixRef);
}

// The parts path over every entry; false when a rotation key pair turns too far for angles.
bool SampleParts(MV1ANIMSTATE *state) {
    for (int i = 0; i < state->entryCount; ++i) {
        MV1ANIMENTRY &e = state->entries[i];
        StartParts(e);
        // Stays -1 without a quaternion key; the last quaternion key set read decides the flag
        // kind.
        int quaternionKind = -1;
        for (int r = 0; r < e.keyRefCount; ++r) {
            MV1KEYREF &ref = e.keyRefs[r];
            const MV1KEYSET &s = *ref.keySet;
            // Key sets without keys are skipped and leave the starting parts in place.
            if (s.keyCount <= 0) continue;
            const KEYSPAN span = SpanOf(ref, state->time);
            switch (s.valueKind) {
            case 0:
            case 7:
                Slerp(span.key, span.next, span.rate, e.quaternion);
                quaternionKind = s.valueKind;
                break;
            case 1: {
                VEC3 v;
                for (int c = 0; c < 3; ++c) {
                    const float d = span.next[c] - span.key[c];
                    // Only angle targets are checked, 0 for the whole vector and 1 to 3 per axis;
                    // a too large step returns false at once, and the caller reruns every entry on
                    // the matrix path from the starting parts.
                    if (s.target == 0 && BeyondQuarterTurn(d)) return false;
                    Component(v, c) = span.key[c] + span.rate * d;
                }
                // Target 0 is rotation, 5 scale and 10 translation; any other target of a vector
                // key is ignored.
                VEC3 *part = s.target == 0    ? &e.rotation
                             : s.target == 5  ? &e.scale
                             : s.target == 10 ? &e.translation
                                              : nullptr;
                if (!part) break;
                // Additive states add the key value to the frame's starting part instead of
                // replacing it.
                if (state->additive) AddVector(part, part, &v);
                else *part = v;
                break;
            }
            case 5: {
                const float d = span.next[0] - span.key[0];
                if (s.target >= 1 && s.target <= 3 && BeyondQuarterTurn(d)) return false;
                const float v = span.key[0] + span.rate * d;
                float *part = nullptr;
                // Targets 1-3, 6-8 and 11-13 pick x, y or z of rotation, scale and translation;
                // target 12, for example, is translation.y.
                if (s.target >= 1 && s.target <= 3) part = &Component(e.rotation, s.target - 1);
                else if (s.target >= 6 && s.target <= 8) part = &Component(e.scale, s.target - 6);
                else if (s.target >= 11 && s.target <= 13) part = &Component(e.translation, s.target - 11);
                if (part) {
                    *part = state->additive ? *part + v : v;
                } else if (s.target == 18) {
                    ref.lastValue = v;
                    if (e.frameState && ref.shape >= 0 && ref.shape < e.frameState->base->shapeCount)
                        e.frameState->shapeWeights[ref.shape] = v;
                }
                break;
            }
            default: break;
            }
        }
        // Each part sets its flag only when it differs from neutral; a non-identity quaternion
        // replaces the rotation flag, its kind choosing row or column form.
        uint32_t flags = 0;
        if (!IsZeroVector(e.translation)) flags |= MV1_PARTS_TRANSLATE;
        if (!IsUnitScale(e.scale)) flags |= MV1_PARTS_SCALE;
        if (!IsZeroVector(e.rotation)) flags |= MV1_PARTS_ROTATE;
        const bool identity =
            e.quaternion[0] == 0 && e.quaternion[1] == 0 && e.quaternion[2] == 0 && e.quaternion[3] == 1;
        if (quaternionKind == 0 && !identity) flags |= MV1_PARTS_QUATERNION_ROW;
        if (quaternionKind == 7 && !identity) flags |= MV1_PARTS_QUATERNION_COLUMN;
        if (flags & (MV1_PARTS_QUATERNION_ROW | MV1_PARTS_QUATERNION_COLUMN)) flags &= ~MV1_PARTS_ROTATE;
        e.flags = flags;
    }
    return true;
}

// The matrix path: rotations interpolated element by element.
void SampleMatrices(MV1ANIMSTATE *state) {
    // Rotation keys are kept as spans rather than values so the matrices of both keys can be
    // blended; scale and translation are interpolated at once and never added, whatever additive
    // says.
    const float *table = GetSineTable();
    for (int i = 0; i < state->entryCount; ++i) {
        MV1ANIMENTRY &e = state->entries[i];
        StartParts(e);
        // A null key with rate -1 marks an unused span.
        const KEYSPAN none{nullptr, nullptr, -1.0f};
        KEYSPAN vectorKey = none, quaternionKey = none, axisKey[3] = {none, none, none};
        int quaternionKind = 0;
        for (int r = 0; r < e.keyRefCount; ++r) {
            MV1KEYREF &ref = e.keyRefs[r];
            const MV1KEYSET &s = *ref.keySet;
            if (s.keyCount <= 0) continue;
            const KEYSPAN span = SpanOf(ref, state->time);
            if (s.valueKind == 0 || s.valueKind == 7) {
                quaternionKey = span;
                quaternionKind = s.valueKind;
            } else if (s.valueKind == 1) {
                VEC3 v{span.key[0] + span.rate * (span.next[0] - span.key[0]),
                       span.key[1] + span.rate * (span.next[1] - span.key[1]),
                       span.key[2] + span.rate * (span.next[2] - span.key[2])};
                if (s.target == 0) vectorKey = span;
                else if (s.target == 5) e.scale = v;
                else if (s.target == 10) e.translation = v;
            } else if (s.valueKind == 5) {
                const float v = span.key[0] + span.rate * (span.next[0] - span.key[0]);
                if (s.target >= 1 && s.target <= 3) axisKey[s.target - 1] = span;
                else if (s.target >= 6 && s.target <= 8) Component(e.scale, s.target - 6) = v;
                else if (s.target >= 11 && s.target <= 13) Component(e.translation, s.target - 11) = v;
                else if (s.target == 18) {
                    ref.lastValue = v;
                    if (e.frameState && ref.shape >= 0 && ref.shape < e.frameState->base->shapeCount)
                        e.frameState->shapeWeights[ref.shape] = v;
                }
            }
        }
        // The rotation comes from the first that applies: a vector angle key, no rotation key at
        // all (the starting angles), per-axis keys, then the quaternion key.
        const bool anyAxis = axisKey[0].key || axisKey[1].key || axisKey[2].key;
        MAT34 m;
        if (vectorKey.key) {
            MAT34 a, b;
            const VEC3 ka{vectorKey.key[0], vectorKey.key[1], vectorKey.key[2]};
            const VEC3 kb{vectorKey.next[0], vectorKey.next[1], vectorKey.next[2]};
            MakeOrderedRotation3x4(&a, &ka, e.rotationOrder);
            MakeOrderedRotation3x4(&b, &kb, e.rotationOrder);
            m = LerpRotation(a, b, vectorKey.rate);
        } else if (!quaternionKey.key && !anyAxis) {
            if (IsZeroVector(e.rotation)) m = Identity34();
            else MakeOrderedRotation3x4(&m, &e.rotation, e.rotationOrder);
        } else if (anyAxis) {
            MAT34 axes[3];
            for (int a = 0; a < 3; ++a) {
                float s, c;
                if (axisKey[a].key) {
                    // Per-axis keys blend the table sine and cosine of both keys, the cosine read
                    // a quarter of the table ahead with the index masked by SINETABLE_SIZE - 1;
                    // axes without a key use the starting angle.
                    const int i0 = SineTableIndex(axisKey[a].key[0]), i1 = SineTableIndex(axisKey[a].next[0]);
                    const float s0 = table[i0], c0 = table[(i0 + SINETABLE_SIZE / 4) & (SINETABLE_SIZE - 1)];
                    const float s1 = table[i1], c1 = table[(i1 + SINETABLE_SIZE / 4) & (SINETABLE_SIZE - 1)];
                    s = s0 + (s1 - s0) * axisKey[a].rate;
                    c = c0 + (c1 - c0) * axisKey[a].rate;
                } else {
                    LookupSinCos(&s, Component(e.rotation, a), &c);
                }
                axes[a] = AxisRotation(a, s, c);
            }
            // An order outside 0..5 falls back to 0; the axis matrices are combined in kOrderAxes
            // order.
            const int order = e.rotationOrder >= 0 && e.rotationOrder < 6 ? e.rotationOrder : 0;
            m = axes[kOrderAxes[order][0]];
            MultiplyMatrix3x4(&axes[kOrderAxes[order][1]], &m, &m);
            MultiplyMatrix3x4(&axes[kOrderAxes[order][2]], &m, &m);
        } else {
            m = LerpRotation(KeyQuaternionRotation(quaternionKey.key, quaternionKind),
                             KeyQuaternionRotation(quaternionKey.next, quaternionKind), quaternionKey.rate);
        }
        m.m[3] = e.translation.x;
        m.m[7] = e.translation.y;
        m.m[11] = e.translation.z;
        // Scaling each column multiplies the rotation by the scale on the right, so in
        // column-vector form scale applies before rotation.
        if (!IsUnitScale(e.scale))
            for (int row = 0; row < 3; ++row) {
                m.m[row * 4 + 0] *= e.scale.x;
                m.m[row * 4 + 1] *= e.scale.y;
                m.m[row * 4 + 2] *= e.scale.z;
            }
        e.matrix = m;
        e.flags = MV1_PARTS_MATRIX;
    }
}

}  // namespace

// An order outside 0..5 writes the identity and returns -1.
int MakeOrderedRotation3x4(MAT34 *out, const VEC3 *a, int order) {
    switch (order) {
    case 0: return MakeRotMatrix3x4XYZ(out, a->x, a->y, a->z);
    case 1: return MakeRotMatrix3x4XZY(out, a->x, a->y, a->z);
    case 2: return MakeRotMatrix3x4YZX(out, a->x, a->y, a->z);
    case 3: return MakeRotMatrix3x4YXZ(out, a->x, a->y, a->z);
    case 4: return MakeRotMatrix3x4ZXY(out, a->x, a->y, a->z);
    case 5: return MakeRotMatrix3x4ZYX(out, a->x, a->y, a->z);
    default: *out = Identity34(); return -1;
    }
}

// Products are taken in the order scale, rotation, optional pre-rotation (always XYZ),
// translation; a bad order returns -1 with out holding only the scale.
int MakeOrderedTransformMatrix(const VEC3 *rotation, const VEC3 *scale, const VEC3 *translation,
                               const VEC3 *preRotation, MAT44 *out, int order) {
    MakeScaleMatrix(out, scale->x, scale->y, scale->z);
    MAT44 m;
    if (MakeOrderedRotation44(&m, *rotation, order) != 0) return -1;
    MakeProductMatrix(out, out, &m);
    if (preRotation) {
        MakeRotMatrixXYZ(&m, preRotation->x, preRotation->y, preRotation->z);
        MakeProductMatrix(out, out, &m);
    }
    MakeTranslateMatrix(&m, translation->x, translation->y, translation->z);
    MakeProductMatrix(out, out, &m);
    return 0;
}

// Reads the parent's bindWorld as computed earlier in this loop, so a parent needs a lower index
// than its children; returns -1 if any inverse failed, after processing every frame.
int SetupFrameBindMatrices(MV1BASE *base) {
    int result = 0;
    for (int i = 0; i < base->frameCount; ++i) {
        MV1FRAME &f = base->frames[i];
        MAT44 local;
        // The local kind records the simplest form that fits: full transform, translation only, or
        // identity.
        if (!IsZeroVector(f.rotation) || !IsUnitScale(f.scale)) {
            f.localKind = MV1_LOCAL_FULL;
            MakeOrderedTransformMatrix(&f.rotation, &f.scale, &f.translation, nullptr, &local, f.rotationOrder);
        } else if (!IsZeroVector(f.translation)) {
            f.localKind = MV1_LOCAL_TRANSLATE;
            MakeTranslateMatrix(&local, f.translation.x, f.translation.y, f.translation.z);
        } else {
            f.localKind = MV1_LOCAL_IDENTITY;
            MakeIdentityMatrix(&local);
        }
        ConvertMatrixTo3x4(&f.local, &local);
        MAT44 world = local;
        if (f.parent) {
            MAT44 parent;
            ConvertMatrix3x4To4x4(&parent, &f.parent->bindWorld);
            // The frame's world is its local matrix times its parent's world.
            MakeProductMatrix(&world, &local, &parent);
        }
        ConvertMatrixTo3x4(&f.bindWorld, &world);
        MAT44 inverse;
        if (MakeInverseMatrix(&inverse, &world) != 0) {
            // The inverse is unusable: the identity at least keeps skinning finite.
            WriteLogFmt("フレーム %s のバインド行列の逆行列が作成できませんでした", f.name ? f.name : "");
            MakeIdentityMatrix(&inverse);
            result = -1;
        }
        ConvertMatrixTo3x4(&f.inverseBindWorld, &inverse);
    }
    return result;
}

// Returns at once while done is set; with accurate set SampleParts is not called at all.
int SampleFrameAnimation(MV1ANIMSTATE *state) {
    if (state->done) return 0;
    if (state->accurate || !SampleParts(state)) SampleMatrices(state);
    for (int i = 0; i < state->entryCount; ++i) MarkEntryChanged(state->entries[i]);
    state->done = 1;
    return 0;
}

void LinkModelFrame(MV1BASE *base, MV1FRAME &f, MV1FRAME *parent) {
    // A child is appended after its parent's last child; its own next is set when a later sibling
    // is appended.
    if (parent) {
        f.parent = parent;
        f.prev = parent->lastChild;
        if (parent->lastChild) parent->lastChild->next = &f;
        else parent->firstChild = &f;
        parent->lastChild = &f;
        ++parent->childCount;
        return;
    }
    // Frames are linked in index order, so the last root is the root of the frame before.
    MV1FRAME *last = f.index > 0 ? &base->frames[f.index - 1] : nullptr;
    while (last && last->parent) last = last->parent;
    // The new root follows the latest root in the chain; the first root of a base becomes
    // firstRoot.
    f.prev = last;
    if (last) last->next = &f;
    else base->firstRoot = &f;
    ++base->rootCount;
}
