// The reference kernels (one pixel at a time, straight from PixelOps.h) and
// the choice of the kernel set.

#include "graphics/image/BlitKernels.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "graphics/image/BlitKernelsSimd.h"
#include "graphics/image/PixelOps.h"

namespace blit {

namespace ref {

void BlendRow(uint32_t* d, const uint32_t* s, int32_t n, uint32_t color) {
    int32_t i = 0;
    for (; i + 2 <= n; i += 2) {
        if (((s[i] | s[i + 1]) >> 24) == 0) continue;  // both transparent
        d[i] = pixel::Blend(d[i], s[i], color);
        d[i + 1] = pixel::Blend(d[i + 1], s[i + 1], color);
    }
    if (i < n && (s[i] >> 24) != 0) d[i] = pixel::Blend(d[i], s[i], color);
}

void BlendSkipRow(uint32_t* d, const uint32_t* s, int32_t n, uint32_t color) {
    for (int32_t i = 0; i < n; ++i) {
        if ((s[i] >> 24) != 0) d[i] = pixel::Blend(d[i], s[i], color);
    }
}

void FastRow(uint32_t* d, const uint32_t* s, int32_t n, uint32_t color) {
    for (int32_t i = 0; i < n; ++i) d[i] = pixel::Fast(s[i], color);
}

// Unsmoothed sampling, as Locate places it: the pixel under each position,
// clamped to the source. A span along one source row (an unturned picture)
// finds its row once; that is the common case of a stretched or panned layer.
static void NearestRow(const Source& src, const SampleSpan& span, uint32_t* out, int32_t n) {
    const int64_t lastX = int64_t{src.width} - 1, lastY = int64_t{src.height} - 1;
    const auto clampTo = [](int64_t c, int64_t last) {
        if (c < 0) c = 0;
        return c < last ? c : last;
    };
    int64_t u = span.u, v = span.v;
    if (span.dv == 0) {
        const uint32_t* row = src.pixels + static_cast<size_t>(clampTo(v >> 16, lastY)) * src.width;
        for (int32_t i = 0; i < n; ++i, u += span.du) out[i] = row[clampTo(u >> 16, lastX)];
        return;
    }
    for (int32_t i = 0; i < n; ++i, u += span.du, v += span.dv) {
        out[i] = src.pixels[static_cast<size_t>(clampTo(v >> 16, lastY)) * src.width + clampTo(u >> 16, lastX)];
    }
}

void SampleRow(const Source& src, const SampleSpan& span, uint32_t* out, int32_t n) {
    if (!span.smooth) {
        NearestRow(src, span, out, n);
        return;
    }
    int64_t u = span.u, v = span.v;
    for (int32_t i = 0; i < n; ++i, u += span.du, v += span.dv) {
        const SamplePos p = Locate(src, u, v, span.smooth);
        const uint32_t* row = src.pixels + static_cast<size_t>(p.y) * src.width + p.x;
        out[i] = p.mix ? pixel::Bilinear(row[0], row[1], row[src.width], row[src.width + 1], p.fx, p.fy) : row[0];
    }
}

void SampleBlendRow(const Source& src, const SampleSpan& span, uint32_t* d, int32_t n, uint32_t color,
                    uint32_t* scratch) {
    SampleRow(src, span, scratch, n);
    BlendSkipRow(d, scratch, n, color);
}

void FadeRow(uint32_t* d, const uint32_t* from, const uint32_t* to, int32_t n, uint32_t a) {
    for (int32_t i = 0; i < n; ++i) d[i] = pixel::Fade(from[i], to[i], a);
}

void DissolveRow(uint32_t* d, const uint32_t* from, const uint32_t* to, const uint32_t* mask, int32_t n) {
    for (int32_t i = 0; i < n; ++i) d[i] = pixel::Dissolve(from[i], to[i], pixel::MaskValue(mask[i]));
}

void SoftRow(uint32_t* d, const uint32_t* from, const uint32_t* to, const uint32_t* mask, int32_t n,
             const int32_t* weights) {
    for (int32_t i = 0; i < n; ++i) {
        const int32_t c = weights[pixel::MaskValue(mask[i])];
        d[i] = c <= 0 ? from[i] : pixel::Dissolve(from[i], to[i], static_cast<uint32_t>(c));
    }
}

void ThresholdRow(uint32_t* d, const uint32_t* from, const uint32_t* to, const uint32_t* mask, int32_t n,
                  uint32_t limit) {
    for (int32_t i = 0; i < n; ++i) d[i] = pixel::MaskValue(mask[i]) < limit ? from[i] : to[i];
}

void PickRow(uint32_t* d, const uint32_t* set, const uint32_t* clear, const uint32_t* key, int32_t n) {
    for (int32_t i = 0; i < n; ++i) d[i] = (key[i] & 0xFF) != 0 ? set[i] : clear[i];
}

}  // namespace ref

namespace {

// Steps within this much of one pixel across, and as little down, keep to
// consecutive pixels of one source row for 16 samples or more on average.
constexpr int64_t kRunSlack = 4096;

// How many samples, from a position whose fraction is `frac`, stay within
// the pixel they start in when each step moves `excess` beyond whole pixels.
int64_t RunLength(int64_t frac, int64_t excess) {
    if (excess == 0) return INT64_MAX;
    return excess > 0 ? (65535 - frac) / excess + 1 : frac / -excess + 1;
}

// Unsmoothed sampling in pieces: `piece(i, count, inside)` takes the ends
// of the span, whose positions may need clamping, and, between them, the
// samples that need none (inside). A picture moved or scaled by a hair
// samples consecutive pixels of one source row for long runs; those go to
// `run(i, pixels, count)` whole instead, straight from the source.
template <typename Run, typename Piece>
void NearestSplit(const Source& src, const SampleSpan& span, int32_t n, Run run, Piece piece) {
    int32_t first = 0, last = 0;
    InteriorRun(src, span.u, span.v, span.du, span.dv, n, first, last, 0);
    piece(0, first, false);
    const int64_t excess = span.du - 65536;
    if (excess < -kRunSlack || excess > kRunSlack || span.dv < -kRunSlack || span.dv > kRunSlack) {
        piece(first, last - first, true);
    } else {
        for (int32_t i = first; i < last;) {
            const int64_t u = span.u + span.du * i, v = span.v + span.dv * i;
            const int64_t count =
                std::min({int64_t{last - i}, RunLength(u & 0xFFFF, excess), RunLength(v & 0xFFFF, span.dv)});
            run(i, src.pixels + static_cast<size_t>(v >> 16) * static_cast<size_t>(src.width) + (u >> 16),
                static_cast<int32_t>(count));
            i += static_cast<int32_t>(count);
        }
    }
    piece(last, n - last, false);
}

// The part of an inside piece that a set's unsmoothed sampler takes.
int32_t GatheredPart(const Source& src, int32_t count, bool inside, bool present) {
    const bool fits = src.width <= kGatherLimit && src.height <= kGatherLimit;
    return inside && present && fits ? count / 8 * 8 : 0;
}

}  // namespace

void SampleSplit(const Source& src, const SampleSpan& span, uint32_t* out, int32_t n, InteriorSampler interior,
                 InteriorSampler nearest) {
    if (!span.smooth) {
        NearestSplit(
            src, span, n,
            [&](int32_t i, const uint32_t* pixels, int32_t count) {
                std::memcpy(out + i, pixels, static_cast<size_t>(count) * sizeof(uint32_t));
            },
            [&](int32_t i, int32_t count, bool inside) {
                const int32_t gathered = GatheredPart(src, count, inside, nearest != nullptr);
                if (gathered > 0) nearest(src, Advance(span, i), out + i, gathered);
                ref::SampleRow(src, Advance(span, i + gathered), out + i + gathered, count - gathered);
            });
        return;
    }
    int32_t first = 0, last = 0;
    InteriorRun(src, span.u, span.v, span.du, span.dv, n, first, last);
    const int32_t end = first + (last - first) / 4 * 4;
    // The ends of a row that reach the last column or row go the general way.
    ref::SampleRow(src, span, out, first);
    if (end > first) interior(src, Advance(span, first), out + first, end - first);
    ref::SampleRow(src, Advance(span, end), out + end, n - end);
}

void SampleBlendSplit(const Source& src, const SampleSpan& span, uint32_t* d, int32_t n, uint32_t color,
                      uint32_t* scratch, InteriorBlender interior, InteriorBlender nearest,
                      void (*blendSkip)(uint32_t* d, const uint32_t* s, int32_t n, uint32_t color)) {
    if (!span.smooth) {
        NearestSplit(
            src, span, n,
            [&](int32_t i, const uint32_t* pixels, int32_t count) { blendSkip(d + i, pixels, count, color); },
            [&](int32_t i, int32_t count, bool inside) {
                const int32_t gathered = GatheredPart(src, count, inside, nearest != nullptr);
                if (gathered > 0) nearest(src, Advance(span, i), d + i, gathered, color);
                ref::SampleRow(src, Advance(span, i + gathered), scratch, count - gathered);
                blendSkip(d + i + gathered, scratch, count - gathered, color);
            });
        return;
    }
    int32_t first = 0, last = 0;
    InteriorRun(src, span.u, span.v, span.du, span.dv, n, first, last);
    const int32_t end = first + (last - first) / 8 * 8;
    ref::SampleRow(src, span, scratch, first);
    blendSkip(d, scratch, first, color);
    if (end > first) interior(src, Advance(span, first), d + first, end - first, color);
    ref::SampleRow(src, Advance(span, end), scratch, n - end);
    blendSkip(d + end, scratch, n - end, color);
}

void BlendUnmarked(uint32_t* d, const uint32_t* samples, uint8_t* mark, int32_t n, uint32_t color) {
    const Kernels& k = Active();
    for (int32_t i = 0; i < n;) {
        while (i < n && mark[i] != 0) ++i;
        if (i == n) break;
        const int32_t clear = i;
        for (; i < n && mark[i] == 0; ++i) mark[i] = (samples[i] >> 24) != 0 ? 1 : 0;
        k.blendSkipRow(d + clear, samples + clear, i - clear, color);
    }
}

namespace {

const Kernels kReference = {"reference",      ref::BlendRow,  ref::BlendSkipRow,  ref::FastRow,
                            ref::SampleRow,   ref::SampleBlendRow, ref::FadeRow, ref::DissolveRow,
                            ref::SoftRow,     ref::ThresholdRow, ref::PickRow};

// Chosen on first use; atomic because movie frames may be drawn from a media thread.
std::atomic<const Kernels*> gActive{nullptr};

const Kernels* Best() {
    const Kernels* best = &kReference;
    for (const Kernels* k : Available()) best = k;
    return best;
}

}  // namespace

const Kernels& Reference() { return kReference; }

std::vector<const Kernels*> Available() {
    std::vector<const Kernels*> sets{&kReference};
    if (const Kernels* k = Sse2Kernels()) sets.push_back(k);
    if (const Kernels* k = Avx2Kernels()) sets.push_back(k);
    return sets;
}

const Kernels& Active() {
    const Kernels* k = gActive.load(std::memory_order_relaxed);
    if (!k) {
        k = Best();
        gActive.store(k, std::memory_order_relaxed);
    }
    return *k;
}

void SetActive(const Kernels* kernels) { gActive.store(kernels ? kernels : Best(), std::memory_order_relaxed); }

}  // namespace blit
