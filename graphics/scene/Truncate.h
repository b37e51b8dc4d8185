#pragma once
// The one float-to-integer conversion of the scene: truncation toward zero
// that cannot overflow. NaN gives 0; values beyond the 32-bit range give its
// nearest end. A plain cast of such a value is undefined behaviour, and the
// scene feeds it from scripts, save files and projections near the eye.

#include <cstdint>

inline int32_t TruncateToInt(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// A 64-bit sum brought back into 32 bits, saturating.
inline int32_t SaturateToInt(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}
