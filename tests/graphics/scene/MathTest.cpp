// The camera's math: vectors, the matrices with their exact entries, and
// the natural spline with its worked value and its edges.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "graphics/scene/Matrix.h"
#include "graphics/scene/Spline.h"
#include "graphics/scene/Vector.h"

namespace {

// Length uses only x, y and z, so (3, 4, 0) gives 5 although w is 9. Normalize3 divides those
// three by the length and sets w to 0. A zero-length vector stays zero instead of dividing by
// zero.
TEST(Vector, LengthIgnoresWAndNormalizeKeepsZeroVectorsZero) {
    CVector v(3.0f, 4.0f, 0.0f, 9.0f);
    EXPECT_FLOAT_EQ(v.Length(), 5.0f);
    v.Normalize3();
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, 0.8f);
    EXPECT_EQ(v.w, 0.0f);

    CVector zero(0.0f, 0.0f, 0.0f, 5.0f);
    zero.Normalize3();
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
    EXPECT_EQ(zero.w, 0.0f);
}

// A default CMatrix is all zeros. With a π/2 field of view, the diagonal entries are cot(π/4) = 1.
// m22 is 1000 / (1000 − 0.1), m23 = 1 carries z into w, and m32 is −0.1 × m22.
TEST(Matrix, ConstructedZeroAndProjectionHasItsEntries) {
    CMatrix z;
    for (auto& row : z.m)
        for (float e : row) EXPECT_EQ(e, 0.0f);

    CMatrix p;
    p.CreateProjectionMat(std::numbers::pi_v<float> / 2.0f, 1000.0f, 0.1f, 1.0f);
    EXPECT_NEAR(p.m[0][0], 1.0f, 1e-6f);
    EXPECT_NEAR(p.m[1][1], 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(p.m[2][2], 1000.0f / 999.9f);
    EXPECT_EQ(p.m[2][3], 1.0f);
    EXPECT_FLOAT_EQ(p.m[3][2], -0.1f * (1000.0f / 999.9f));
    EXPECT_EQ(p.m[3][3], 0.0f);
}

// An eye at z −1000 looking at the origin with y up keeps the axes unchanged. The only effect is
// +1000 in z, stored in the fourth row.
TEST(Matrix, ViewFromTheResetEyeIsATranslationAlongZ) {
    CMatrix v;
    v.CreateViewMat(CVector(0, 0, -1000, 0), CVector(0, 0, 0, 0), CVector(0, 1, 0, 0));
    const float want[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 1000, 1}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_FLOAT_EQ(v.m[i][j], want[i][j]) << i << "," << j;
}

TEST(Matrix, RotationsTurnTheUnitAxes) {
    const float a = std::numbers::pi_v<float> / 2.0f;
    CMatrix r;
    // Transform multiplies a row vector by the matrix, so rotating x a quarter turn about z lands
    // on −y.
    r.CreateRotZ(a);  // m01 = −sin a: the x axis goes to −y for row vectors
    CVector p = r.Transform(CVector(1, 0, 0, 1));
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.y, -1.0f, 1e-6f);
    EXPECT_EQ(p.w, 1.0f);
    r.CreateRotX(a);
    p = r.Transform(CVector(0, 1, 0, 1));
    EXPECT_NEAR(p.z, -1.0f, 1e-6f);
    r.CreateRotY(a);
    p = r.Transform(CVector(1, 0, 0, 1));
    EXPECT_NEAR(p.z, 1.0f, 1e-6f);
}

// MulMatrix is expected to give the same product when the output aliases either operand. Entry
// [0][0] is a's row (0, 1, 2, 3) dotted with b's column (0, 1, 2, 0), which is 5.
TEST(Matrix, MulMatrixMayWriteIntoAnOperand) {
    CMatrix a, b;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            a.m[i][j] = static_cast<float>(i * 4 + j);
            b.m[i][j] = static_cast<float>((i + j) % 3);
        }
    CMatrix expect;
    CMatrix::MulMatrix(expect, a, b);
    CMatrix left = a, right = b;
    CMatrix::MulMatrix(left, left, b);
    CMatrix::MulMatrix(right, a, right);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(left.m[i][j], expect.m[i][j]);
            EXPECT_EQ(right.m[i][j], expect.m[i][j]);
        }
    EXPECT_EQ(expect.m[0][0], 0 * 0 + 1 * 1 + 2 * 2 + 3 * 0);
}

// The parameter runs over the whole path, so t 0.5 is the middle point. With natural ends, the
// middle second derivative is −30. At u 0.5 on the first segment, 5 + 0.25 / 6 × 1.5 × 30 = 6.875.
// t 7 gives 0.
TEST(Spline, WorkedValueThroughZeroTenZero) {
    CSpline s;
    s.Add(0, 0, 0);
    s.Add(10, 0, 0);
    s.Add(0, 0, 0);
    s.Setup();
    EXPECT_FLOAT_EQ(s.GetValue(0, 0.25f), 6.875f);
    EXPECT_FLOAT_EQ(s.GetValue(0, 0.5f), 10.0f);
    EXPECT_FLOAT_EQ(s.GetValue(0, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(s.GetValue(0, 7.0f), 0.0f);
}

// An empty spline gives 0, and one point returns its component for any t. Component 5 does not
// exist, so it gives 0. Two points give a line that extends before the start, so t −3 gives 7 + 10
// × (−3).
TEST(Spline, FewPointsAndOddParametersStayInsideThePoints) {
    CSpline s;
    s.Setup();
    EXPECT_EQ(s.GetValue(0, 0.5f), 0.0f);
    s.Add(7, 8, 9);
    s.Setup();
    EXPECT_EQ(s.GetValue(2, 0.3f), 9.0f);
    EXPECT_EQ(s.GetValue(5, 0.3f), 0.0f);  // no such component
    s.Add(17, 8, 9);
    s.Setup();
    EXPECT_FLOAT_EQ(s.GetValue(0, -3.0f), 7.0f - 30.0f);  // first segment, extended
}

// Add keeps at most 100 points. Each value equals its index, so t 1 reaches 99 and t 0.5 lies near
// 49.5.
TEST(Spline, AHundredAndFirstPointIsIgnored) {
    CSpline s;
    for (int i = 0; i < 101; ++i) s.Add(static_cast<float>(i), 0, 0);
    EXPECT_EQ(s.GetCount(), 100);
    s.Setup();
    EXPECT_FLOAT_EQ(s.GetValue(0, 1.0f), 99.0f);
    EXPECT_NEAR(s.GetValue(0, 0.5f), 49.5f, 1e-3f);
}

}  // namespace
