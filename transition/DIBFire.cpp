/*
 * Implements the fire effect's frame cycle. Initialize allocates the heat grid, the palette and
 * the shade table and builds a first draw record. While on, each Move runs Seed-then-Rise steps
 * paced by a 10 ms clock, renders the heat into the image's pixels and calls AfterMove, which for
 * the plain fire rebuilds the record. Draw blends the image onto a target through that record.
 * Seed and AfterMove are virtual, so a subclass can reshape the sparks and choose when the record
 * is built.
 */
#include "transition/DIBFire.h"

#include <algorithm>

#include "base/Random.h"
#include "base/Trace.h"

namespace {

// Corners beyond this would wrap in the record's 16 bits.
constexpr int64_t kDrawLimit = 16383;

// Example: x 16000 with width 500 gives a right edge of 16500, so the record is marked not
// drawable.
bool InDrawRange(int64_t v) { return v >= -kDrawLimit && v <= kDrawLimit; }

}  // namespace

// The qualified call makes it explicit that this class's Release runs; during destruction an
// override would not run in any case.
CDIBFire::~CDIBFire() { CDIBFire::Release(); }

// Intensity, draw rectangle, colour and tint survive Release; Initialize resets them.
void CDIBFire::Release() {
    PK_TRACE();
    mHeat = {};
    mPalette = {};
    mShades = {};
    mOn = false;
    mClock = 0;
    mRecord = {};
    mRecordDrawable = false;
    CDIBImage::Release();
}

bool CDIBFire::Initialize() {
    PK_TRACE();
    // Releasing first lets Initialize be called again on a live effect without keeping old buffers
    // or state.
    Release();
    if (!Create(kWidth, kHeight)) return false;
    mHeat.assign(static_cast<size_t>(kWidth) * kHeight, 0);
    mPalette.resize(kPaletteSize);
    mShades.resize(kPaletteSize);
    // Entries 0–255 ramp red from black, 256–511 ramp green under full red, and 512–767 ramp blue
    // under full red and green; for example, entry 300 is 0xFF2C00.
    for (uint32_t i = 0; i < kPaletteSize; ++i) {
        if (i < 256) mPalette[i] = i << 16;
        else if (i < 512) mPalette[i] = 0xFF0000u | (i - 256) << 8;
        else mPalette[i] = 0xFFFF00u | (i - 512);
    }
    mIntensity = kDefaultIntensity;
    SetDrawParam(0, 0, kWidth, kHeight, 0xFFFFFFFFu, 0, 0, 0);
    BuildRecord();
    return true;
}

// Switching off without `clear` keeps the heat and the last image, but Draw shows nothing while
// off.
void CDIBFire::SetMove(bool on, bool clear) {
    PK_TRACE();
    mOn = on;
    if (clear && IsCreated()) {
        std::fill(mHeat.begin(), mHeat.end(), 0);
        FillFull(0);
    }
}

// Only stores the values; the record reflects them after the next BuildRecord, which runs in
// Initialize, in the plain fire's AfterMove, or in CDIBFireEx::Draw.
void CDIBFire::SetDrawParam(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color, int32_t tintRed,
                            int32_t tintGreen, int32_t tintBlue) {
    mDrawX = x;
    mDrawY = y;
    mDrawW = width;
    mDrawH = height;
    mColor = color;
    mTint[0] = tintRed;
    mTint[1] = tintGreen;
    mTint[2] = tintBlue;
}

void CDIBFire::SetIntensity(int32_t intensity) {
    mIntensity = std::clamp(intensity, -kMaxIntensity, kMaxIntensity);
}

int32_t CDIBFire::GetHeat(int32_t x, int32_t y) const {
    if (mHeat.empty() || x < 0 || y < 0 || x >= kWidth || y >= kHeight) return 0;
    return mHeat[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)];
}

void CDIBFire::SetHeat(int32_t x, int32_t y, int32_t heat) {
    if (mHeat.empty() || x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
    // Cells outside the grid are ignored, and a stored heat is clamped to ±kMaxIntensity.
    mHeat[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)] = std::clamp(heat, -kMaxIntensity, kMaxIntensity);
}

uint32_t CDIBFire::GetPalette(int32_t i) const {
    return i >= 0 && i < static_cast<int32_t>(mPalette.size()) ? mPalette[static_cast<size_t>(i)] : 0;
}

void CDIBFire::ClearRecord() {
    mRecord = {};
    mRecordDrawable = false;
}

// The intensity plus the generator's value modulo 1000; intensity is clamped to at most 2^28, so
// the sum stays far inside int32.
int32_t CDIBFire::Spark() const { return EngineRandom() % 1000 + mIntensity; }

void CDIBFire::Seed() {
    int32_t* row = Row(kHeight - 1);
    // A cell sparks when the generator's value modulo 100 is below 40; every other bottom cell is
    // set to 0.
    for (int32_t x = 0; x < kWidth; ++x) row[x] = EngineRandom() % 100 < 40 ? Spark() : 0;
}

void CDIBFire::Rise() {
    // Rows in increasing order, each written into the row above it, so every
    // cell is read before this step overwrites it; row 148 is never written.
    for (int32_t y = 1; y < kHeight - 1; ++y) {
        const int32_t* here = Row(y);
        const int32_t* below = Row(y + 1);
        int32_t* above = Row(y - 1);
        for (int32_t x = 1; x < kWidth - 1; ++x) {
            // Each new cell is the mean of the cell below, its left and right neighbours and
            // itself, cooled by 7; four cells of 100 give 93. Any mean below 8, negative ones
            // included, becomes 0. Columns 0 and 799 are never written.
            const int32_t average = (below[x] + here[x - 1] + here[x + 1] + here[x]) / 4;
            above[x] = average < 8 ? 0 : average - 7;
        }
    }
}

void CDIBFire::Render() {
    if (!IsCreated() || mHeat.empty()) return;
    // With any tint, the shades are opaque palette colours shifted per channel and the blank pixel
    // is tinted black. Without a tint, the alpha ramps up to 128 and the blank pixel is fully
    // transparent.
    const bool tinted = mTint[0] != 0 || mTint[1] != 0 || mTint[2] != 0;
    const auto tint = [&](uint32_t rgb) {
        uint32_t out = 0xFF000000u;
        for (int k = 0; k < 3; ++k) {
            const int32_t shift = 16 - 8 * k;
            // The sum is widened to 64 bits so that a large tint cannot overflow before it is
            // clamped to 0..255.
            const int64_t c = int64_t{(rgb >> shift) & 0xFF} + mTint[k];
            out |= static_cast<uint32_t>(std::clamp<int64_t>(c, 0, 255)) << shift;
        }
        return out;
    };
    // One rendered pixel per clamped heat; a heat of 0 or less is the blank pixel.
    for (uint32_t h = 1; h < kPaletteSize; ++h) {
        // The alpha is h × 128 / 767, placed in the top byte; h 384 gives 64, and h 767 gives 128.
        const uint32_t plain = (h * 128 / (kPaletteSize - 1)) << 24 | mPalette[h];
        mShades[h] = tinted ? tint(mPalette[h]) : plain;
    }
    const uint32_t blank = tinted ? tint(0) : 0;
    const uint32_t hottest = mShades[kPaletteSize - 1];
    const int32_t* heat = mHeat.data();
    uint32_t* out = GetPixels();
    const size_t n = mHeat.size();
    for (size_t i = 0; i < n; ++i) {
        const int32_t h = heat[i];
        // A heat of 768 or more uses the hottest shade, so sparks at the default intensity of
        // 10000 start white.
        out[i] = h <= 0 ? blank : h >= kPaletteSize ? hottest : mShades[static_cast<size_t>(h)];
    }
}

void CDIBFire::BuildRecord() {
    // Corners are computed in 64 bits so that x + width cannot overflow int32 before the range
    // check.
    const int64_t x0 = mDrawX, y0 = mDrawY, x1 = x0 + mDrawW, y1 = y0 + mDrawH;
    mRecordDrawable = InDrawRange(x0) && InDrawRange(y0) && InDrawRange(x1) && InDrawRange(y1);
    if (!mRecordDrawable) return;
    const auto c = [](int64_t v) { return static_cast<int16_t>(v); };
    // Destination corners run clockwise from the top left, matching the source corners below, so
    // the source rectangle 80..720 × 15..135 is stretched onto the draw rectangle.
    mRecord.dst[0] = {c(x0), c(y0), 0};
    mRecord.dst[1] = {c(x1), c(y0), 0};
    mRecord.dst[2] = {c(x1), c(y1), 0};
    mRecord.dst[3] = {c(x0), c(y1), 0};
    mRecord.src[0] = {kSourceLeft, kSourceTop};
    mRecord.src[1] = {kSourceRight, kSourceTop};
    mRecord.src[2] = {kSourceRight, kSourceBottom};
    mRecord.src[3] = {kSourceLeft, kSourceBottom};
    // The tint is already in the pixels; the record carries only the draw colour.
    mRecord.color = mColor;
}

void CDIBFire::AfterMove() { BuildRecord(); }

void CDIBFire::Move(int32_t frameTime) {
    PK_TRACE();
    // Resetting the clock while off or before Initialize means a restart runs no backlog of steps.
    if (!mOn || mHeat.empty()) {
        mClock = 0;
        return;
    }
    // A negative frame time counts as 0. Example: with a clock of 7 and a frame time of 25, the
    // total is 32, so 3 steps run and a clock of 2 is kept. A huge frame time runs 150 steps and
    // keeps only its remainder modulo 10.
    const int64_t clock = int64_t{mClock} + std::max(frameTime, 0);
    const int64_t steps = std::min<int64_t>(clock / kStepMs, kMaxSteps);
    mClock = static_cast<int32_t>(clock % kStepMs);
    for (int64_t s = 0; s < steps; ++s) {
        Seed();
        Rise();
    }
    // Rendering happens even when no step ran, so a tint change made by SetDrawParam shows in the
    // next Move.
    Render();
    AfterMove();
}

void CDIBFire::Draw(CDIBImage* target) {
    PK_TRACE();
    // A colour of alpha 0 shows nothing; the blend would still darken by its rounding.
    if (!mOn || !target || !IsCreated() || !mRecordDrawable || (mRecord.color >> 24) == 0) return;
    StretchBltBlend(target, mRecord, false);
}
