// The Raster kind: a sine wave over a 50 × 50 grid of cells that fades in
// while the action plays and out after it stops, and BltRaster, the blend
// that draws each destination pixel at most once per frame.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/Trace.h"
#include "graphics/image/BlitKernels.h"
#include "graphics/image/DIBImage.h"
#include "graphics/image/SpanStep.h"
#include "graphics/scene/Truncate.h"
#include "scene/DIBSnrAction.h"
#include "scene/DIBSnrLayer.h"

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// The grid factor 1/50 as the single-precision value it always was.
constexpr double kStep = static_cast<double>(0.02f);
constexpr int32_t kCells = CDIBSnrAction::kGrid - 1;
constexpr int32_t kMaskWidth = 800, kMaskHeight = 600;

float Fraction(int32_t part, int32_t whole) {
    return static_cast<float>(static_cast<double>(part) / static_cast<double>(whole));
}

// An angle brought below one turn when above it.
double Turned(double a) { return a > kTwoPi ? std::fmod(a, kTwoPi) : a; }

}  // namespace

bool CDIBSnrAction::SetupRaster() {
    PK_TRACE();
    // The period was checked to be below 2^30, so the doubled period fits.
    mRasterPeriod2 = int64_t{mParam.Int(SnrActionParam::kRasterPeriod)} * 2;
    mRasterPhase = mRasterFadeIn = mRasterFadeOut = 0;
    mGrid.assign(static_cast<size_t>(kGrid * kGrid * 4), 0);
    mCells.assign(static_cast<size_t>(kCells * kCells), SceneVertex{});
    mCellDrawn.assign(mCells.size(), 0);
    mMask.assign(static_cast<size_t>(kMaskWidth * kMaskHeight), 0);
    mMaskWidth = kMaskWidth;
    mMaskHeight = kMaskHeight;
    return true;
}

void CDIBSnrAction::ReleaseRaster() {
    mRasterPhase = mRasterFadeIn = mRasterFadeOut = 0;
    mGrid = {};
    mCells = {};
    mCellDrawn = {};
    mMask = {};
    mMaskWidth = mMaskHeight = 0;
}

const int32_t* CDIBSnrAction::GetRasterPoint(int32_t row, int32_t column) const {
    if (mGrid.empty() || row < 0 || row >= kGrid || column < 0 || column >= kGrid) return nullptr;
    return &mGrid[static_cast<size_t>((row * kGrid + column) * 4)];
}

void CDIBSnrAction::MoveRaster(int32_t step) {
    PK_TRACE();
    using P = SnrActionParam;
    // Negative fade times act as 0, so that a wave always starts and stops.
    const int32_t fadeIn = std::max(mParam.Int(P::kRasterFadeIn), 0);
    const int32_t fadeOut = std::max(mParam.Int(P::kRasterFadeOut), 0);
    mChanged = 0;
    float k = 1.0f;
    if (mPlaying) {
        if (mRasterFadeIn <= fadeIn) {
            mRasterFadeIn = SaturateToInt(int64_t{mRasterFadeIn} + step);
            if (mRasterFadeIn > fadeIn) {
                mRasterFadeIn = fadeIn;
                mStarted = 1;
            }
        }
        if (fadeIn > 0) k = 1.0f + Fraction(mRasterFadeIn, fadeIn);
    } else {
        if (mRasterFadeOut <= fadeOut) {
            mRasterFadeOut = SaturateToInt(int64_t{mRasterFadeOut} + step);
            if (mRasterFadeOut > fadeOut) {
                mRasterFadeOut = fadeOut;
                mStopped = 1;
                mActive = 0;
            }
        }
        if (fadeOut > 0) k = 2.0f - Fraction(mRasterFadeOut, fadeOut);
    }
    // Reduced as often as needed, so a period shorter than a step cannot let it grow.
    int64_t phase = int64_t{mRasterPhase} + TruncateToInt(k * static_cast<float>(step));
    if (mRasterPeriod2 > 0 && phase >= mRasterPeriod2) phase %= mRasterPeriod2;
    mRasterPhase = SaturateToInt(phase);
    mChanged = 1;
}

void CDIBSnrAction::DrawRaster(const SnrActionDrawRequest& request) {
    PK_TRACE();
    using P = SnrActionParam;
    if (mGrid.empty()) return;
    const int32_t fadeIn = mParam.Int(P::kRasterFadeIn);
    const int32_t fadeOut = std::max(mParam.Int(P::kRasterFadeOut), 0);
    const float amp = static_cast<float>(mParam.Int(P::kRasterAmplitude));
    const int32_t mode = mParam.Int(P::kRasterMode);

    float e = 0.0f;
    if (mActive) {
        if (mPlaying) e = fadeIn > 0 ? amp * Fraction(mRasterFadeIn, fadeIn) : amp;
        else e = fadeOut > 0 ? amp * (1.0f - Fraction(mRasterFadeOut, fadeOut)) : amp;
    }
    // An amplitude of 0 draws the undistorted grid instead of dividing 0 by 0.
    const double d = (amp != 0.0f ? 2.0 - static_cast<double>(e / amp) : 2.0) * kTwoPi / kGrid;
    const double o =
        mRasterPeriod2 > 0 ? (1.0 - static_cast<double>(mRasterPhase) / static_cast<double>(mRasterPeriod2)) * kTwoPi
                           : kTwoPi;

    const int32_t w = request.width, h = request.height;
    const int32_t pw = request.picture->GetWidth(), ph = request.picture->GetHeight();
    // The destination factors rounded to single precision once; the source
    // factors at full precision; every product in double precision.
    const double fx = static_cast<float>((w - 1) * kStep), fy = static_cast<float>((h - 1) * kStep);
    const double fu = pw * kStep, fv = ph * kStep;
    int32_t rowWave[kGrid], colWave[kGrid];
    for (int32_t i = 0; i < kGrid; ++i) {
        const double a = Turned(i * d + o);
        rowWave[i] = TruncateToInt(e * std::sin(a));
        colWave[i] = rowWave[i];  // rows and columns share the same angles
    }
    for (int32_t i = 0; i < kGrid; ++i) {
        for (int32_t j = 0; j < kGrid; ++j) {
            int64_t x = TruncateToInt(j * fx), y = TruncateToInt(i * fy);
            int32_t u = TruncateToInt(j * fu), v = TruncateToInt(i * fv);
            if (mode == 0 || mode == 2) x += rowWave[i];
            if (mode == 1 || mode == 2) y += colWave[j];
            if (j == kCells) {
                --x;
                --u;
            }
            if (i == kCells) {
                --y;
                --v;
            }
            int32_t* p = &mGrid[static_cast<size_t>((i * kGrid + j) * 4)];
            p[0] = SaturateToInt(x + request.x);
            p[1] = SaturateToInt(y + request.y);
            p[2] = u;
            p[3] = v;
        }
    }

    const bool once = request.blend != 0 && (request.color >> 24) < 255;
    if (once) {
        if (mMaskWidth != request.dst->GetWidth() || mMaskHeight != request.dst->GetHeight()) {
            // Only a destination other than a page needs another mask.
            mMaskWidth = request.dst->GetWidth();
            mMaskHeight = request.dst->GetHeight();
            mMask.assign(static_cast<size_t>(mMaskWidth) * static_cast<size_t>(mMaskHeight), 0);
        }
        std::fill(mMask.begin(), mMask.end(), uint8_t{0});
    }
    for (int32_t i = 0; i < kCells; ++i) {
        for (int32_t j = 0; j < kCells; ++j) {
            SceneVertex& cell = mCells[static_cast<size_t>(i * kCells + j)];
            const int32_t* corners[4] = {GetRasterPoint(i, j), GetRasterPoint(i, j + 1), GetRasterPoint(i + 1, j + 1),
                                         GetRasterPoint(i + 1, j)};
            for (int c = 0; c < 4; ++c) {
                cell.dst[c] = {corners[c][0], corners[c][1], 0};
                cell.src[c] = {corners[c][2], corners[c][3]};
            }
            cell.color = request.color;
        }
    }
    const int32_t count = kCells * kCells;
    if (request.camera) {
        if (!request.camera->Transform(mCells.data(), count, mCellDrawn.data())) return;
    } else {
        std::fill(mCellDrawn.begin(), mCellDrawn.end(), uint8_t{1});
    }
    for (int32_t c = 0; c < count; ++c) {
        DIBVERTEX record;
        if (!mCellDrawn[static_cast<size_t>(c)] || !CDIBSnrLayer::ToDrawRecord(mCells[static_cast<size_t>(c)], record))
            continue;
        if (once) BltRaster(request, record);
        else CDIBSnrLayer::DrawRecord(request.picture, request.dst, mCells[static_cast<size_t>(c)], request.blend != 0,
                                      request.anti != 0);
    }
}

namespace {

// One row of BltRaster: the n destination pixels from (x, y) on, whose
// source positions start at (u, v) and step (du, dv). Samples inside the
// picture are blended where the mask is still clear and show (alpha not 0),
// and marked in the mask; the rest of the row is left alone.
void BlendRasterRow(const CDIBImage& pic, CDIBImage& dst, uint8_t* mask, int32_t x, int32_t y, int32_t n,
                    DIBSpanStep p, uint32_t color) {
    const blit::Source src{pic.GetPixels(), pic.GetWidth(), pic.GetHeight()};
    int32_t first = 0, last = 0;
    blit::InteriorRun(src, p.u, p.v, p.du, p.dv, n, first, last, 0);
    uint32_t samples[1024];
    for (int32_t at = first; at < last;) {
        const int32_t count = std::min<int32_t>(last - at, 1024);
        // A cell's row is some 16 pixels, all inside the picture: a plain
        // loop costs less here than the kernels' sampler, which looks for runs.
        int64_t u = p.u + p.du * at, v = p.v + p.dv * at;
        for (int32_t i = 0; i < count; ++i, u += p.du, v += p.dv) {
            samples[i] = src.pixels[static_cast<size_t>(v >> 16) * static_cast<size_t>(src.width) +
                                    static_cast<size_t>(u >> 16)];
        }
        blit::BlendUnmarked(&dst.At(x + at, y), samples, mask + x + at, count, color);
        at += count;
    }
}

}  // namespace

void CDIBSnrAction::BltRaster(const SnrActionDrawRequest& request, const DIBVERTEX& record) {
    CDIBImage* pic = request.picture;
    CDIBImage* dst = request.dst;
    if (!pic || !dst || mMask.empty()) return;
    const int32_t dw = std::min(dst->GetWidth(), mMaskWidth), dh = std::min(dst->GetHeight(), mMaskHeight);
    const uint32_t color = record.color;
    // Columns x0..x1 of row y, clipped to the destination and the mask.
    const auto row = [&](int32_t y, int32_t x0, int32_t x1, DIBSpanStep p) {
        if (y < 0 || y >= dh) return;
        const int32_t from = std::max(x0, 0), to = std::min(x1, dw - 1);
        if (from > to) return;
        p.u += p.du * (from - x0);
        p.v += p.dv * (from - x0);
        BlendRasterRow(*pic, *dst, &mMask[static_cast<size_t>(y) * static_cast<size_t>(mMaskWidth)], from, y,
                       to - from + 1, p, color);
    };
    if (CDIBImage::IsUnscaled(record)) {
        const int32_t w = record.src[1].sx - record.src[0].sx, h = record.src[3].sy - record.src[0].sy;
        for (int32_t y = 0; y < h; ++y) {
            const DIBSpanStep p{int64_t{record.src[0].sx} * 65536, int64_t{record.src[0].sy + y} * 65536, 65536, 0};
            row(record.dst[0].y + y, record.dst[0].x, record.dst[0].x + w - 1, p);
        }
        return;
    }
    int32_t top = 0, bottom = 0;
    const DIBEdge* table = pic->ScanConvert(dst, record, false, top, bottom);
    if (!table) return;
    bool first = true;
    for (int32_t y = top; y <= bottom; ++y) {
        const DIBEdge& e = table[y];
        if (e.minX > e.maxX) continue;
        if (!first) {
            // The row below must reach column 0; the first row that fails ends the shape.
            if (y + 1 > bottom || table[y + 1].minX > table[y + 1].maxX || table[y + 1].maxX < 0) break;
        }
        first = false;
        const int32_t x0 = std::max(e.minX, 0), x1 = std::min(e.maxX - 1, dst->GetWidth() - 1);
        if (x0 > x1) continue;
        row(y, x0, x1, DIBSpanStep::At(e, x0, true));
    }
}
