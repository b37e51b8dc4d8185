// CDIBImage: the blitters. Each operation clips once, then hands whole rows
// to the kernel set chosen outside the loops (BlitKernels.h); the per-pixel
// formulas live in PixelOps.h.

#include <algorithm>
#include <cstring>

#include "base/Trace.h"
#include "graphics/image/BlitKernels.h"
#include "graphics/image/DIBImage.h"
#include "graphics/image/DIBImageClip.h"
#include "graphics/image/PixelOps.h"
#include "graphics/image/SpanStep.h"

// The per-pixel operation that Stretch applies; each public stretch blitter picks one.
enum class CDIBImage::StretchOp : uint8_t { Copy, Blend, BlendShadow, Tint, Add, Xor, One, Gray };

// Built as a braced list in field order. Copy, Blend and BlendShadow use plusOne without an early
// exit; Tint, Add, Xor, One and Gray use an early exit without plusOne.
struct CDIBImage::StretchJob {
    StretchOp op;
    bool smooth;
    bool plusOne;    // the source step spans one more pixel than the corners
    bool earlyExit;  // give up when every corner lies on one side outside the destination
};

namespace {

// Sampled pixels are handed to the row operations in pieces of this many.
constexpr int32_t kChunk = 1024;

// Whether all four corners lie left of, right of, above or below the destination.
bool AllOutside(const DIBVERTEX& r, int32_t width, int32_t height) {
    // The generic lambda applies one test to all four destination corners.
    auto all = [&](auto pred) { return pred(r.dst[0]) && pred(r.dst[1]) && pred(r.dst[2]) && pred(r.dst[3]); };
    // Tests compare against width and height, not width - 1, so a corner at x == width is not
    // outside. Shapes that straddle an edge are left to clipping.
    return all([](const DIBVERTEX::Corner& c) { return c.x < 0; }) ||
           all([&](const DIBVERTEX::Corner& c) { return c.x > width; }) ||
           all([](const DIBVERTEX::Corner& c) { return c.y < 0; }) ||
           all([&](const DIBVERTEX::Corner& c) { return c.y > height; });
}

}  // namespace

// Shared by BltBlend and BltFast. It clips once, then hands each row its width, source row and
// colour.
void CDIBImage::BlendRect(CDIBImage* dst, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t width, int32_t height,
                          uint32_t color, bool fast) {
    RectBlit r;
    if (!dst || !ClipRectBlit(*this, *dst, x, y, sx, sy, width, height, r)) return;
    // The kernel set and row function are chosen once, outside the row loop.
    const blit::Kernels& k = blit::Active();
    const auto row = fast ? k.fastRow : k.blendRow;
    for (int32_t i = 0; i < r.height; ++i) {
        row(r.dst + static_cast<size_t>(i) * r.dstPitch, r.src + static_cast<size_t>(i) * r.srcPitch, r.width, color);
    }
}

void CDIBImage::BltBlend(CDIBImage* dst, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t width, int32_t height,
                         uint32_t color) {
    PK_TRACE();
    BlendRect(dst, x, y, sx, sy, width, height, color, false);
}

void CDIBImage::BltBlend(CDIBImage* dst, const DIBVERTEX& v) {
    PK_TRACE();
    // The rectangle size comes from the source corners, as in Copy(dst, vertex).
    BlendRect(dst, v.dst[0].x, v.dst[0].y, v.src[0].sx, v.src[0].sy, v.src[1].sx - v.src[0].sx + 1,
              v.src[3].sy - v.src[0].sy + 1, v.color, false);
}

void CDIBImage::BltFast(CDIBImage* dst, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t width, int32_t height,
                        uint32_t color) {
    PK_TRACE();
    BlendRect(dst, x, y, sx, sy, width, height, color, true);
}

void CDIBImage::BltFast(CDIBImage* dst, const DIBVERTEX& v) {
    PK_TRACE();
    BlendRect(dst, v.dst[0].x, v.dst[0].y, v.src[0].sx, v.src[0].sy, v.src[1].sx - v.src[0].sx + 1,
              v.src[3].sy - v.src[0].sy + 1, v.color, true);
}

void CDIBImage::AddBlendPixel(uint32_t* dstPixel, uint32_t src, uint32_t color) {
    // A null destination pointer is ignored.
    if (dstPixel) *dstPixel = pixel::Add(*dstPixel, src, color);
}

// The destination corners are scan-converted into per-row spans. Each row is then clipped
// horizontally and walked through the source with positions u, v and steps du, dv, in chunks
// passed to the kernels.
void CDIBImage::Stretch(CDIBImage* dst, const DIBVERTEX& vertex, const StretchJob& job) {
    if (!dst || !IsCreated() || !dst->IsCreated()) return;
    if (job.earlyExit && AllOutside(vertex, dst->GetWidth(), dst->GetHeight())) return;
    // Shading runs only when some corner has z > 0. Otherwise BlendShadow takes the same fused
    // kernel as Blend below.
    const bool shaded = job.op == StretchOp::BlendShadow &&
                        (vertex.dst[0].z > 0 || vertex.dst[1].z > 0 || vertex.dst[2].z > 0 || vertex.dst[3].z > 0);
    int32_t top = 0, bottom = 0;
    // Only rows top..bottom of the table are read; a null table means nothing can be drawn.
    const DIBEdge* table = ScanConvert(dst, vertex, shaded, top, bottom);
    if (!table) return;

    const blit::Kernels& k = blit::Active();
    const blit::Source src{mpPixels, mWidth, mHeight};
    const DIBClip clip = dst->GetEffectiveClip();
    const uint32_t color = vertex.color;
    // The blends and Xor look at a sample only when its alpha is not 0.
    const bool alphaOnly = job.op == StretchOp::Blend || job.op == StretchOp::BlendShadow || job.op == StretchOp::Xor;
    // This stack scratch buffer of kChunk words (4 KiB) is why longer rows are handled in chunks.
    uint32_t samples[kChunk];
    for (int32_t y = top; y <= bottom; ++y) {
        const DIBEdge& e = table[y];
        if (e.minX > e.maxX) continue;
        // Only the horizontal clip is applied here; ScanConvert already limited the rows to the
        // clip.
        const int32_t x0 = std::max(e.minX, clip.left), x1 = std::min(e.maxX, clip.right);
        if (x0 > x1) continue;
        const int64_t n = int64_t{e.maxX} - e.minX + 1;
        const int64_t skip = int64_t{x0} - e.minX;  // pixels of the span left of the clip
        const DIBSpanStep step = DIBSpanStep::At(e, x0, job.plusOne);
        const int64_t du = step.du, dv = step.dv;
        int64_t u = step.u, v = step.v;
        int64_t shade = 0, dshade = 0;
        if (shaded) {
            // Row-end shades are 16.16; their integer parts are interpolated over the whole span
            // n, then advanced past the skipped pixels. With s0 0, s1 255 and n 256, dshade is
            // 65280; at skip 128, shade >> 16 is 127.
            const int64_t s0 = e.extraMin >> 16, s1 = e.extraMax >> 16;
            dshade = ((s1 - s0) * 65536) / n;
            shade = s0 * 65536 + dshade * skip;
        }
        uint32_t* d = &dst->At(x0, y);
        for (int32_t left = x1 - x0 + 1; left > 0;) {
            const int32_t count = std::min(left, kChunk);
            const blit::SampleSpan span{u, v, du, dv, job.smooth, alphaOnly};
            if (job.op == StretchOp::Copy) {
                k.sampleRow(src, span, d, count);
            } else if (job.op == StretchOp::Blend || (job.op == StretchOp::BlendShadow && !shaded)) {
                k.sampleBlendRow(src, span, d, count, color, samples);
            } else {
                // The other operations sample count pixels into samples, then apply their pixel
                // formula.
                k.sampleRow(src, span, samples, count);
                switch (job.op) {
                    case StretchOp::BlendShadow:
                        for (int32_t i = 0; i < count; ++i, shade += dshade) {
                            // A sample with alpha 0 leaves the pixel unchanged, but the loop still
                            // advances the shade, so later pixels stay in step.
                            if ((samples[i] >> 24) == 0) continue;
                            const uint32_t c = pixel::Shade(color, static_cast<uint32_t>(shade >> 16));
                            d[i] = pixel::Blend(d[i], samples[i], c);
                        }
                        break;
                    case StretchOp::Tint:
                        for (int32_t i = 0; i < count; ++i) d[i] = pixel::Tint(samples[i], color);
                        break;
                    case StretchOp::Add:
                        for (int32_t i = 0; i < count; ++i) d[i] = pixel::Add(d[i], samples[i], color);
                        break;
                    case StretchOp::Xor:
                        for (int32_t i = 0; i < count; ++i) {
                            if (samples[i] >> 24) d[i] = pixel::Xor(d[i], samples[i], color);
                        }
                        break;
                    case StretchOp::One:
                        for (int32_t i = 0; i < count; ++i) d[i] = pixel::One(d[i], samples[i], color);
                        break;
                    case StretchOp::Gray:
                        for (int32_t i = 0; i < count; ++i) d[i] = pixel::Gray(d[i], samples[i], color);
                        break;
                    // Copy and Blend were handled above; they are listed so the switch names every
                    // operation.
                    case StretchOp::Copy:
                    case StretchOp::Blend: break;
                }
            }
            d += count;
            // u and v move count steps on, so the next chunk continues where this one ended; only
            // BlendShadow advances the shade, inside its own loop.
            u += du * count;
            v += dv * count;
            left -= count;
        }
    }
}

void CDIBImage::StretchBltCopy(CDIBImage* dst, const DIBVERTEX& vertex, bool smooth) {
    PK_TRACE();
    // Unscaled records take the rectangle copy and skip scan conversion.
    if (IsUnscaled(vertex)) {
        Copy(dst, vertex);
        return;
    }
    Stretch(dst, vertex, {StretchOp::Copy, smooth, true, false});
}

void CDIBImage::StretchBltBlend(CDIBImage* dst, const DIBVERTEX& vertex, bool smooth) {
    PK_TRACE();
    if (IsUnscaled(vertex)) {
        BltBlend(dst, vertex);
        return;
    }
    Stretch(dst, vertex, {StretchOp::Blend, smooth, true, false});
}

void CDIBImage::StretchBltBlendShadow(CDIBImage* dst, const DIBVERTEX& vertex, bool smooth) {
    PK_TRACE();
    if (IsUnscaled(vertex)) {
        // Corner 0's shade, applied even when it is 255 (which scales by 255/256).
        const uint32_t shade = 255 - static_cast<uint32_t>(std::clamp<int32_t>(vertex.dst[0].z, 0, 255));
        BlendRect(dst, vertex.dst[0].x, vertex.dst[0].y, vertex.src[0].sx, vertex.src[0].sy,
                  vertex.src[1].sx - vertex.src[0].sx + 1, vertex.src[3].sy - vertex.src[0].sy + 1,
                  pixel::Shade(vertex.color, shade), false);
        return;
    }
    Stretch(dst, vertex, {StretchOp::BlendShadow, smooth, true, false});
}

void CDIBImage::StretchBltFast(CDIBImage* dst, const DIBVERTEX& vertex, bool smooth) {
    PK_TRACE();
    // This test also covers the unscaled shortcut, so an unscaled record off one side returns
    // before any clipping. When dst is null, the test is skipped and the callee handles the null.
    if (dst && AllOutside(vertex, dst->GetWidth(), dst->GetHeight())) return;
    if (IsUnscaled(vertex)) {
        BltFast(dst, vertex);
        return;
    }
    Stretch(dst, vertex, {StretchOp::Tint, smooth, false, true});
}

void CDIBImage::StretchBltAddBlend(CDIBImage* dst, const DIBVERTEX& vertex) {
    PK_TRACE();
    // Add, Xor, One and Gray sample with smoothing off and have no unscaled shortcut, so even
    // unscaled records go through scan conversion.
    Stretch(dst, vertex, {StretchOp::Add, false, false, true});
}

void CDIBImage::StretchBltXorBlend(CDIBImage* dst, const DIBVERTEX& vertex) {
    PK_TRACE();
    Stretch(dst, vertex, {StretchOp::Xor, false, false, true});
}

void CDIBImage::StretchBltOneBlend(CDIBImage* dst, const DIBVERTEX& vertex) {
    PK_TRACE();
    Stretch(dst, vertex, {StretchOp::One, false, false, true});
}

void CDIBImage::StretchBltGrayBlend(CDIBImage* dst, const DIBVERTEX& vertex) {
    PK_TRACE();
    Stretch(dst, vertex, {StretchOp::Gray, false, false, true});
}
