// The AVX2 kernels: the SSE2 arithmetic on eight pixels at a time, chosen at
// run time when the processor has AVX2. Every function carries the target
// attribute itself, so no AVX2 instruction can leak into code that runs
// without the check.

#include "graphics/image/BlitKernelsSimd.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

#include <immintrin.h>

#define PK_AVX2 __attribute__((target("avx2")))

namespace blit {

namespace {

PK_AVX2 inline __m256i Load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
PK_AVX2 inline void Store(uint32_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// See Blend2 of the SSE2 set; the unpacks and the pack work within each
// 128-bit half, so the pixel order comes back unchanged.
PK_AVX2 inline __m256i Blend4x2(__m256i d16, __m256i s16, __m256i c16) {
    const __m256i m = _mm256_srli_epi16(_mm256_mullo_epi16(s16, c16), 8);
    const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(m, 0xFF), 0xFF);
    const __m256i ia = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(d16, ia), _mm256_mullo_epi16(m, a)), 8);
}

PK_AVX2 inline __m256i Blend8(__m256i d, __m256i s, __m256i c16) {
    const __m256i z = _mm256_setzero_si256();
    const __m256i lo = Blend4x2(_mm256_unpacklo_epi8(d, z), _mm256_unpacklo_epi8(s, z), c16);
    const __m256i hi = Blend4x2(_mm256_unpackhi_epi8(d, z), _mm256_unpackhi_epi8(s, z), c16);
    return _mm256_packus_epi16(lo, hi);
}

PK_AVX2 inline __m256i Transparent(__m256i s) {
    return _mm256_cmpeq_epi32(_mm256_srli_epi32(s, 24), _mm256_setzero_si256());
}

PK_AVX2 inline __m256i Colour16(uint32_t color) {
    return _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(color)), _mm256_setzero_si256());
}

PK_AVX2 void BlendRow(uint32_t* d, const uint32_t* s, int32_t n, uint32_t color) {
    const __m256i c16 = Colour16(color);
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i sv = Load(s + i);
        const __m256i t = Transparent(sv);
        // A pair is left alone only when both of its pixels are transparent.
        const __m256i keep = _mm256_and_si256(t, _mm256_shuffle_epi32(t, _MM_SHUFFLE(2, 3, 0, 1)));
        const int bits = _mm256_movemask_epi8(keep);
        if (bits == -1) continue;
        const __m256i dv = Load(d + i);
        __m256i r = Blend8(dv, sv, c16);
        if (bits != 0) r = _mm256_blendv_epi8(r, dv, keep);
        Store(d + i, r);
    }
    ref::BlendRow(d + i, s + i, n - i, color);
}

PK_AVX2 void BlendSkipRow(uint32_t* d, const uint32_t* s, int32_t n, uint32_t color) {
    const __m256i c16 = Colour16(color);
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i sv = Load(s + i);
        const __m256i keep = Transparent(sv);
        const int bits = _mm256_movemask_epi8(keep);
        if (bits == -1) continue;
        const __m256i dv = Load(d + i);
        __m256i r = Blend8(dv, sv, c16);
        if (bits != 0) r = _mm256_blendv_epi8(r, dv, keep);
        Store(d + i, r);
    }
    ref::BlendSkipRow(d + i, s + i, n - i, color);
}

PK_AVX2 void FastRow(uint32_t* d, const uint32_t* s, int32_t n, uint32_t color) {
    const __m256i c16 = Colour16(color);
    const __m256i z = _mm256_setzero_si256();
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i sv = Load(s + i);
        const __m256i lo = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(sv, z), c16), 8);
        const __m256i hi = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(sv, z), c16), 8);
        Store(d + i, _mm256_or_si256(_mm256_packus_epi16(lo, hi), opaque));
    }
    ref::FastRow(d + i, s + i, n - i, color);
}

}  // namespace

const Kernels* Avx2Kernels() {
    if (!__builtin_cpu_supports("avx2")) return nullptr;
    const Kernels* sse2 = Sse2Kernels();
    // Sampling is bound by its scattered loads; the SSE2 sampler serves here too.
    static const Kernels kAvx2 = {"avx2", BlendRow, BlendSkipRow, FastRow,
                                  sse2 ? sse2->sampleRow : ref::SampleRow};
    return &kAvx2;
}

}  // namespace blit

#else

namespace blit {
const Kernels* Avx2Kernels() { return nullptr; }
}  // namespace blit

#endif
