#pragma once
// CMatrix: a 4 × 4 single-precision matrix, row-major, for row vectors (a
// point is multiplied on the right by the matrix; row 3 holds translation).

#include "graphics/scene/Vector.h"

class CMatrix {
public:
    // The zero matrix.
    CMatrix() = default;

    // out = a × b; correct when out is a or b.
    static void MulMatrix(CMatrix& out, const CMatrix& a, const CMatrix& b);

    // Perspective projection: m00 = 1 / tan(fov / 2), m11 = m00 × aspect,
    // m22 = far / (far − near), m23 = 1, m32 = −near × m22.
    void CreateProjectionMat(float fov, float farZ, float nearZ, float aspect);
    // Left-handed view from `eye` towards `target` with `up` as the up direction.
    void CreateViewMat(const CVector& eye, const CVector& target, const CVector& up);
    // Rotations about the axes by `angle` radians.
    void CreateRotX(float angle);
    void CreateRotY(float angle);
    void CreateRotZ(float angle);

    // The row vector v × this matrix.
    CVector Transform(const CVector& v) const;

    float m[4][4] = {};
};
