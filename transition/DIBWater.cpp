/*
 * Ripples a picture through a coarse height grid. Initialize sizes the grid, two height buffers,
 * the mesh and the drawn map. Drop raises cells of the current buffer. Move runs whole 33 ms
 * Steps, each writing the other buffer from the current one and swapping them, then RebuildMesh
 * turns the heights into displaced grid points and 16-bit records. Draw clears the drawn map and
 * passes each drawable record to BltWater, which samples the picture and blends through BlendRun,
 * so a pixel covered by two cells takes the first.
 */
#include "transition/DIBWater.h"

#include <algorithm>

#include "base/Trace.h"
#include "graphics/image/BlitKernels.h"
#include "graphics/image/SpanStep.h"

namespace {

// Corners beyond this would wrap in the record's 16 bits.
constexpr int64_t kDrawLimit = 16383;

// Clamps to the 32-bit range instead of wrapping: INT32_MAX + 1 gives INT32_MAX, and INT32_MIN − 1
// gives INT32_MIN.
int32_t Saturate(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

CDIBWater::~CDIBWater() { CDIBWater::Release(); }

// Zeroing mGw makes Drop and Move return at once until Initialize runs again; the draw position
// and colour keep their values.
void CDIBWater::Release() {
    PK_TRACE();
    mOn = false;
    mGw = mGh = mBufW = mBufH = mMarginX = mMarginY = 0;
    mLevels[0] = {};
    mLevels[1] = {};
    mCurrent = 0;
    mPointX = {};
    mPointY = {};
    mMesh = {};
    mMeshDrawn = {};
    mDrawn = {};
    mSamples = {};
    mClock = 0;
    CDIBImage::Release();
}

bool CDIBWater::Initialize(int32_t width, int32_t height) {
    PK_TRACE();
    // Released first, so any false return below leaves the empty state that Release sets.
    Release();
    if (width <= 0 || height <= 0) return false;
    // 50 points along the longer side, the other side in proportion.
    const int64_t w = width, h = height;
    // Integer scaling: 640 × 480 gives gw 50 and gh 480 × 50 / 640 = 37; 300 × 800 gives gw 15000
    // / 800 = 18 and gh 50.
    const int32_t gw = static_cast<int32_t>(w >= h ? kGridPoints : w * kGridPoints / h);
    const int32_t gh = static_cast<int32_t>(w >= h ? h * kGridPoints / w : kGridPoints);
    // A picture 1 wide and 100 tall gives gw 0 and fails here, before Create is called.
    if (gw < 2 || gh < 2 || !Create(width, height)) return false;
    mGw = gw;
    mGh = gh;
    // Grid cell (0, 0) sits at buffer cell (gw / 2, gh / 2); for gw 37 the buffer is 74 wide, with
    // 18 margin columns on the left and 19 on the right.
    mBufW = 2 * gw;
    mBufH = 2 * gh;
    mMarginX = gw / 2;
    mMarginY = gh / 2;
    for (std::vector<int32_t>& levels : mLevels) levels.assign(static_cast<size_t>(mBufW) * mBufH, 0);
    mPointX.assign(static_cast<size_t>(gw) * gh, 0);
    mPointY.assign(mPointX.size(), 0);
    // One record per grid cell, (gw − 1) × (gh − 1) of them, row-major with gw − 1 per row.
    mMesh.assign(static_cast<size_t>(gw - 1) * (gh - 1), DIBVERTEX{});
    mMeshDrawn.assign(mMesh.size(), 0);
    mDrawn.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    // Holds the widest span BltWater can produce, since its spans are clipped to the picture's
    // width.
    mSamples.assign(static_cast<size_t>(width), 0);
    SetDrawParam(0, 0, width, height, 0xFFFFFFFFu);
    // Builds a flat mesh so Draw has valid records before the first Move.
    RebuildMesh();
    return true;
}

void CDIBWater::SetMove(bool on, bool clear) {
    PK_TRACE();
    mOn = on;
    if (clear) {
        // Both buffers matter: Step reads the other buffer as the heights of two steps back, so
        // leaving it would restart the ripple.
        for (std::vector<int32_t>& levels : mLevels) std::fill(levels.begin(), levels.end(), 0);
    }
}

void CDIBWater::SetDrawParam(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color) {
    mDrawX = x;
    mDrawY = y;
    mDrawW = width;
    mDrawH = height;
    mColor = color;
}

int64_t CDIBWater::Index(int64_t column, int64_t row) const {
    // The 64-bit sum keeps a huge column from wrapping into the buffer; grid cell (−gw/2, −gh/2)
    // maps to index 0.
    const int64_t bx = column + mMarginX, by = row + mMarginY;
    if (bx < 0 || by < 0 || bx >= mBufW || by >= mBufH) return -1;
    return by * mBufW + bx;
}

int32_t CDIBWater::GetLevel(int32_t column, int32_t row) const {
    const int64_t i = Index(column, row);
    return i < 0 ? 0 : mLevels[mCurrent][static_cast<size_t>(i)];
}

const DIBVERTEX* CDIBWater::GetMesh(int32_t column, int32_t row) const {
    if (column < 0 || row < 0 || column >= mGw - 1 || row >= mGh - 1) return nullptr;
    return &mMesh[static_cast<size_t>(row) * static_cast<size_t>(mGw - 1) + static_cast<size_t>(column)];
}

bool CDIBWater::IsMeshDrawn(int32_t column, int32_t row) const {
    if (!GetMesh(column, row)) return false;
    return mMeshDrawn[static_cast<size_t>(row) * static_cast<size_t>(mGw - 1) + static_cast<size_t>(column)] != 0;
}

uint8_t CDIBWater::GetDrawn(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight || mDrawn.empty()) return 0;
    return mDrawn[static_cast<size_t>(y) * static_cast<size_t>(mWidth) + static_cast<size_t>(x)];
}

void CDIBWater::Drop(int32_t x, int32_t y, int32_t w, int32_t h, int32_t strength) {
    PK_TRACE();
    if (mGw == 0 || w <= 0 || h <= 0) return;
    // The block's top-left cell is the picture point minus half the block in pixels, scaled to
    // grid cells with truncation toward zero: on a 640-wide picture with gw 50, x 320 and w 4 give
    // 318 × 50 / 640 = 24, so columns 24 to 27 rise.
    const int64_t sx = (int64_t{x} - w / 2) * mGw / mWidth;
    const int64_t sy = (int64_t{y} - h / 2) * mGh / mHeight;
    // The block, cut to the cells of the buffers: columns -gw/2 .. gw + gw/2 - 1
    // and rows -gh/2 .. gh + gh/2 - 1 of the grid.
    const int64_t c0 = std::max<int64_t>(0, -mMarginX - sx), c1 = std::min<int64_t>(w, mGw + mMarginX - sx);
    const int64_t r0 = std::max<int64_t>(0, -mMarginY - sy), r1 = std::min<int64_t>(h, mGh + mMarginY - sy);
    std::vector<int32_t>& levels = mLevels[mCurrent];
    for (int64_t r = r0; r < r1; ++r) {
        for (int64_t c = c0; c < c1; ++c) {
            // After the clipping above every cell here lies inside the buffers, so Index never
            // returns −1; a negative strength lowers the cells.
            int32_t& cell = levels[static_cast<size_t>(Index(sx + c, sy + r))];
            cell = Saturate(int64_t{cell} + strength);
        }
    }
}

// One wave step: each interior grid cell becomes a quarter of its eight neighbours' sum minus its
// own height from two steps back, less a thirtieth, and never below 0. With eight neighbours at 40
// and an old height of 0: 320 >> 2 = 80, and 80 − 80 / 30 = 78.
void CDIBWater::Step() {
    const std::vector<int32_t>& cur = mLevels[mCurrent];
    std::vector<int32_t>& next = mLevels[1 - mCurrent];
    const int64_t w = mBufW;
    for (int32_t j = 0; j < mGh; ++j) {
        for (int32_t k = 0; k < mGw; ++k) {
            // Only grid cells are written; margin cells keep whatever Drop left in either buffer.
            const size_t at = static_cast<size_t>(Index(k, j));
            int32_t value = 0;
            // The grid's border stays still, so the picture's frame never moves.
            if (k != 0 && j != 0 && k != mGw - 1 && j != mGh - 1) {
                // An interior cell's neighbours are all grid cells, so the ±1 and ±w offsets stay
                // inside the buffer.
                const int64_t sum = int64_t{cur[at - w - 1]} + cur[at - w] + cur[at - w + 1] + cur[at - 1] +
                                    cur[at + 1] + cur[at + w - 1] + cur[at + w] + cur[at + w + 1];
                // next[at] is read before it is overwritten and no other cell reads it, so the
                // traversal order does not matter.
                int64_t n = (sum >> 2) - next[at];
                n -= n / 30;
                value = n < 0 ? 0 : Saturate(n);
            }
            next[at] = value;
        }
    }
    // The new heights become current, and the old ones serve as the two-steps-back heights of the
    // next Step.
    mCurrent = 1 - mCurrent;
}

void CDIBWater::RebuildMesh() {
    // A displacement is capped by the grid's cell size along the shorter side.
    const int64_t cap = mWidth > mHeight ? mDrawH / mGh : mDrawW / mGw;
    const auto level = [&](int32_t column, int32_t row) { return std::min<int64_t>(GetLevel(column, row), cap); };
    for (int32_t i = 0; i < mGh; ++i) {
        for (int32_t j = 0; j < mGw; ++j) {
            const int64_t here = level(j, i);
            int64_t x = mDrawX, y = mDrawY;
            // A point shifts by the height difference to its right or lower neighbour: at j 10 of
            // 50 points over 640 pixels, 10 × 640 / 49 = 130, and levels 5 to the right and 2 here
            // put it at 133. The first column and row are never displaced.
            if (j != 0) x += int64_t{j} * mDrawW / (mGw - 1) + level(j + 1, i) - here;
            if (i != 0) y += int64_t{i} * mDrawH / (mGh - 1) + level(j, i + 1) - here;
            const size_t at = static_cast<size_t>(i) * static_cast<size_t>(mGw) + static_cast<size_t>(j);
            // Saturated to 32 bits; a point beyond ±16383 then keeps its cells from being drawn.
            mPointX[at] = Saturate(x);
            mPointY[at] = Saturate(y);
        }
    }
    const auto inRange = [](int32_t v) { return v >= -kDrawLimit && v <= kDrawLimit; };
    // The last column and row of grid points lie one past the picture: their
    // source corners are kept on its last pixel.
    const auto sourceX = [&](int32_t j) {
        // On a 640-wide picture with gw 50, point 49 maps to 640 and is held at 639.
        return static_cast<int16_t>(std::min<int64_t>(int64_t{j} * mWidth / (mGw - 1), mWidth - 1));
    };
    const auto sourceY = [&](int32_t i) {
        return static_cast<int16_t>(std::min<int64_t>(int64_t{i} * mHeight / (mGh - 1), mHeight - 1));
    };
    for (int32_t i = 0; i + 1 < mGh; ++i) {
        for (int32_t j = 0; j + 1 < mGw; ++j) {
            const size_t cell = static_cast<size_t>(i) * static_cast<size_t>(mGw - 1) + static_cast<size_t>(j);
            DIBVERTEX& v = mMesh[cell];
            const int32_t cj[4] = {j, j + 1, j + 1, j}, ci[4] = {i, i, i + 1, i + 1};
            bool drawn = true;
            for (int c = 0; c < 4; ++c) {
                const size_t at = static_cast<size_t>(ci[c]) * static_cast<size_t>(mGw) + static_cast<size_t>(cj[c]);
                // A cell is drawn only when all four corners fit the 16-bit record.
                drawn = drawn && inRange(mPointX[at]) && inRange(mPointY[at]);
                v.dst[c] = {static_cast<int16_t>(mPointX[at]), static_cast<int16_t>(mPointY[at]), 0};
                v.src[c] = {sourceX(cj[c]), sourceY(ci[c])};
            }
            v.color = mColor;
            mMeshDrawn[cell] = drawn ? 1 : 0;
        }
    }
}

// With a clock of 20 and a 50 ms frame, 70 ms give 2 steps and 4 ms carry over; a 5000 ms frame
// runs only 100 of its 151 steps, dropping the rest, yet still keeps the 17 ms remainder.
void CDIBWater::Move(int32_t frameTime) {
    PK_TRACE();
    // While off the carried time is discarded, so switching on starts a fresh count.
    if (!mOn || mGw == 0) {
        mClock = 0;
        return;
    }
    const int64_t clock = int64_t{mClock} + std::max(frameTime, 0);
    const int64_t steps = std::min<int64_t>(clock / kStepMs, kMaxSteps);
    mClock = static_cast<int32_t>(clock % kStepMs);
    for (int64_t s = 0; s < steps; ++s) Step();
    // Rebuilt even when no step ran, so a Drop or SetDrawParam shows on the next Draw.
    RebuildMesh();
}

void CDIBWater::Draw(CDIBImage* target) {
    PK_TRACE();
    if (!mOn || !target || !target->IsCreated() || !IsCreated()) return;
    // The map marks one frame only; without this clear, pixels marked last frame would never be
    // blended again.
    std::fill(mDrawn.begin(), mDrawn.end(), uint8_t{0});
    for (size_t c = 0; c < mMesh.size(); ++c) {
        // Cells go in row-major order, so where displaced cells overlap the earlier cell keeps the
        // pixel.
        if (mMeshDrawn[c]) BltWater(target, mMesh[c]);
    }
}

void CDIBWater::BlendRun(CDIBImage* target, int32_t x, int32_t y, int32_t n, const uint32_t* samples,
                         uint32_t color) {
    // The map is indexed with the picture's width, so callers keep row y and columns x to x + n −
    // 1 inside the picture's size.
    uint8_t* mark = &mDrawn[static_cast<size_t>(y) * static_cast<size_t>(mWidth) + static_cast<size_t>(x)];
    blit::BlendUnmarked(&target->At(x, y), samples, mark, n, color);
}

void CDIBWater::BltWater(CDIBImage* target, const DIBVERTEX& record) {
    if (!target || !target->IsCreated() || !IsCreated() || mDrawn.empty()) return;
    // The drawn map covers the picture's size: a larger target is drawn only where it reaches.
    DIBClip clip = target->GetEffectiveClip();
    clip.right = std::min(clip.right, mWidth - 1);
    clip.bottom = std::min(clip.bottom, mHeight - 1);
    if (clip.IsEmpty()) return;
    if (IsUnscaled(record)) {
        const int32_t sx0 = record.src[0].sx, sy0 = record.src[0].sy;
        // The start is the largest of the corner, the clip and the column whose source x is 0.
        // With dst x 100, source x 10 and right source x 22 on a 640-wide clip: x0 = max(100, 0,
        // 90) = 100 and x1 = min(112, 639, 729) = 112, 13 pixels from source column 10.
        const int32_t x0 = std::max({int32_t{record.dst[0].x}, clip.left, record.dst[0].x - sx0});
        const int32_t y0 = std::max({int32_t{record.dst[0].y}, clip.top, record.dst[0].y - sy0});
        const int32_t x1 = std::min({record.dst[0].x + record.src[1].sx - sx0, clip.right,
                                     record.dst[0].x + mWidth - 1 - sx0});
        const int32_t y1 = std::min({record.dst[0].y + record.src[3].sy - sy0, clip.bottom,
                                     record.dst[0].y + mHeight - 1 - sy0});
        // The x0 <= x1 test keeps an empty column range from drawing any row.
        for (int32_t y = y0; y <= y1 && x0 <= x1; ++y) {
            BlendRun(target, x0, y, x1 - x0 + 1, &At(x0 - record.dst[0].x + sx0, y - record.dst[0].y + sy0),
                     record.color);
        }
        return;
    }
    // Only the record's own rows can hold its spans: the shape is converted
    // against this image's clip narrowed to them (the drawn map's size is
    // this image's), so that a small cell does not prepare every row.
    int32_t low = record.dst[0].y, high = record.dst[0].y;
    for (const DIBVERTEX::Corner& c : record.dst) {
        low = std::min<int32_t>(low, c.y);
        high = std::max<int32_t>(high, c.y);
    }
    const DIBClip whole = mClip;
    mClip = {clip.left, std::max(clip.top, low), clip.right, std::min(clip.bottom, high)};
    int32_t top = 0, bottom = 0;
    const DIBEdge* table = mClip.IsEmpty() ? nullptr : ScanConvert(this, record, false, top, bottom);
    // Restored straight after ScanConvert and before any return, so the narrowing never outlives
    // this call.
    mClip = whole;
    if (!table) return;
    // The last 16.16 positions on the picture: width 640 gives 41943039, whose >> 16 is 639.
    const int64_t maxU = int64_t{mWidth} * 65536 - 1, maxV = int64_t{mHeight} * 65536 - 1;
    for (int32_t y = top; y <= bottom; ++y) {
        const DIBEdge& e = table[y];
        if (e.minX > e.maxX) continue;
        const int32_t x0 = std::max(e.minX, clip.left), x1 = std::min(e.maxX, clip.right);
        if (x0 > x1) continue;
        // 16.16 stepping along the span, one source pixel more than its
        // corners, point sampled and kept on the picture.
        DIBSpanStep p = DIBSpanStep::At(e, x0, true);
        const int32_t count = x1 - x0 + 1;
        const uint32_t* pixels = GetPixels();
        uint32_t* out = mSamples.data();
        // Positions change linearly along the span, so its two ends decide whether the unclamped
        // loop can run.
        const int64_t lastU = p.u + p.du * (count - 1), lastV = p.v + p.dv * (count - 1);
        if (std::min(p.u, lastU) >= 0 && std::max(p.u, lastU) <= maxU && std::min(p.v, lastV) >= 0 &&
            std::max(p.v, lastV) <= maxV) {
            // Both ends on the picture, so every position between them is.
            for (int32_t i = 0; i < count; ++i, p.u += p.du, p.v += p.dv) out[i] = pixels[(p.v >> 16) * mWidth + (p.u >> 16)];
        } else {
            for (int32_t i = 0; i < count; ++i, p.u += p.du, p.v += p.dv) {
                // Positions off the picture read the nearest edge pixel.
                const int64_t su = std::clamp<int64_t>(p.u, 0, maxU) >> 16;
                const int64_t sv = std::clamp<int64_t>(p.v, 0, maxV) >> 16;
                out[i] = pixels[sv * mWidth + su];
            }
        }
        BlendRun(target, x0, y, count, mSamples.data(), record.color);
    }
}
