#pragma once
// The row kernels behind CDIBImage's blitters. Every kernel set computes the
// formulas of PixelOps.h and gives the same bytes: the reference set is plain
// C++ on one pixel at a time, the others are vectorised. The blitters clip
// first and hand each kernel one row of pixels that are all inside both
// images; the kernel is chosen once, outside the loops.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace blit {

// A source image as the sampler sees it.
struct Source {
    const uint32_t* pixels;
    int32_t width, height;  // both at least 1
};

// A run of samples: the 16.16 source position of the first and the step
// from one to the next.
struct SampleSpan {
    int64_t u, v, du, dv;
    bool smooth;     // bilinear where the position is not in the last column or row
    bool alphaOnly;  // the caller uses only samples whose alpha is not 0: those may come back as 0
};

struct Kernels {
    const char* name;
    // Rectangle blend: Blend pixel over pairs of pixels starting at d[0]; a
    // pair is left alone only when both source alphas are 0, and a last odd
    // pixel is left alone when its alpha is 0.
    void (*blendRow)(uint32_t* d, const uint32_t* s, int32_t n, uint32_t color);
    // Blend pixel for each pixel whose source alpha is not 0.
    void (*blendSkipRow)(uint32_t* d, const uint32_t* s, int32_t n, uint32_t color);
    // Fast pixel for every pixel.
    void (*fastRow)(uint32_t* d, const uint32_t* s, int32_t n, uint32_t color);
    // Samples n source pixels along the span: point samples, or bilinear
    // ones where smoothing and the position is not in the last column or
    // row. Positions are clamped to the source.
    void (*sampleRow)(const Source& src, const SampleSpan& span, uint32_t* out, int32_t n);
    // sampleRow, then blendSkipRow of the samples into d, in one pass where
    // the set can; `scratch` has room for n pixels.
    void (*sampleBlendRow)(const Source& src, const SampleSpan& span, uint32_t* d, int32_t n, uint32_t color,
                           uint32_t* scratch);

    // The transitions' rows write every one of the n pixels of d from the
    // same places of the other rows.
    // Fade pixel of from and to at weight a (0..254).
    void (*fadeRow)(uint32_t* d, const uint32_t* from, const uint32_t* to, int32_t n, uint32_t a);
    // Dissolve pixel at the weight of each mask pixel's value.
    void (*dissolveRow)(uint32_t* d, const uint32_t* from, const uint32_t* to, const uint32_t* mask, int32_t n);
    // Dissolve pixel at the weight weights[m] (at most 255) of each mask
    // value m; where the weight is 0 or less, the from pixel as it is.
    void (*softRow)(uint32_t* d, const uint32_t* from, const uint32_t* to, const uint32_t* mask, int32_t n,
                    const int32_t* weights);
    // The from pixel where the mask value is below `limit`, else the to pixel.
    void (*thresholdRow)(uint32_t* d, const uint32_t* from, const uint32_t* to, const uint32_t* mask, int32_t n,
                         uint32_t limit);
    // The `set` pixel where the key pixel's first byte is not 0, else the `clear` pixel.
    void (*pickRow)(uint32_t* d, const uint32_t* set, const uint32_t* clear, const uint32_t* key, int32_t n);
};

// Blends the n samples into d where `mark` is still 0 and marks there the
// samples that show (alpha not 0), so that a pixel is blended at most once
// however many shapes cover it; marked pixels are left alone.
void BlendUnmarked(uint32_t* d, const uint32_t* samples, uint8_t* mark, int32_t n, uint32_t color);

// The plain reference set, always present.
const Kernels& Reference();
// Every set this processor can run, the reference first.
std::vector<const Kernels*> Available();
// The set the blitters use: by default the fastest available.
const Kernels& Active();
// Makes the blitters use `kernels` (tests and benchmarks); null restores the default.
void SetActive(const Kernels* kernels);

// The source pixel for the 16.16 position (u, v): the integer position is
// clamped into the source, and a bilinear mix of it and its right, lower and
// lower-right neighbours is taken when `smooth` and it is not in the last
// column or row.
struct SamplePos {
    int32_t x, y;    // the sampled (top-left) pixel
    uint32_t fx, fy; // 8-bit fractions
    bool mix;        // bilinear
};
inline SamplePos Locate(const Source& src, int64_t u, int64_t v, bool smooth) {
    int64_t x = u >> 16, y = v >> 16;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    SamplePos p;
    p.fx = static_cast<uint32_t>(u >> 8) & 255;
    p.fy = static_cast<uint32_t>(v >> 8) & 255;
    p.mix = smooth && x < src.width - 1 && y < src.height - 1;
    p.x = static_cast<int32_t>(x < src.width - 1 ? x : src.width - 1);
    p.y = static_cast<int32_t>(y < src.height - 1 ? y : src.height - 1);
    return p;
}

// The samples i in [first, last) of a run of n from (u, v) stepping (du,
// dv) that lie inside the source together with the `reach` pixels right of
// and below them, so that none needs clamping: with reach 1 (bilinear) all
// four neighbours are inside (0 <= u >> 16 <= width − 2, likewise v), with
// reach 0 the point sample itself. The positions are linear in i, so these
// samples form one interval; empty (first == last) when there are none.
inline void InteriorRun(const Source& src, int64_t u, int64_t v, int64_t du, int64_t dv, int32_t n, int32_t& first,
                        int32_t& last, int32_t reach = 1) {
    int64_t lo = 0, hi = int64_t{n} - 1;  // inclusive
    // Most spans lie inside whole: both ends inside settle it without dividing.
    const auto inside = [&](int64_t p, int64_t d, int32_t size) {
        const int64_t end = p + d * hi, limit = (int64_t{size} - reach) * 65536 - 1;
        return std::min(p, end) >= 0 && std::max(p, end) <= limit;
    };
    if (n > 0 && inside(u, du, src.width) && inside(v, dv, src.height)) {
        first = 0;
        last = n;
        return;
    }
    auto floorDiv = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };  // b > 0
    auto axis = [&](int64_t p, int64_t d, int32_t size) {
        const int64_t limit = (int64_t{size} - reach) * 65536 - 1;  // largest position that needs no clamping
        if (limit < 0) {
            hi = -1;
        } else if (d == 0) {
            if (p < 0 || p > limit) hi = -1;
        } else if (d > 0) {
            lo = std::max(lo, -floorDiv(p, d));  // ceil(−p / d)
            hi = std::min(hi, floorDiv(limit - p, d));
        } else {
            lo = std::max(lo, -floorDiv(limit - p, -d));  // ceil((p − limit) / −d)
            hi = std::min(hi, floorDiv(p, -d));
        }
    };
    axis(u, du, src.width);
    axis(v, dv, src.height);
    if (lo > hi) {
        first = last = 0;
        return;
    }
    first = static_cast<int32_t>(lo);
    last = static_cast<int32_t>(hi + 1);
}

}  // namespace blit
