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

// See the SSE2 set; the unpacks and the pack work within each 128-bit
// half, so the pixel order comes back unchanged.
PK_AVX2 inline __m256i Over(__m256i d16, __m256i m16) {
    const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(m16, 0xFF), 0xFF);
    const __m256i ia = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(d16, ia), _mm256_mullo_epi16(m16, a)), 8);
}

template <bool kWhite>
PK_AVX2 inline __m256i Blend8(__m256i d, __m256i s, __m256i c16) {
    const __m256i z = _mm256_setzero_si256();
    __m256i mlo, mhi;
    if (kWhite) {
        const __m256i m = _mm256_subs_epu8(s, _mm256_set1_epi8(1));  // (s × 255) >> 8
        mlo = _mm256_unpacklo_epi8(m, z);
        mhi = _mm256_unpackhi_epi8(m, z);
    } else {
        mlo = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, z), c16), 8);
        mhi = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, z), c16), 8);
    }
    return _mm256_packus_epi16(Over(_mm256_unpacklo_epi8(d, z), mlo), Over(_mm256_unpackhi_epi8(d, z), mhi));
}

PK_AVX2 inline __m256i Transparent(__m256i s) {
    return _mm256_cmpeq_epi32(_mm256_srli_epi32(s, 24), _mm256_setzero_si256());
}

PK_AVX2 inline __m256i Colour16(uint32_t color) {
    return _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(color)), _mm256_setzero_si256());
}

// Blends the eight pixels sv over d, leaving alone those where `keep` is set.
template <bool kWhite>
PK_AVX2 inline void BlendGroup(uint32_t* d, __m256i sv, __m256i keep, __m256i c16) {
    const int bits = _mm256_movemask_epi8(keep);
    if (bits == -1) return;
    const __m256i dv = Load(d);
    __m256i r = Blend8<kWhite>(dv, sv, c16);
    if (bits != 0) r = _mm256_blendv_epi8(r, dv, keep);
    Store(d, r);
}

// Blends eight pixels at a time; `pairs` leaves a pair alone only when both
// of its pixels are transparent, otherwise each transparent pixel is left alone.
template <bool kWhite, bool kPairs>
PK_AVX2 int32_t BlendGroups(uint32_t* d, const uint32_t* s, int32_t n, uint32_t color) {
    const __m256i c16 = Colour16(color);
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i sv = Load(s + i);
        const __m256i t = Transparent(sv);
        const __m256i keep = kPairs ? _mm256_and_si256(t, _mm256_shuffle_epi32(t, _MM_SHUFFLE(2, 3, 0, 1))) : t;
        BlendGroup<kWhite>(d + i, sv, keep, c16);
    }
    return i;
}

PK_AVX2 void BlendRow(uint32_t* d, const uint32_t* s, int32_t n, uint32_t color) {
    const int32_t i = color == 0xFFFFFFFFu ? BlendGroups<true, true>(d, s, n, color)
                                           : BlendGroups<false, true>(d, s, n, color);
    ref::BlendRow(d + i, s + i, n - i, color);
}

PK_AVX2 void BlendSkipRow(uint32_t* d, const uint32_t* s, int32_t n, uint32_t color) {
    const int32_t i = color == 0xFFFFFFFFu ? BlendGroups<true, false>(d, s, n, color)
                                           : BlendGroups<false, false>(d, s, n, color);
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

// Two neighbouring pixels at p and at q as [p0 p1 | q0 q1].
PK_AVX2 inline __m128i LoadPairs(const uint32_t* p, const uint32_t* q) {
    const __m128d lo = _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    return _mm_castpd_si128(_mm_loadh_pd(lo, reinterpret_cast<const double*>(q)));
}

// Bilinear samples of four positions (u, v as 16.16 in 64-bit lanes, all
// inside the source with their neighbours), exact to the four-weight
// formula. The pixel pairs of the upper and the lower row are loaded side by
// side (plain loads: gathers are slow on processors with the gather-sampling
// mitigation). Across, (255 − fx) p0 + fx p1 is taken with an unsigned ×
// signed byte product on p − 128, which cannot saturate: the result is
// r − 32640 with |r − 32640| ≤ 32640. Down, the two offset rows are weighted
// with (255 − fy, fy) in one signed word product, and the offsets come back
// as 32640 × 255.
template <bool kAlphaOnly>
PK_AVX2 inline __m128i Mix4(const uint32_t* px, size_t width, __m256i w, __m256i u, __m256i v) {
    const __m256i index = _mm256_add_epi64(_mm256_mul_epu32(_mm256_srli_epi64(v, 16), w), _mm256_srli_epi64(u, 16));
    alignas(32) uint64_t at[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
    const uint32_t *a = px + at[0], *b = px + at[1], *c = px + at[2], *d = px + at[3];
    // Per pixel, its pixel and the right neighbour as one 64-bit lane: [a, b | c, d].
    const __m256i top = _mm256_inserti128_si256(_mm256_castsi128_si256(LoadPairs(a, b)), LoadPairs(c, d), 1);
    const __m256i bot = _mm256_inserti128_si256(_mm256_castsi128_si256(LoadPairs(a + width, b + width)),
                                                LoadPairs(c + width, d + width), 1);
    // Four wholly transparent neighbourhoods mix to alpha 0, which is all a blend looks at.
    if (kAlphaOnly && _mm256_testz_si256(_mm256_or_si256(top, bot), _mm256_set1_epi32(static_cast<int>(0xFF000000u)))) {
        return _mm_setzero_si128();
    }
    // Channel by channel, the pixel next to its right neighbour, each offset by −128.
    const __m256i interleave = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15,
                                                0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    const __m256i bias = _mm256_set1_epi8(static_cast<char>(0x80));
    // Byte pairs (255 − fx, fx): fx is byte 1 of each position, 9 for the second of a lane.
    const __m256i pickX = _mm256_setr_epi8(1, 1, 1, 1, 1, 1, 1, 1, 9, 9, 9, 9, 9, 9, 9, 9,
                                           1, 1, 1, 1, 1, 1, 1, 1, 9, 9, 9, 9, 9, 9, 9, 9);
    const __m256i wx = _mm256_xor_si256(_mm256_shuffle_epi8(u, pickX), _mm256_set1_epi16(0x00FF));
    const __m256i r0 = _mm256_maddubs_epi16(wx, _mm256_shuffle_epi8(_mm256_xor_si256(top, bias), interleave));
    const __m256i r1 = _mm256_maddubs_epi16(wx, _mm256_shuffle_epi8(_mm256_xor_si256(bot, bias), interleave));
    // r0, r1: [a, b | c, d], four channels each. Word pairs (255 − fy, fy) for a, c and for b, d.
    const __m256i pickFirstY = _mm256_setr_epi8(1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1,
                                                1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1);
    const __m256i pickSecondY = _mm256_setr_epi8(9, -1, 9, -1, 9, -1, 9, -1, 9, -1, 9, -1, 9, -1, 9, -1,
                                                 9, -1, 9, -1, 9, -1, 9, -1, 9, -1, 9, -1, 9, -1, 9, -1);
    const __m256i invertFirst = _mm256_set1_epi32(0x000000FF);
    const __m256i wyAC = _mm256_xor_si256(_mm256_shuffle_epi8(v, pickFirstY), invertFirst);
    const __m256i wyBD = _mm256_xor_si256(_mm256_shuffle_epi8(v, pickSecondY), invertFirst);
    const __m256i offset = _mm256_set1_epi32(32640 * 255);
    const __m256i ac = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(r0, r1), wyAC), offset);
    const __m256i bd = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(r0, r1), wyBD), offset);
    const __m256i mix = _mm256_packs_epi32(_mm256_srli_epi32(ac, 16), _mm256_srli_epi32(bd, 16));  // [a b | c d]
    const __m256i bytes = _mm256_packus_epi16(mix, mix);  // [a b a b | c d c d]
    return _mm256_castsi256_si128(_mm256_permute4x64_epi64(bytes, 0x08));
}

template <bool kAlphaOnly>
PK_AVX2 void SampleInterior(const Source& src, const SampleSpan& span, uint32_t* out, int32_t count) {
    const int64_t du = span.du, dv = span.dv;
    __m256i pu = _mm256_setr_epi64x(span.u, span.u + du, span.u + 2 * du, span.u + 3 * du);
    __m256i pv = _mm256_setr_epi64x(span.v, span.v + dv, span.v + 2 * dv, span.v + 3 * dv);
    const __m256i stepU = _mm256_set1_epi64x(4 * du), stepV = _mm256_set1_epi64x(4 * dv);
    const __m256i w = _mm256_set1_epi64x(src.width);
    const size_t width = static_cast<size_t>(src.width);
    for (int32_t i = 0; i < count; i += 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), Mix4<kAlphaOnly>(src.pixels, width, w, pu, pv));
        pu = _mm256_add_epi64(pu, stepU);
        pv = _mm256_add_epi64(pv, stepV);
    }
}

// Samples eight positions at a time and blends them straight into d;
// groups whose samples are all transparent leave d untouched.
template <bool kWhite>
PK_AVX2 void SampleBlendInterior(const Source& src, const SampleSpan& span, uint32_t* d, int32_t count,
                                 uint32_t color) {
    const int64_t du = span.du, dv = span.dv;
    __m256i pu = _mm256_setr_epi64x(span.u, span.u + du, span.u + 2 * du, span.u + 3 * du);
    __m256i pv = _mm256_setr_epi64x(span.v, span.v + dv, span.v + 2 * dv, span.v + 3 * dv);
    const __m256i stepU = _mm256_set1_epi64x(4 * du), stepV = _mm256_set1_epi64x(4 * dv);
    const __m256i w = _mm256_set1_epi64x(src.width);
    const __m256i c16 = Colour16(color);
    const size_t width = static_cast<size_t>(src.width);
    for (int32_t i = 0; i < count; i += 8) {
        const __m128i lo = Mix4<true>(src.pixels, width, w, pu, pv);
        pu = _mm256_add_epi64(pu, stepU);
        pv = _mm256_add_epi64(pv, stepV);
        const __m128i hi = Mix4<true>(src.pixels, width, w, pu, pv);
        pu = _mm256_add_epi64(pu, stepU);
        pv = _mm256_add_epi64(pv, stepV);
        const __m256i sv = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
        BlendGroup<kWhite>(d + i, sv, Transparent(sv), c16);
    }
}

// Unsmoothed positions, eight at a time in 32-bit lanes: where no position
// needs clamping in a source of at most kGatherLimit pixels each way, every
// position is below 2^31, so the lanes' wrapping sums give them exactly.
PK_AVX2 inline __m256i Lanes(int64_t p, int64_t d) {
    alignas(32) int32_t lane[8];
    for (int32_t j = 0; j < 8; ++j) lane[j] = static_cast<int32_t>(static_cast<uint32_t>(p + d * j));
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(lane));
}
PK_AVX2 inline __m256i EighthStep(int64_t d) {
    return _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(d * 8)));
}

struct NearestLanes {
    __m256i u, v, du, dv, width;
};

PK_AVX2 inline NearestLanes StartLanes(const Source& src, const SampleSpan& span) {
    return {Lanes(span.u, span.du), Lanes(span.v, span.dv), EighthStep(span.du), EighthStep(span.dv),
            _mm256_set1_epi32(src.width)};
}

// The eight pixels under the lanes' positions, which then move on.
PK_AVX2 inline __m256i Gather8(const uint32_t* pixels, NearestLanes& l) {
    const __m256i at =
        _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(l.v, 16), l.width), _mm256_srli_epi32(l.u, 16));
    l.u = _mm256_add_epi32(l.u, l.du);
    l.v = _mm256_add_epi32(l.v, l.dv);
    return _mm256_i32gather_epi32(reinterpret_cast<const int*>(pixels), at, 4);
}

PK_AVX2 void NearestInterior(const Source& src, const SampleSpan& span, uint32_t* out, int32_t count) {
    NearestLanes l = StartLanes(src, span);
    for (int32_t i = 0; i < count; i += 8) Store(out + i, Gather8(src.pixels, l));
}

template <bool kWhite>
PK_AVX2 void NearestBlendInterior(const Source& src, const SampleSpan& span, uint32_t* d, int32_t count,
                                  uint32_t color) {
    NearestLanes l = StartLanes(src, span);
    const __m256i c16 = Colour16(color);
    for (int32_t i = 0; i < count; i += 8) {
        const __m256i sv = Gather8(src.pixels, l);
        BlendGroup<kWhite>(d + i, sv, Transparent(sv), c16);
    }
}

void SampleRow(const Source& src, const SampleSpan& span, uint32_t* out, int32_t n) {
    SampleSplit(src, span, out, n, span.alphaOnly ? SampleInterior<true> : SampleInterior<false>, NearestInterior);
}

void SampleBlendRow(const Source& src, const SampleSpan& span, uint32_t* d, int32_t n, uint32_t color,
                    uint32_t* scratch) {
    const bool white = color == 0xFFFFFFFFu;
    SampleBlendSplit(src, span, d, n, color, scratch, white ? SampleBlendInterior<true> : SampleBlendInterior<false>,
                     white ? NearestBlendInterior<true> : NearestBlendInterior<false>, BlendSkipRow);
}

// --- Transitions: the SSE2 set's arithmetic on eight pixels -----------------------

PK_AVX2 inline __m256i Opaque() { return _mm256_set1_epi32(static_cast<int>(0xFF000000u)); }
// mask ? a : b, lane by lane.
PK_AVX2 inline __m256i Select(__m256i mask, __m256i a, __m256i b) { return _mm256_blendv_epi8(b, a, mask); }

PK_AVX2 inline __m256i Weigh8(__m256i x16, __m256i wx, __m256i y16, __m256i wy) {
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(x16, wx), _mm256_mullo_epi16(y16, wy)), 8);
}

PK_AVX2 inline __m256i Mix255(__m256i f16, __m256i t16, __m256i c16) {
    const __m256i x = _mm256_add_epi16(_mm256_mullo_epi16(t16, c16),
                                       _mm256_mullo_epi16(f16, _mm256_sub_epi16(_mm256_set1_epi16(255), c16)));
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_srli_epi16(x, 8)), 8);
}

// Eight pixels' Dissolve; the unpacks work within each 128-bit half, so wlo
// holds the weights of pixels 0, 1, 4, 5 and whi those of 2, 3, 6, 7.
PK_AVX2 inline __m256i Dissolve8(__m256i f, __m256i t, __m256i wlo, __m256i whi) {
    const __m256i z = _mm256_setzero_si256();
    const __m256i lo = Mix255(_mm256_unpacklo_epi8(f, z), _mm256_unpacklo_epi8(t, z), wlo);
    const __m256i hi = Mix255(_mm256_unpackhi_epi8(f, z), _mm256_unpackhi_epi8(t, z), whi);
    return _mm256_or_si256(_mm256_packus_epi16(lo, hi), Opaque());
}

PK_AVX2 void FadeRow(uint32_t* d, const uint32_t* from, const uint32_t* to, int32_t n, uint32_t a) {
    const __m256i z = _mm256_setzero_si256();
    const __m256i wt = _mm256_set1_epi16(static_cast<int16_t>(a));
    const __m256i wf = _mm256_set1_epi16(static_cast<int16_t>(255 - a));
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i f = Load(from + i), t = Load(to + i);
        const __m256i lo = Weigh8(_mm256_unpacklo_epi8(f, z), wf, _mm256_unpacklo_epi8(t, z), wt);
        const __m256i hi = Weigh8(_mm256_unpackhi_epi8(f, z), wf, _mm256_unpackhi_epi8(t, z), wt);
        Store(d + i, _mm256_or_si256(_mm256_packus_epi16(lo, hi), Opaque()));
    }
    ref::FadeRow(d + i, from + i, to + i, n - i, a);
}

PK_AVX2 void DissolveRow(uint32_t* d, const uint32_t* from, const uint32_t* to, const uint32_t* mask, int32_t n) {
    const __m256i z = _mm256_setzero_si256();
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i m = Load(mask + i);
        const __m256i wlo = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(_mm256_unpacklo_epi8(m, z), 0), 0);
        const __m256i whi = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(_mm256_unpackhi_epi8(m, z), 0), 0);
        Store(d + i, Dissolve8(Load(from + i), Load(to + i), wlo, whi));
    }
    ref::DissolveRow(d + i, from + i, to + i, mask + i, n - i);
}

PK_AVX2 void SoftRow(uint32_t* d, const uint32_t* from, const uint32_t* to, const uint32_t* mask, int32_t n,
                     const int32_t* weights) {
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        alignas(32) int32_t c[8];
        int32_t any = 0;
        for (int k = 0; k < 8; ++k) {
            c[k] = weights[mask[i + k] & 0xFF];
            any |= c[k] > 0;
        }
        const __m256i f = Load(from + i);
        if (!any) {
            Store(d + i, f);
            continue;
        }
        const __m256i cv = _mm256_load_si256(reinterpret_cast<const __m256i*>(c));
        const __m256i keep = _mm256_cmpgt_epi32(_mm256_set1_epi32(1), cv);
        const __m256i words = _mm256_andnot_si256(keep, cv);
        const __m256i pairs = _mm256_packs_epi32(words, words);
        const __m256i twice = _mm256_unpacklo_epi16(pairs, pairs);
        const __m256i r = Dissolve8(f, Load(to + i), _mm256_unpacklo_epi32(twice, twice),
                                    _mm256_unpackhi_epi32(twice, twice));
        Store(d + i, Select(keep, f, r));
    }
    ref::SoftRow(d + i, from + i, to + i, mask + i, n - i, weights);
}

PK_AVX2 void ThresholdRow(uint32_t* d, const uint32_t* from, const uint32_t* to, const uint32_t* mask, int32_t n,
                          uint32_t limit) {
    const __m256i lim = _mm256_set1_epi32(static_cast<int>(limit)), low = _mm256_set1_epi32(0xFF);
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i below = _mm256_cmpgt_epi32(lim, _mm256_and_si256(Load(mask + i), low));
        Store(d + i, Select(below, Load(from + i), Load(to + i)));
    }
    ref::ThresholdRow(d + i, from + i, to + i, mask + i, n - i, limit);
}

PK_AVX2 void PickRow(uint32_t* d, const uint32_t* set, const uint32_t* clear, const uint32_t* key, int32_t n) {
    const __m256i low = _mm256_set1_epi32(0xFF);
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i zero = _mm256_cmpeq_epi32(_mm256_and_si256(Load(key + i), low), _mm256_setzero_si256());
        Store(d + i, Select(zero, Load(clear + i), Load(set + i)));
    }
    ref::PickRow(d + i, set + i, clear + i, key + i, n - i);
}

}  // namespace

const Kernels* Avx2Kernels() {
    if (!__builtin_cpu_supports("avx2")) return nullptr;
    static const Kernels kAvx2 = {"avx2",  BlendRow,    BlendSkipRow, FastRow,      SampleRow, SampleBlendRow,
                                  FadeRow, DissolveRow, SoftRow,      ThresholdRow, PickRow};
    return &kAvx2;
}

}  // namespace blit

#else

namespace blit {
const Kernels* Avx2Kernels() { return nullptr; }
}  // namespace blit

#endif
