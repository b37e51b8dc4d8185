#include "graphics/scene/Vector.h"

#include <cmath>

float CVector::Length() const {
    return std::sqrt(x * x + y * y + z * z);
}

void CVector::Normalize3() {
    const float len = Length();
    w = 0.0f;
    // A zero vector has no direction; dividing would make it NaN.
    if (len == 0.0f) return;
    x /= len;
    y /= len;
    z /= len;
}
