/*
 * Builds and applies 4x4 and 3x4 float matrices, vectors and rectangles. MAT44 uses row vectors: a
 * point multiplies from the left, translation sits in m[12..14], and a product a × b applies a
 * first. MAT34 is the column form, with translation in m[3], m[7] and m[11], and
 * ConvertMatrixTo3x4 and ConvertMatrix3x4To4x4 transpose between the two. The six-order rotation
 * builders share Composite, and the six Euler decoders share MatrixToEuler, driven by an EulerRule
 * table of element reads. g_math holds the screen size behind the projections' default aspect.
 * Most MAT44 and VEC3 calls return -1 for a null pointer, while the 3x4 calls and ClipRect must
 * not be given null.
 */
#include "library/base/vecmath.h"

#include <cmath>

#include "library/base/sine_table.h"
#include "library/base/strings.h"

namespace {

// The middle angle reported at gimbal lock.
constexpr float kHalfPi = 1.5707964f;

// Until SetMatrixScreenSize is called, 640 × 480 gives an aspect of 0.75.
struct MATHSTATE {
    int screenWidth = 640;
    int screenHeight = 480;
};
MATHSTATE g_math;

// Rotation orders as the three axes in the order they apply.
enum Axis { kX, kY, kZ };
enum OrderCode { kXYZ, kXZY, kYXZ, kYZX, kZXY, kZYX };
// code picks the Composite case; first, middle and last name the angle slot each step fills when
// decoding.
struct Order {
    OrderCode code;
    Axis first, middle, last;
};
constexpr Order kOrderXYZ{kXYZ, kX, kY, kZ}, kOrderXZY{kXZY, kX, kZ, kY}, kOrderYXZ{kYXZ, kY, kX, kZ},
    kOrderYZX{kYZX, kY, kZ, kX}, kOrderZXY{kZXY, kZ, kX, kY}, kOrderZYX{kZYX, kZ, kY, kX};

// R1 x R2 x R3 of the single-axis rotations in row form, written out: r[row * 3 + column].
// clang-format off
void Composite(OrderCode order, const float s[3], const float c[3], float r[9]) {
    // With one angle non-zero each case reduces to that axis's single matrix: kXYZ with only x
    // gives r[4] = r[8] = cos x, r[5] = sin x, r[7] = -sin x, as in MakeRotXMatrix.
    const float sx = s[kX], cx = c[kX], sy = s[kY], cy = c[kY], sz = s[kZ], cz = c[kZ];
    switch (order) {
    case kXYZ:
        r[0] = cy*cz;
        r[1] = cy*sz;
        r[2] = -sy;
        r[3] = -cx*sz + cz*sx*sy;
        r[4] = cx*cz + sx*sy*sz;
        r[5] = cy*sx;
        r[6] = cx*cz*sy + sx*sz;
        r[7] = cx*sy*sz - cz*sx;
        r[8] = cx*cy;
        break;
    case kXZY:
        r[0] = cy*cz;
        r[1] = sz;
        r[2] = -cz*sy;
        r[3] = -cx*cy*sz + sx*sy;
        r[4] = cx*cz;
        r[5] = cx*sy*sz + cy*sx;
        r[6] = cx*sy + cy*sx*sz;
        r[7] = -cz*sx;
        r[8] = cx*cy - sx*sy*sz;
        break;
    case kYXZ:
        r[0] = cy*cz - sx*sy*sz;
        r[1] = cy*sz + cz*sx*sy;
        r[2] = -cx*sy;
        r[3] = -cx*sz;
        r[4] = cx*cz;
        r[5] = sx;
        r[6] = cy*sx*sz + cz*sy;
        r[7] = -cy*cz*sx + sy*sz;
        r[8] = cx*cy;
        break;
    case kYZX:
        r[0] = cy*cz;
        r[1] = cx*cy*sz + sx*sy;
        r[2] = -cx*sy + cy*sx*sz;
        r[3] = -sz;
        r[4] = cx*cz;
        r[5] = cz*sx;
        r[6] = cz*sy;
        r[7] = cx*sy*sz - cy*sx;
        r[8] = cx*cy + sx*sy*sz;
        break;
    case kZXY:
        r[0] = cy*cz + sx*sy*sz;
        r[1] = cx*sz;
        r[2] = cy*sx*sz - cz*sy;
        r[3] = -cy*sz + cz*sx*sy;
        r[4] = cx*cz;
        r[5] = cy*cz*sx + sy*sz;
        r[6] = cx*sy;
        r[7] = -sx;
        r[8] = cx*cy;
        break;
    case kZYX:
        r[0] = cy*cz;
        r[1] = cx*sz + cz*sx*sy;
        r[2] = -cx*cz*sy + sx*sz;
        r[3] = -cy*sz;
        r[4] = cx*cz - sx*sy*sz;
        r[5] = cx*sy*sz + cz*sx;
        r[6] = sy;
        r[7] = -cy*sx;
        r[8] = cx*cy;
        break;
    }
}
// clang-format on

int MakeRot44(MAT44 *out, Order order, float x, float y, float z) {
    // The 3x3 goes into the upper left of a zeroed matrix, so translation stays 0 and only m[15]
    // must be set.
    if (!out) return -1;
    float s[3], c[3];
    SinCosFloat(x, &s[kX], &c[kX]);
    SinCosFloat(y, &s[kY], &c[kY]);
    SinCosFloat(z, &s[kZ], &c[kZ]);
    float r[9];
    Composite(order.code, s, c, r);
    MAT44 m{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m.m[i * 4 + j] = r[i * 3 + j];
    m.m[15] = 1;
    *out = m;
    return 0;
}

// Same product as MakeRot44, but with sines and cosines from LookupSinCos and out written without
// a null test.
int MakeRot34(MAT34 *out, Order order, float x, float y, float z) {
    float s[3], c[3];
    LookupSinCos(&s[kX], x, &c[kX]);
    LookupSinCos(&s[kY], y, &c[kY]);
    LookupSinCos(&s[kZ], z, &c[kZ]);
    float r[9];
    Composite(order.code, s, c, r);
    MAT34 m{};
    // Column-vector form: the transpose of the row form.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m.m[i * 4 + j] = r[j * 3 + i];
    *out = m;
    return 0;
}

// One member of the Euler family: which elements hold what, for one order. Each (sign, index)
// pair reads sign x m[index].
struct Term {
    float sign;
    int index;
};
// Indices address a MAT44 as MakeRot44 lays it out: Composite's r[row * 3 + column] lands in m[row
// * 4 + column].
struct EulerRule {
    Order order;
    Term tested;                  // + or - the middle angle's sine
    Term firstY, firstX;          // first angle = atan2(firstY, firstX)
    Term lastY, lastX;            // last angle = atan2(lastY, lastX)
    Term cosOverCos, cosOverSin;  // middle cosine times cos(last), times sin(last)
    Term lockY, lockX;            // last angle at lock
};

// For XYZ, tested reads -m[2] = sin y, first is atan2(m[6], m[10]) = atan2(cos y sin x, cos y cos
// x) = x, and last is atan2(m[1], m[0]) = z.
constexpr EulerRule kEulerXYZ{kOrderXYZ, {-1, 2}, {1, 6}, {1, 10}, {1, 1}, {1, 0}, {1, 0}, {1, 1}, {-1, 4}, {1, 5}};
constexpr EulerRule kEulerXZY{kOrderXZY, {1, 1}, {-1, 9}, {1, 5}, {-1, 2}, {1, 0}, {1, 0}, {-1, 2}, {1, 8}, {1, 10}};
constexpr EulerRule kEulerYXZ{kOrderYXZ, {1, 6}, {-1, 2}, {1, 10}, {-1, 4}, {1, 5}, {1, 5}, {-1, 4}, {1, 1}, {1, 0}};
constexpr EulerRule kEulerYZX{kOrderYZX, {-1, 4}, {1, 8}, {1, 0}, {1, 6}, {1, 5}, {1, 5}, {1, 6}, {-1, 9}, {1, 10}};
constexpr EulerRule kEulerZXY{kOrderZXY, {-1, 9}, {1, 1}, {1, 5}, {1, 8}, {1, 10}, {1, 10}, {1, 8}, {-1, 2}, {1, 0}};
constexpr EulerRule kEulerZYX{kOrderZYX, {1, 8}, {-1, 4}, {1, 0}, {-1, 9}, {1, 10}, {1, 10}, {-1, 9}, {1, 6}, {1, 5}};

// sign is ±1 and undoes the negation where Composite writes an element negated.
inline float Read(const MAT44 *m, Term t) { return t.sign * m->m[t.index]; }

int MatrixToEuler(const EulerRule &rule, const MAT44 *in, float *x, float *y, float *z) {
    if (!in) return -1;
    float angles[3];
    int result = 0;
    const float tested = Read(in, rule.tested);
    const float size = std::fabs(tested);
    // |tested| at 1 means the middle cosine is 0, where first and last turn about one axis and
    // cannot be told apart; the window allows for float rounding.
    if (size > 0.99999f && size < 1.000001f) {
        angles[rule.order.first] = 0;
        angles[rule.order.middle] = tested > 0.5f ? kHalfPi : -kHalfPi;
        // first is set to 0 and last takes the whole turn: an XYZ matrix from x 0.2, y π/2, z 0.5
        // decodes as x 0, y π/2, z 0.3, which builds the same matrix.
        angles[rule.order.last] = std::atan2(Read(in, rule.lockY), Read(in, rule.lockX));
        // The angles are still written; -1 only reports the lock.
        result = -1;
    } else {
        const float first = std::atan2(Read(in, rule.firstY), Read(in, rule.firstX));
        const float last = std::atan2(Read(in, rule.lastY), Read(in, rule.lastX));
        const float cosLast = std::cos(last);
        // Divides by whichever of cos(last) and sin(last) is not near 0 to recover the middle
        // cosine: for XYZ, m[0] = cos y cos z over cos z.
        const float c = std::fabs(cosLast) < 1e-6f ? Read(in, rule.cosOverSin) / std::sin(last)
                                                   : Read(in, rule.cosOverCos) / cosLast;
        angles[rule.order.first] = first;
        // atan2 of the middle sine and cosine keeps precision near ±π/2, where asin alone would
        // not.
        angles[rule.order.middle] = std::atan2(tested, c);
        angles[rule.order.last] = last;
    }
    // Each output pointer may be null to skip that angle.
    if (x != nullptr) *x = angles[kX];
    if (y != nullptr) *y = angles[kY];
    if (z != nullptr) *z = angles[kZ];
    return result;
}

// Height over width: 640 × 480 gives 0.75, and a width of 0 or less falls back to 0.75 without
// dividing.
float ScreenAspect() {
    return g_math.screenWidth > 0 ? static_cast<float>(g_math.screenHeight) / static_cast<float>(g_math.screenWidth)
                                  : 0.75f;
}

}  // namespace

// ---- 4x4 --------------------------------------------------------------------------

int MakeIdentityMatrix(MAT44 *out) {
    if (!out) return -1;
    static const MAT44 kIdentity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    *out = kIdentity;
    return 0;
}

int MakeProductMatrix(MAT44 *out, const MAT44 *a, const MAT44 *b) {
    if (!out || !a || !b) return -1;
    // Built in a local, so out may be the same matrix as a or b.
    MAT44 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i * 4 + j] = a->m[i * 4] * b->m[j] + a->m[i * 4 + 1] * b->m[4 + j] + a->m[i * 4 + 2] * b->m[8 + j] +
                             a->m[i * 4 + 3] * b->m[12 + j];
    *out = r;
    return 0;
}

int MakeTransposedMatrix(MAT44 *out, const MAT44 *in) {
    if (!out || !in) return -1;
    // The local copy lets out and in be one matrix.
    MAT44 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i * 4 + j] = in->m[j * 4 + i];
    *out = r;
    return 0;
}

int MakeInverseMatrix(MAT44 *out, const MAT44 *in) {
    if (!out || !in) return -1;
    // Works in double so the long cofactor sums lose less precision.
    double a[16];
    for (int i = 0; i < 16; ++i) a[i] = in->m[i];
    // Cofactors, already transposed (the adjugate).
    double inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] -
              a[8] * a[2] * a[5];
    // Expansion along the first row, using the cofactors held in inv[0], inv[4], inv[8] and
    // inv[12].
    const double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    const float detFloat = static_cast<float>(det);
    // The determinant narrowed to float must reach 1e-7 in size, so a uniform scale of 0.004 (det
    // 6.4e-8) is refused, and out is left untouched.
    if (detFloat > -1e-7f && detFloat < 1e-7f) return -1;
    for (int i = 0; i < 16; ++i) out->m[i] = static_cast<float>(inv[i] / detFloat);
    return 0;
}

int MakeScaleMatrix(MAT44 *out, float sx, float sy, float sz) {
    if (!out) return -1;
    MakeIdentityMatrix(out);
    out->m[0] = sx;
    out->m[5] = sy;
    out->m[10] = sz;
    return 0;
}

int MakeTranslateMatrix(MAT44 *out, float x, float y, float z) {
    if (!out) return -1;
    MakeIdentityMatrix(out);
    // Translation goes in the fourth row, where TransformVector adds it.
    out->m[12] = x;
    out->m[13] = y;
    out->m[14] = z;
    return 0;
}

// The point (0, 1, 0) goes to (0, cos, sin): a positive angle turns y toward z.
int MakeRotXMatrix(MAT44 *out, float angle) {
    if (!out) return -1;
    float s, c;
    SinCosFloat(angle, &s, &c);
    *out = MAT44{{1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1}};
    return 0;
}

// The point (1, 0, 0) goes to (cos, 0, -sin): a positive angle turns x toward -z.
int MakeRotYMatrix(MAT44 *out, float angle) {
    if (!out) return -1;
    float s, c;
    SinCosFloat(angle, &s, &c);
    *out = MAT44{{c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1}};
    return 0;
}

// The point (1, 0, 0) goes to (cos, sin, 0): a positive angle turns x toward y.
int MakeRotZMatrix(MAT44 *out, float angle) {
    if (!out) return -1;
    float s, c;
    SinCosFloat(angle, &s, &c);
    *out = MAT44{{c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    return 0;
}

// Each name lists the axes in the order they turn the point.
int MakeRotMatrixXYZ(MAT44 *out, float x, float y, float z) { return MakeRot44(out, kOrderXYZ, x, y, z); }
int MakeRotMatrixXZY(MAT44 *out, float x, float y, float z) { return MakeRot44(out, kOrderXZY, x, y, z); }
int MakeRotMatrixYXZ(MAT44 *out, float x, float y, float z) { return MakeRot44(out, kOrderYXZ, x, y, z); }
int MakeRotMatrixYZX(MAT44 *out, float x, float y, float z) { return MakeRot44(out, kOrderYZX, x, y, z); }
int MakeRotMatrixZXY(MAT44 *out, float x, float y, float z) { return MakeRot44(out, kOrderZXY, x, y, z); }
int MakeRotMatrixZYX(MAT44 *out, float x, float y, float z) { return MakeRot44(out, kOrderZYX, x, y, z); }

// Each decoder returns -1 at gimbal lock, with the angles still written.
int MatrixToEulerXYZ(const MAT44 *in, float *x, float *y, float *z) { return MatrixToEuler(kEulerXYZ, in, x, y, z); }
int MatrixToEulerXZY(const MAT44 *in, float *x, float *y, float *z) { return MatrixToEuler(kEulerXZY, in, x, y, z); }
int MatrixToEulerYXZ(const MAT44 *in, float *x, float *y, float *z) { return MatrixToEuler(kEulerYXZ, in, x, y, z); }
int MatrixToEulerYZX(const MAT44 *in, float *x, float *y, float *z) { return MatrixToEuler(kEulerYZX, in, x, y, z); }
int MatrixToEulerZXY(const MAT44 *in, float *x, float *y, float *z) { return MatrixToEuler(kEulerZXY, in, x, y, z); }
int MatrixToEulerZYX(const MAT44 *in, float *x, float *y, float *z) { return MatrixToEuler(kEulerZYX, in, x, y, z); }

int MakePerspectiveMatrix(MAT44 *out, float fieldOfView, float nearZ, float farZ, float aspect) {
    if (!out) return -1;
    // A negative aspect takes the screen's height over width.
    if (aspect < 0) aspect = ScreenAspect();
    const float half = fieldOfView / 2;
    const float depth = farZ - nearZ;
    float s, c;
    SinCosFloat(half, &s, &c);
    // A zero depth range or a zero half-angle sine would divide by zero; -1 leaves out untouched.
    if (std::fabs(depth) < 0.0001f || std::fabs(s) < 0.0001f) return -1;
    const float cot = c / s;
    // z maps to q(z - near), divided later by w = z: near 1, far 101 gives q = 1.01, so far yields
    // 101 × 1.01 - 1.01 = 101, and 101 / 101 = 1.
    const float q = farZ / depth;
    *out = MAT44{};
    out->m[0] = cot * aspect;
    out->m[5] = cot;
    out->m[10] = q;
    // Copies view z into w for the perspective divide.
    out->m[11] = 1;
    out->m[14] = -q * nearZ;
    return 0;
}

int MakeOrthographicMatrix(MAT44 *out, float height, float nearZ, float farZ, float aspect) {
    if (!out) return -1;
    if (aspect < 0) aspect = ScreenAspect();
    if (std::fabs(nearZ - farZ) < 0.0001f) return -1;
    // Height 480 at aspect 0.75 gives width 640, and the view spans ±width/2 by ±height/2.
    const float width = height / aspect;
    *out = MAT44{};
    out->m[0] = 2 / width;
    out->m[5] = 2 / height;
    out->m[10] = 1 / (farZ - nearZ);
    // z maps to (z - near) / (far - near), 0 at near and 1 at far.
    out->m[14] = nearZ / (nearZ - farZ);
    out->m[15] = 1;
    return 0;
}

int MakeViewportMatrix(MAT44 *out, float x, float y, float width, float height) {
    if (!out) return -1;
    *out = MAT44{};
    // Device x and y in -1..1 become pixels around (x, y) with y flipped: width 640, height 480, x
    // 320, y 240 send (-1, 1) to (0, 0).
    out->m[0] = width * 0.5f;
    out->m[5] = height * -0.5f;
    out->m[10] = 1;
    out->m[15] = 1;
    out->m[12] = x;
    out->m[13] = y;
    out->m[14] = 0;
    return 0;
}

int MakeLookAtMatrix(MAT44 *out, const VEC3 *eye, const VEC3 *target, const VEC3 *up) {
    if (!out || !eye || !target || !up) return -1;
    const VEC3 e = *eye;
    VEC3 x, y, z;
    // z runs from eye to target, x = up × z and y = z × x complete the frame before normalising;
    // an up parallel to the view gives a zero x and y.
    SubtractVector(&z, target, &e);
    CrossVectors(&x, up, &z);
    CrossVectors(&y, &z, &x);
    NormalizeVector(&x, &x);
    NormalizeVector(&y, &y);
    // The axes become columns and the last row holds -axis·eye, so a point p maps to (x·(p - eye),
    // y·(p - eye), z·(p - eye)) and the target lands on positive z.
    NormalizeVector(&z, &z);
    *out = MAT44{{x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, -DotVectors(&x, &e), -DotVectors(&y, &e),
                  -DotVectors(&z, &e), 1}};
    return 0;
}

MAT44 MakeMatrixFromRows(float a, float b, float c, float d, float e, float f, float g, float h, float i, float j,
                         float k, float l) {
    // Four rows of three, with the fourth column fixed at 0, 0, 0, 1.
    return MAT44{{a, b, c, 0, d, e, f, 0, g, h, i, 0, j, k, l, 1}};
}

// Read by ScreenAspect when a projection is given a negative aspect.
void SetMatrixScreenSize(int width, int height) {
    g_math.screenWidth = width;
    g_math.screenHeight = height;
}

// ---- vectors --------------------------------------------------------------------

int TransformVector(VEC3 *out, const VEC3 *in, const MAT44 *m) {
    if (!out || !in || !m) return -1;
    // Row form with w taken as 1 and no divide by w; copying in first lets out equal in.
    const VEC3 p = *in;
    out->x = p.x * m->m[0] + p.y * m->m[4] + p.z * m->m[8] + m->m[12];
    out->y = p.x * m->m[1] + p.y * m->m[5] + p.z * m->m[9] + m->m[13];
    out->z = p.x * m->m[2] + p.y * m->m[6] + p.z * m->m[10] + m->m[14];
    return 0;
}

int NormalizeVector(VEC3 *out, const VEC3 *in) {
    if (!out || !in) return -1;
    const VEC3 v = *in;
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero-length vector yields the zero vector and still returns 0.
    if (length == 0) {
        *out = VEC3{0, 0, 0};
        return 0;
    }
    *out = VEC3{v.x / length, v.y / length, v.z / length};
    return 0;
}

VEC3 MakeUnitVector(float x, float y, float z) {
    const VEC3 v{x, y, z};
    VEC3 out;
    NormalizeVector(&out, &v);
    return out;
}

int AddVector(VEC3 *out, const VEC3 *a, const VEC3 *b) {
    if (!out || !a || !b) return -1;
    *out = VEC3{a->x + b->x, a->y + b->y, a->z + b->z};
    return 0;
}

int SubtractVector(VEC3 *out, const VEC3 *a, const VEC3 *b) {
    if (!out || !a || !b) return -1;
    *out = VEC3{a->x - b->x, a->y - b->y, a->z - b->z};
    return 0;
}

int CrossVectors(VEC3 *out, const VEC3 *a, const VEC3 *b) {
    // The result is built whole before it is stored, so out may alias a or b.
    if (!out || !a || !b) return -1;
    *out = VEC3{a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
    return 0;
}

// -1 for a null pointer, as the other calls refuse one.
float DotVectors(const VEC3 *a, const VEC3 *b) {
    if (!a || !b) return -1.0f;
    return a->x * b->x + a->y * b->y + a->z * b->z;
}

// ---- 3x4 --------------------------------------------------------------------------

int MultiplyMatrix3x4(const MAT34 *a, MAT34 *out, const MAT34 *b) {
    // Column form a × b, which applies b first; the translation column is a's 3x3 applied to b's
    // translation, plus a's own.
    MAT34 r;
    for (int i = 0; i < 3; ++i) {
        const float *row = &a->m[i * 4];
        for (int j = 0; j < 3; ++j) r.m[i * 4 + j] = row[0] * b->m[j] + row[1] * b->m[4 + j] + row[2] * b->m[8 + j];
        r.m[i * 4 + 3] = row[0] * b->m[3] + row[1] * b->m[7] + row[2] * b->m[11] + row[3];
    }
    *out = r;
    return 0;
}

int MultiplyMatrix3x4Translate(const MAT34 *a, const MAT34 *b, MAT34 *out) {
    // Keeps a's 3x3 and moves its translation by b's translation; b's 3x3 is not read.
    MAT34 r = *a;
    for (int i = 0; i < 3; ++i) {
        const float *row = &a->m[i * 4];
        r.m[i * 4 + 3] = row[0] * b->m[3] + row[1] * b->m[7] + row[2] * b->m[11] + row[3];
    }
    *out = r;
    return 0;
}

int TransformVector3x4(const MAT34 *m, VEC3 *out, const VEC3 *in) {
    const VEC3 p = *in;
    // Column form: m × p plus the translation column.
    out->x = m->m[0] * p.x + m->m[1] * p.y + m->m[2] * p.z + m->m[3];
    out->y = m->m[4] * p.x + m->m[5] * p.y + m->m[6] * p.z + m->m[7];
    out->z = m->m[8] * p.x + m->m[9] * p.y + m->m[10] * p.z + m->m[11];
    return 0;
}

int MakeRotMatrix3x4XYZ(MAT34 *out, float x, float y, float z) { return MakeRot34(out, kOrderXYZ, x, y, z); }
int MakeRotMatrix3x4XZY(MAT34 *out, float x, float y, float z) { return MakeRot34(out, kOrderXZY, x, y, z); }
int MakeRotMatrix3x4YXZ(MAT34 *out, float x, float y, float z) { return MakeRot34(out, kOrderYXZ, x, y, z); }
int MakeRotMatrix3x4YZX(MAT34 *out, float x, float y, float z) { return MakeRot34(out, kOrderYZX, x, y, z); }
int MakeRotMatrix3x4ZXY(MAT34 *out, float x, float y, float z) { return MakeRot34(out, kOrderZXY, x, y, z); }
int MakeRotMatrix3x4ZYX(MAT34 *out, float x, float y, float z) { return MakeRot34(out, kOrderZYX, x, y, z); }

int ConvertMatrixTo3x4(MAT34 *out, const MAT44 *in) {
    const MAT44 a = *in;
    for (int i = 0; i < 3; ++i) {
        // The 3x3 is transposed and the fourth row becomes the translation column.
        for (int j = 0; j < 3; ++j) out->m[i * 4 + j] = a.m[j * 4 + i];
        out->m[i * 4 + 3] = a.m[12 + i];
    }
    return 0;
}

int ConvertMatrix3x4To4x4(MAT44 *out, const MAT34 *in) {
    const MAT34 a = *in;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) out->m[i * 4 + j] = a.m[j * 4 + i];
        // The fourth column is zeroed and m[15] set to 1, the shape ConvertMatrixTo3x4 reads from.
        out->m[i * 4 + 3] = 0;
        out->m[12 + i] = a.m[i * 4 + 3];
    }
    out->m[15] = 1;
    return 0;
}

// ---- rectangles -------------------------------------------------------------------

int ClipRect(RECT *rect, const RECT *bounds) {
    // An inverted rectangle is first made empty at its left or top edge.
    if (rect->right < rect->left) rect->right = rect->left;
    if (rect->bottom < rect->top) rect->bottom = rect->top;
    auto clamp = [](LONG &edge, LONG low, LONG high) {
        if (edge > high) edge = high;
        else if (edge < low) edge = low;
    };
    // Each edge is pulled into bounds: a rectangle wholly outside ends empty on the nearest edge,
    // so left 700, right 800 against right 640 become 640 and 640.
    clamp(rect->bottom, bounds->top, bounds->bottom);
    clamp(rect->top, bounds->top, bounds->bottom);
    clamp(rect->right, bounds->left, bounds->right);
    clamp(rect->left, bounds->left, bounds->right);
    return 0;
}
