#pragma once
// Inside the kernel sets: the vectorised sets and the reference rows they
// hand their leftovers to. Not for the blitters' callers.

#include "graphics/image/BlitKernels.h"

namespace blit {

// The SSE2 set; null where the build has none.
const Kernels* Sse2Kernels();
// The AVX2 set; null when the build or the processor has none.
const Kernels* Avx2Kernels();

// The span moved on by `count` samples.
inline SampleSpan Advance(const SampleSpan& span, int64_t count) {
    SampleSpan s = span;
    s.u += span.du * count;
    s.v += span.dv * count;
    return s;
}

// Samples the span as ref::SampleRow does. Smoothed, the part whose
// bilinear neighbourhoods lie inside the source (InteriorRun), rounded down
// to a multiple of four samples, goes to `interior`, which gets that part's
// span and output and may assume every sample mixes without clamping.
// Unsmoothed, runs of consecutive pixels of one source row are copied
// whole, and `nearest` (null: the reference) takes multiples of eight
// samples whose positions need no clamping, in a source of at most
// kGatherLimit pixels each way, so that every position fits 31 bits.
inline constexpr int32_t kGatherLimit = 32768;
using InteriorSampler = void (*)(const Source& src, const SampleSpan& span, uint32_t* out, int32_t count);
void SampleSplit(const Source& src, const SampleSpan& span, uint32_t* out, int32_t n, InteriorSampler interior,
                 InteriorSampler nearest);

// sampleBlendRow in the same way: `interior` and `nearest` sample and blend
// a part of a multiple of eight samples in one pass; runs of one source row
// and the ends are blended by `blendSkip`.
using InteriorBlender = void (*)(const Source& src, const SampleSpan& span, uint32_t* d, int32_t count, uint32_t color);
void SampleBlendSplit(const Source& src, const SampleSpan& span, uint32_t* d, int32_t n, uint32_t color,
                      uint32_t* scratch, InteriorBlender interior, InteriorBlender nearest,
                      void (*blendSkip)(uint32_t* d, const uint32_t* s, int32_t n, uint32_t color));

namespace ref {
void BlendRow(uint32_t* d, const uint32_t* s, int32_t n, uint32_t color);
void BlendSkipRow(uint32_t* d, const uint32_t* s, int32_t n, uint32_t color);
void FastRow(uint32_t* d, const uint32_t* s, int32_t n, uint32_t color);
void SampleRow(const Source& src, const SampleSpan& span, uint32_t* out, int32_t n);
void SampleBlendRow(const Source& src, const SampleSpan& span, uint32_t* d, int32_t n, uint32_t color,
                    uint32_t* scratch);
void FadeRow(uint32_t* d, const uint32_t* from, const uint32_t* to, int32_t n, uint32_t a);
void DissolveRow(uint32_t* d, const uint32_t* from, const uint32_t* to, const uint32_t* mask, int32_t n);
void SoftRow(uint32_t* d, const uint32_t* from, const uint32_t* to, const uint32_t* mask, int32_t n,
             const int32_t* weights);
void ThresholdRow(uint32_t* d, const uint32_t* from, const uint32_t* to, const uint32_t* mask, int32_t n,
                  uint32_t limit);
void PickRow(uint32_t* d, const uint32_t* set, const uint32_t* clear, const uint32_t* key, int32_t n);
}  // namespace ref

}  // namespace blit
