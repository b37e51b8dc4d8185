/*
 * Add keeps each point's values as constant terms, Setup (run after the last Add) derives every
 * segment's b, c and d per component, and GetValue evaluates one segment's cubic with point i at
 * parameter i, so t is scaled by n − 1.
 */
#include "graphics/scene/Spline.h"

#include <cmath>

void CSpline::Add(float y0, float y1, float y2) {
    if (mCount >= kMaxPoints) return;
    mCoef[0][mCount] = {y0, 0.0f, 0.0f, 0.0f};
    mCoef[1][mCount] = {y1, 0.0f, 0.0f, 0.0f};
    mCoef[2][mCount] = {y2, 0.0f, 0.0f, 0.0f};
    ++mCount;
}

void CSpline::Setup() {
    const int32_t n = mCount;
    if (n < 2) return;
    for (int32_t k = 0; k < kComponents; ++k) {
        Coef* p = mCoef[k];
        // c_{i-1} + 4 c_i + c_{i+1} = 3 (y_{i-1} − 2 y_i + y_{i+1}) with the
        // natural ends c_0 = c_{n-1} = 0: a tridiagonal system solved by
        // forward elimination and back substitution.
        float factor[kMaxPoints] = {};
        float rhs[kMaxPoints] = {};
        // factor holds the reciprocal pivots and rhs the eliminated right sides, with index 0 left
        // at zero for c_0 = 0. For y = 0, 1, 0: r = −6, factor[1] = 1/4, rhs[1] = −1.5, so back
        // substitution gives c_1 = −1.5.
        for (int32_t i = 1; i <= n - 2; ++i) {
            const float r = 3.0f * (p[i - 1].y - 2.0f * p[i].y + p[i + 1].y);
            const float f = 1.0f / (4.0f - factor[i - 1]);
            factor[i] = f;
            rhs[i] = (r - rhs[i - 1]) * f;
        }
        p[0].c = 0.0f;
        p[n - 1].c = 0.0f;
        for (int32_t i = n - 2; i >= 1; --i) p[i].c = rhs[i] - factor[i] * p[i + 1].c;
        for (int32_t i = 0; i <= n - 2; ++i) {
            // Segments have unit length; in that example d_0 = −0.5 and b_0 = 1.5, so the cubic
            // reaches y_1 = 1 at f = 1.
            p[i].d = (p[i + 1].c - p[i].c) / 3.0f;
            p[i].b = (p[i + 1].y - p[i].y) - p[i].c - p[i].d;
        }
    }
}

float CSpline::GetValue(int32_t k, float t) const {
    if (k < 0 || k >= kComponents || mCount == 0) return 0.0f;
    const Coef* p = mCoef[k];
    if (mCount < 2 || t >= 1.0f) return p[mCount - 1].y;
    // With 5 points, t = 0.6 gives x = 2.4: segment 2 at f = 0.4.
    const float x = t * static_cast<float>(mCount - 1);
    float fi = std::floor(x);
    // NaN and values far outside 0 … 1 land on the first or last segment.
    if (!(fi >= 0.0f)) fi = 0.0f;
    if (fi > static_cast<float>(mCount - 2)) fi = static_cast<float>(mCount - 2);
    const int32_t i = static_cast<int32_t>(fi);
    const float f = x - fi;
    return p[i].y + p[i].b * f + p[i].c * f * f + p[i].d * f * f * f;
}
