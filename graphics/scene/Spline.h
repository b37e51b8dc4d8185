#pragma once
// CSpline: a natural cubic spline through up to 100 points of three
// components, at the parameters 0, 1, …, n − 1, read back over t in 0 … 1.

#include <cstdint>

class CSpline {
public:
    static constexpr int32_t kMaxPoints = 100;
    static constexpr int32_t kComponents = 3;

    // Appends a point; past the hundredth it is ignored.
    void Add(float y0, float y1, float y2);
    // Computes the segment coefficients of every component.
    void Setup();
    // Component `k` at t (t ≥ 1: the last point). With fewer than two points
    // the only point's value, or 0 without points.
    float GetValue(int32_t k, float t) const;

    int32_t GetCount() const { return mCount; }

private:
    struct Coef {
        float y, b, c, d;
    };
    int32_t mCount = 0;
    Coef mCoef[kComponents][kMaxPoints] = {};
};
