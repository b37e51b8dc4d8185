#pragma once
// Stepping the source position along one span of a scan-converted shape.

#include <cstdint>

#include "graphics/image/DIBImage.h"

// The 16.16 source position at one column of a span and its step from one
// pixel to the next; with `plusOne` the span steps over one source pixel
// more than its ends hold (the stretched blitters), otherwise over exactly
// those. Steps divide truncating; 64 bits keep wide spans from overflowing.
struct DIBSpanStep {
    int64_t u, v, du, dv;
    static DIBSpanStep At(const DIBEdge& e, int32_t x, bool plusOne) {
        const int64_t n = int64_t{e.maxX} - e.minX + 1, plus = plusOne ? 1 : 0;
        const int64_t du = ((int64_t{e.uMax} - e.uMin + plus) * 65536) / n;
        const int64_t dv = ((int64_t{e.vMax} - e.vMin + plus) * 65536) / n;
        return {int64_t{e.uMin} * 65536 + du * (x - e.minX), int64_t{e.vMin} * 65536 + dv * (x - e.minX), du, dv};
    }
};
