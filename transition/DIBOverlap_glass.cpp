// Glass: the old screen breaks into 81 pieces that fly away spinning, in
// perspective, over the new screen.

#include <cmath>

#include "base/Random.h"
#include "graphics/image/DIBImage.h"
#include "graphics/scene/Truncate.h"
#include "transition/DIBOverlap.h"

namespace {

constexpr int32_t kGrid = 10;  // points per side; 9 × 9 pieces

// A spin angle between −2π and 2π from the engine generator, so that a seed reproduces a run.
float SpinAngle() { return static_cast<float>(EngineRandom() % 1000) * 0.001f * 12.566371f - 6.2831855f; }

// The flight direction of a piece centred at (cx, cy); directions outside 0–4 act as 0.
CVector Flight(int32_t direction, float cx, float cy) {
    CVector v;
    switch (direction) {
        case 1: v = CVector((cx - 320.0f) * 0.001f, -1.0f, 0.1f, 0.0f); break;  // up
        case 2: v = CVector((cx - 320.0f) * 0.001f, 1.0f, 0.1f, 0.0f); break;   // down
        case 3: v = CVector(-1.0f, (cy - 240.0f) * 0.001f, 0.1f, 0.0f); break;  // left
        case 4: v = CVector(1.0f, (cy - 240.0f) * 0.001f, 0.1f, 0.0f); break;   // right
        default:
            // Outward, then mostly toward the viewer.
            v = CVector(cx - 320.0f, cy - 240.0f, 0.0f, 0.0f);
            v.Normalize3();
            v.z = -5.0f;
            break;
    }
    v.Normalize3();
    return v;
}

}  // namespace

bool CDIBOverlap::InitGlass(const EffectParam& param) {
    if (!IsScreenSized()) return false;
    mParams[0] = param.IntAt(4);
    int32_t gx[kGrid], gy[kGrid];
    for (int32_t k = 0; k < kGrid; ++k) {
        gx[k] = TruncateToInt(static_cast<float>(k) * 88.77778f);
        gy[k] = TruncateToInt(static_cast<float>(k) * 66.55556f);
    }
    mPieces.assign((kGrid - 1) * (kGrid - 1), overlap::GlassPiece{});
    for (int32_t i = 0; i + 1 < kGrid; ++i) {
        for (int32_t j = 0; j + 1 < kGrid; ++j) {
            overlap::GlassPiece& piece = mPieces[static_cast<size_t>(i * (kGrid - 1) + j)];
            const int32_t xs[4] = {gx[j], gx[j + 1], gx[j + 1], gx[j]}, ys[4] = {gy[i], gy[i], gy[i + 1], gy[i + 1]};
            piece.cx = static_cast<float>(xs[0] + xs[2]) / 2.0f;
            piece.cy = static_cast<float>(ys[0] + ys[2]) / 2.0f;
            for (int k = 0; k < 4; ++k) {
                piece.ox[k] = static_cast<float>(xs[k]) - piece.cx;
                piece.oy[k] = static_cast<float>(ys[k]) - piece.cy;
                piece.sx[k] = static_cast<int16_t>(xs[k]);
                piece.sy[k] = static_cast<int16_t>(ys[k]);
            }
            const CVector flight = Flight(mParams[0], piece.cx, piece.cy);
            piece.fx = flight.x;
            piece.fy = flight.y;
            piece.fz = flight.z;
            for (float& spin : piece.spin) spin = SpinAngle();
        }
    }
    // Placed for elapsed 0, since a Draw may come before the first Move.
    MoveGlass();
    return true;
}

void CDIBOverlap::MoveGlass() {
    const float s = std::sin(Phase() * 1.5707964f);
    CMatrix view, projection, m;
    view.CreateViewMat(CVector(0, 0, -1000.0f, 1.0f), CVector(0, 0, 0, 1.0f), CVector(0, 1.0f, 0, 0));
    projection.CreateProjectionMat(1.5707964f, 1000.0f, 0.0001f, 1.0f);
    CMatrix::MulMatrix(m, view, projection);
    for (overlap::GlassPiece& piece : mPieces) overlap::PlaceGlassPiece(piece, s, m);
}

void CDIBOverlap::DrawGlass(CDIBImage* target) {
    CDIBImage* dst = BeginTarget(target);
    if (!dst) return;
    mpTo->Copy(dst, 0, 0, 0, 0, kScreenWidth, kScreenHeight);
    for (const overlap::GlassPiece& piece : mPieces) {
        if (piece.shown) mpFrom->StretchBltFast(dst, piece.vertex, false);
    }
    FinishTarget(target, dst);
}

void CDIBOverlap::ReleaseGlass() { ReleaseGeometric(); }
