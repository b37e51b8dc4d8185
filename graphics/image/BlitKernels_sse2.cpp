// The SSE2 kernels (the x86-64 baseline). Channels are widened to 16-bit
// lanes, where every product of two channels fits, so the packed formulas
// are computed exactly as PixelOps.h writes them.

#include "graphics/image/BlitKernelsSimd.h"

#if defined(__SSE2__)

#include <emmintrin.h>

namespace blit {

namespace {

inline __m128i Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
// mask ? a : b, lane by lane.
inline __m128i Select(__m128i mask, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// Blend pixel on two pixels in 16-bit lanes, given the modulated source
// m = (s × c) >> 8: (d × (255 − m.a) + m × m.a) >> 8, whose sum never exceeds 255 × 255.
inline __m128i Over(__m128i d16, __m128i m16) {
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(m16, 0xFF), 0xFF);
    const __m128i ia = _mm_sub_epi16(_mm_set1_epi16(255), a);
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(d16, ia), _mm_mullo_epi16(m16, a)), 8);
}

// Blend pixel on four pixels. With the colour 0xFFFFFFFF the modulation
// (s × 255) >> 8 is s − 1 for s ≥ 1 and 0 for 0: a saturating byte subtraction.
template <bool kWhite>
inline __m128i Blend4(__m128i d, __m128i s, __m128i c16) {
    const __m128i z = _mm_setzero_si128();
    __m128i mlo, mhi;
    if (kWhite) {
        const __m128i m = _mm_subs_epu8(s, _mm_set1_epi8(1));
        mlo = _mm_unpacklo_epi8(m, z);
        mhi = _mm_unpackhi_epi8(m, z);
    } else {
        mlo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, z), c16), 8);
        mhi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, z), c16), 8);
    }
    return _mm_packus_epi16(Over(_mm_unpacklo_epi8(d, z), mlo), Over(_mm_unpackhi_epi8(d, z), mhi));
}

// Lanes whose source alpha is 0.
inline __m128i Transparent(__m128i s) { return _mm_cmpeq_epi32(_mm_srli_epi32(s, 24), _mm_setzero_si128()); }

inline __m128i Colour16(uint32_t color) {
    return _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(color)), _mm_setzero_si128());
}

// Blends four pixels at a time; `pairs` leaves a pair alone only when both
// of its pixels are transparent, otherwise each transparent pixel is left alone.
template <bool kWhite, bool kPairs>
int32_t BlendGroups(uint32_t* d, const uint32_t* s, int32_t n, uint32_t color) {
    const __m128i c16 = Colour16(color);
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i sv = Load(s + i);
        const __m128i t = Transparent(sv);
        const __m128i keep = kPairs ? _mm_and_si128(t, _mm_shuffle_epi32(t, _MM_SHUFFLE(2, 3, 0, 1))) : t;
        const int bits = _mm_movemask_epi8(keep);
        if (bits == 0xFFFF) continue;
        const __m128i dv = Load(d + i);
        __m128i r = Blend4<kWhite>(dv, sv, c16);
        if (bits != 0) r = Select(keep, dv, r);
        Store(d + i, r);
    }
    return i;
}

void BlendRow(uint32_t* d, const uint32_t* s, int32_t n, uint32_t color) {
    const int32_t i = color == 0xFFFFFFFFu ? BlendGroups<true, true>(d, s, n, color)
                                           : BlendGroups<false, true>(d, s, n, color);
    ref::BlendRow(d + i, s + i, n - i, color);
}

void BlendSkipRow(uint32_t* d, const uint32_t* s, int32_t n, uint32_t color) {
    const int32_t i = color == 0xFFFFFFFFu ? BlendGroups<true, false>(d, s, n, color)
                                           : BlendGroups<false, false>(d, s, n, color);
    ref::BlendSkipRow(d + i, s + i, n - i, color);
}

void FastRow(uint32_t* d, const uint32_t* s, int32_t n, uint32_t color) {
    const __m128i c16 = Colour16(color);
    const __m128i z = _mm_setzero_si128();
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i sv = Load(s + i);
        const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(sv, z), c16), 8);
        const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(sv, z), c16), 8);
        Store(d + i, _mm_or_si128(_mm_packus_epi16(lo, hi), opaque));
    }
    ref::FastRow(d + i, s + i, n - i, color);
}

// Bilinear mix of two pixels whose four neighbours are given as rows of
// 16-bit lanes (pixel 0 low, pixel 1 high). The mix is taken across first,
// (255 − fx) p00 + fx p01 ≤ 65025 fitting 16 bits, then down in 32 bits;
// the sum equals the four-weight formula exactly.
inline __m128i Mix2(__m128i p00, __m128i p01, __m128i p10, __m128i p11, __m128i fx, __m128i fy) {
    const __m128i k255 = _mm_set1_epi16(255);
    const __m128i ifx = _mm_sub_epi16(k255, fx), ify = _mm_sub_epi16(k255, fy);
    const __m128i r0 = _mm_add_epi16(_mm_mullo_epi16(p00, ifx), _mm_mullo_epi16(p01, fx));
    const __m128i r1 = _mm_add_epi16(_mm_mullo_epi16(p10, ifx), _mm_mullo_epi16(p11, fx));
    const __m128i lo0 = _mm_mullo_epi16(r0, ify), hi0 = _mm_mulhi_epu16(r0, ify);
    const __m128i lo1 = _mm_mullo_epi16(r1, fy), hi1 = _mm_mulhi_epu16(r1, fy);
    const __m128i a = _mm_add_epi32(_mm_unpacklo_epi16(lo0, hi0), _mm_unpacklo_epi16(lo1, hi1));
    const __m128i b = _mm_add_epi32(_mm_unpackhi_epi16(lo0, hi0), _mm_unpackhi_epi16(lo1, hi1));
    return _mm_packs_epi32(_mm_srli_epi32(a, 16), _mm_srli_epi32(b, 16));
}

inline __m128i LoadPair(const uint32_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }

// Two 8-bit fractions as 16-bit lanes, the first pixel's in the low four.
inline __m128i Fractions(int64_t p0, int64_t p1) {
    const uint32_t f = (static_cast<uint32_t>(p0 >> 8) & 255) | (static_cast<uint32_t>(p1 >> 8) & 255) << 16;
    const __m128i v = _mm_cvtsi32_si128(static_cast<int>(f));
    const __m128i twice = _mm_unpacklo_epi16(v, v);
    return _mm_unpacklo_epi32(twice, twice);
}

// Bilinear samples of two positions whose neighbours lie inside the source.
inline __m128i MixAt(const uint32_t* px, size_t w, int64_t u0, int64_t v0, int64_t u1, int64_t v1) {
    const __m128i z = _mm_setzero_si128();
    const uint32_t* a = px + static_cast<size_t>(v0 >> 16) * w + static_cast<size_t>(u0 >> 16);
    const uint32_t* b = px + static_cast<size_t>(v1 >> 16) * w + static_cast<size_t>(u1 >> 16);
    // [a00, b00, a01, b01] and the row below.
    const __m128i top = _mm_unpacklo_epi32(LoadPair(a), LoadPair(b));
    const __m128i bot = _mm_unpacklo_epi32(LoadPair(a + w), LoadPair(b + w));
    return Mix2(_mm_unpacklo_epi8(top, z), _mm_unpackhi_epi8(top, z), _mm_unpacklo_epi8(bot, z),
                _mm_unpackhi_epi8(bot, z), Fractions(u0, u1), Fractions(v0, v1));
}

void SampleInterior(const Source& src, const SampleSpan& span, uint32_t* out, int32_t count) {
    const size_t w = static_cast<size_t>(src.width);
    const int64_t du = span.du, dv = span.dv;
    int64_t pu = span.u, pv = span.v;
    for (int32_t i = 0; i < count; i += 4) {
        const __m128i lo = MixAt(src.pixels, w, pu, pv, pu + du, pv + dv);
        const __m128i hi = MixAt(src.pixels, w, pu + 2 * du, pv + 2 * dv, pu + 3 * du, pv + 3 * dv);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
        pu += 4 * du;
        pv += 4 * dv;
    }
}

void SampleRow(const Source& src, const SampleSpan& span, uint32_t* out, int32_t n) {
    SampleSplit(src, span, out, n, SampleInterior, nullptr);
}

void SampleBlendRow(const Source& src, const SampleSpan& span, uint32_t* d, int32_t n, uint32_t color,
                    uint32_t* scratch) {
    SampleRow(src, span, scratch, n);
    BlendSkipRow(d, scratch, n, color);
}

// --- Transitions ---------------------------------------------------------------

inline __m128i Opaque() { return _mm_set1_epi32(static_cast<int>(0xFF000000u)); }

// (x × wx + y × wy) >> 8 in 16-bit lanes, where wx + wy = 255: the sum never exceeds 255 × 255.
inline __m128i Weigh8(__m128i x16, __m128i wx, __m128i y16, __m128i wy) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(x16, wx), _mm_mullo_epi16(y16, wy)), 8);
}

// (to × c + from × (255 − c)) / 255 in 16-bit lanes; x / 255 = (x + 1 + (x >> 8)) >> 8 for x ≤ 65025.
inline __m128i Mix255(__m128i f16, __m128i t16, __m128i c16) {
    const __m128i x =
        _mm_add_epi16(_mm_mullo_epi16(t16, c16), _mm_mullo_epi16(f16, _mm_sub_epi16(_mm_set1_epi16(255), c16)));
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

// Four pixels' Dissolve at the 16-bit weights of the two low (wlo) and two high (whi) pixels.
inline __m128i Dissolve4(__m128i f, __m128i t, __m128i wlo, __m128i whi) {
    const __m128i z = _mm_setzero_si128();
    const __m128i lo = Mix255(_mm_unpacklo_epi8(f, z), _mm_unpacklo_epi8(t, z), wlo);
    const __m128i hi = Mix255(_mm_unpackhi_epi8(f, z), _mm_unpackhi_epi8(t, z), whi);
    return _mm_or_si128(_mm_packus_epi16(lo, hi), Opaque());
}

void FadeRow(uint32_t* d, const uint32_t* from, const uint32_t* to, int32_t n, uint32_t a) {
    const __m128i z = _mm_setzero_si128();
    const __m128i wt = _mm_set1_epi16(static_cast<int16_t>(a)), wf = _mm_set1_epi16(static_cast<int16_t>(255 - a));
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i f = Load(from + i), t = Load(to + i);
        const __m128i lo = Weigh8(_mm_unpacklo_epi8(f, z), wf, _mm_unpacklo_epi8(t, z), wt);
        const __m128i hi = Weigh8(_mm_unpackhi_epi8(f, z), wf, _mm_unpackhi_epi8(t, z), wt);
        Store(d + i, _mm_or_si128(_mm_packus_epi16(lo, hi), Opaque()));
    }
    ref::FadeRow(d + i, from + i, to + i, n - i, a);
}

void DissolveRow(uint32_t* d, const uint32_t* from, const uint32_t* to, const uint32_t* mask, int32_t n) {
    const __m128i z = _mm_setzero_si128();
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i m = Load(mask + i);
        // Each pixel's blue lane spread over its four lanes.
        const __m128i wlo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(_mm_unpacklo_epi8(m, z), 0), 0);
        const __m128i whi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(_mm_unpackhi_epi8(m, z), 0), 0);
        Store(d + i, Dissolve4(Load(from + i), Load(to + i), wlo, whi));
    }
    ref::DissolveRow(d + i, from + i, to + i, mask + i, n - i);
}

void SoftRow(uint32_t* d, const uint32_t* from, const uint32_t* to, const uint32_t* mask, int32_t n,
             const int32_t* weights) {
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        int32_t c[4];
        for (int k = 0; k < 4; ++k) c[k] = weights[mask[i + k] & 0xFF];
        const __m128i f = Load(from + i);
        if (c[0] <= 0 && c[1] <= 0 && c[2] <= 0 && c[3] <= 0) {
            Store(d + i, f);
            continue;
        }
        const __m128i cv = _mm_setr_epi32(c[0], c[1], c[2], c[3]);
        const __m128i keep = _mm_cmplt_epi32(cv, _mm_set1_epi32(1));
        const __m128i words = _mm_andnot_si128(keep, cv);  // weights of 0 or less as 0
        const __m128i pairs = _mm_packs_epi32(words, words);
        const __m128i twice = _mm_unpacklo_epi16(pairs, pairs);
        const __m128i r = Dissolve4(f, Load(to + i), _mm_unpacklo_epi32(twice, twice), _mm_unpackhi_epi32(twice, twice));
        Store(d + i, Select(keep, f, r));
    }
    ref::SoftRow(d + i, from + i, to + i, mask + i, n - i, weights);
}

void ThresholdRow(uint32_t* d, const uint32_t* from, const uint32_t* to, const uint32_t* mask, int32_t n,
                  uint32_t limit) {
    const __m128i lim = _mm_set1_epi32(static_cast<int>(limit)), low = _mm_set1_epi32(0xFF);
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i below = _mm_cmplt_epi32(_mm_and_si128(Load(mask + i), low), lim);
        Store(d + i, Select(below, Load(from + i), Load(to + i)));
    }
    ref::ThresholdRow(d + i, from + i, to + i, mask + i, n - i, limit);
}

void PickRow(uint32_t* d, const uint32_t* set, const uint32_t* clear, const uint32_t* key, int32_t n) {
    const __m128i low = _mm_set1_epi32(0xFF);
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i zero = _mm_cmpeq_epi32(_mm_and_si128(Load(key + i), low), _mm_setzero_si128());
        Store(d + i, Select(zero, Load(clear + i), Load(set + i)));
    }
    ref::PickRow(d + i, set + i, clear + i, key + i, n - i);
}

const Kernels kSse2 = {"sse2",   BlendRow,    BlendSkipRow, FastRow,      SampleRow, SampleBlendRow,
                       FadeRow,  DissolveRow, SoftRow,      ThresholdRow, PickRow};

}  // namespace

const Kernels* Sse2Kernels() { return &kSse2; }

}  // namespace blit

#else

namespace blit {
const Kernels* Sse2Kernels() { return nullptr; }
}  // namespace blit

#endif
