/*
 * Builds 4 × 4 float matrices for row vectors. Transform multiplies the vector on the left, so
 * translation sits in row 3, and MulMatrix(out, a, b) applies a before b.
 */
#include "graphics/scene/Matrix.h"

#include <cmath>

void CMatrix::MulMatrix(CMatrix& out, const CMatrix& a, const CMatrix& b) {
    // Built aside so that `out` may alias either operand.
    CMatrix r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    }
    out = r;
}

// farZ comes before nearZ. Row z gets far / (far - near), row w gets minus near times that, and z
// is copied into w. After dividing by w, a point at near maps to depth 0 and a point at far maps
// to 1.
void CMatrix::CreateProjectionMat(float fov, float farZ, float nearZ, float aspect) {
    *this = CMatrix();
    m[0][0] = 1.0f / std::tan(fov / 2.0f);
    m[1][1] = m[0][0] * aspect;
    m[2][2] = farZ / (farZ - nearZ);
    m[2][3] = 1.0f;
    m[3][2] = -nearZ * m[2][2];
}

namespace {

CVector Cross(const CVector& a, const CVector& b) {
    return CVector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f);
}

// Ignores w.
float Dot3(const CVector& a, const CVector& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

}  // namespace

// The axes go into columns 0..2, and row 3 holds minus each axis dotted with eye. So eye with w =
// 1 transforms to the origin, and target lands on the +z axis.
void CMatrix::CreateViewMat(const CVector& eye, const CVector& target, const CVector& up) {
    CVector zAxis(target.x - eye.x, target.y - eye.y, target.z - eye.z, 0.0f);
    zAxis.Normalize3();
    // x is up × z and y is z × x, so y is perpendicular to the view even when up is tilted.
    CVector xAxis = Cross(up, zAxis);
    xAxis.Normalize3();
    CVector yAxis = Cross(zAxis, xAxis);
    yAxis.Normalize3();
    *this = CMatrix();
    const CVector* axes[3] = {&xAxis, &yAxis, &zAxis};
    for (int c = 0; c < 3; ++c) {
        m[0][c] = axes[c]->x;
        m[1][c] = axes[c]->y;
        m[2][c] = axes[c]->z;
        m[3][c] = -Dot3(*axes[c], eye);
    }
    m[3][3] = 1.0f;
}

// At 90 degrees, (0, 1, 0) becomes about (0, 0, -1).
void CMatrix::CreateRotX(float angle) {
    *this = CMatrix();
    m[0][0] = 1.0f;
    m[1][1] = std::cos(angle);
    m[1][2] = -std::sin(angle);
    m[2][1] = std::sin(angle);
    m[2][2] = std::cos(angle);
    m[3][3] = 1.0f;
}

// At 90 degrees, (1, 0, 0) becomes about (0, 0, 1).
void CMatrix::CreateRotY(float angle) {
    *this = CMatrix();
    m[0][0] = std::cos(angle);
    m[0][2] = std::sin(angle);
    m[2][0] = -std::sin(angle);
    m[2][2] = std::cos(angle);
    m[1][1] = 1.0f;
    m[3][3] = 1.0f;
}

// At 90 degrees, (1, 0, 0) becomes about (0, -1, 0).
void CMatrix::CreateRotZ(float angle) {
    *this = CMatrix();
    m[0][0] = std::cos(angle);
    m[0][1] = -std::sin(angle);
    m[1][0] = std::sin(angle);
    m[1][1] = std::cos(angle);
    m[2][2] = 1.0f;
    m[3][3] = 1.0f;
}

// w takes part, so a vector with w = 0 gets none of row 3's translation.
CVector CMatrix::Transform(const CVector& v) const {
    const float in[4] = {v.x, v.y, v.z, v.w};
    float out[4];
    for (int j = 0; j < 4; ++j) {
        out[j] = in[0] * m[0][j] + in[1] * m[1][j] + in[2] * m[2][j] + in[3] * m[3][j];
    }
    return CVector(out[0], out[1], out[2], out[3]);
}
