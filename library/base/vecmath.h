// The geometry kit: three-float vectors, 4x4 matrices in row-vector form (the Direct3D side:
// p' = p x M, translation in m12-m14, A x B applies A first), 3x4 matrices in column-vector form
// (the model frame code: p' = M p, translation in m3, m7, m11, A x B applies B first), and
// integer rectangles with the one clipping rule every drawing path uses.
//
// Plain functions on caller storage. Every operation that writes a vector or matrix may be
// given one of its inputs as the output. Angles are radians.
#pragma once

#include <kelmor/kelmor.h>

#include "platform/windef.h"

struct MAT34 {
    float m[12];
};

// ---- 4x4, row-vector form -------------------------------------------------------

// Rows (a b c 0), (d e f 0), (g h i 0), (j k l 1).
MAT44 MakeMatrixFromRows(float a, float b, float c, float d, float e, float f, float g, float h, float i, float j,
                         float k, float l);

// The screen size that stands for a negative aspect (the screen code sets it; 640 x 480 until then).
void SetMatrixScreenSize(int width, int height);

// ---- vectors --------------------------------------------------------------------

VEC3 MakeUnitVector(float x, float y, float z);

// ---- 3x4, column-vector form ----------------------------------------------------

// out = A x B (B applied first); translation = A applied to B's translation.
int MultiplyMatrix3x4(const MAT34 *a, MAT34 *out, const MAT34 *b);
// A's 3x3 part kept; translation = A applied to B's translation.
int MultiplyMatrix3x4Translate(const MAT34 *a, const MAT34 *b, MAT34 *out);
// M p + translation.
int TransformVector3x4(const MAT34 *m, VEC3 *out, const VEC3 *in);
// The same rotations as the 4x4 makers for column vectors, sines from the sine table,
// translation 0.
int MakeRotMatrix3x4XYZ(MAT34 *out, float x, float y, float z);
int MakeRotMatrix3x4XZY(MAT34 *out, float x, float y, float z);
int MakeRotMatrix3x4YXZ(MAT34 *out, float x, float y, float z);
int MakeRotMatrix3x4YZX(MAT34 *out, float x, float y, float z);
int MakeRotMatrix3x4ZXY(MAT34 *out, float x, float y, float z);
int MakeRotMatrix3x4ZYX(MAT34 *out, float x, float y, float z);
// 3x3 part transposed, m12-m14 to the fourth column.
int ConvertMatrixTo3x4(MAT34 *out, const MAT44 *in);
// 3x3 part transposed, the fourth column to m12-m14, last column 0 0 0 1.
int ConvertMatrix3x4To4x4(MAT44 *out, const MAT34 *in);

// ---- rectangles -------------------------------------------------------------------

// Right and bottom are raised to at least left and top, then bottom, top, right and left are
// clamped into the bounds in that order; a rectangle wholly outside ends empty on the bound's
// edge. 0.
int ClipRect(RECT *rect, const RECT *bounds);
