/*
 * Builds drawing records in 32 bits and narrows them to the 16-bit DIBVERTEX only when every
 * corner fits, so far-off geometry is skipped instead of wrapping. RectVertex and PlaceGlassPiece
 * produce WideVertex records, ShowsBack tests their winding, and Narrow is the gate into DIBVERTEX
 * whose result becomes a Glass piece's shown flag.
 */
#include "transition/OverlapGeometry.h"

#include <algorithm>

#include "graphics/scene/Truncate.h"

namespace overlap {

WideVertex RectVertex(int64_t x, int64_t y, int64_t width, int64_t height, int32_t sx, int32_t sy, int32_t sw,
                      int32_t sh, uint32_t color) {
    WideVertex v;
    const int32_t x0 = SaturateToInt(x), y0 = SaturateToInt(y);
    // Inclusive corners: x 10 with width 100 gives columns 10 to 109.
    const int32_t x1 = SaturateToInt(x + width - 1), y1 = SaturateToInt(y + height - 1);
    const int32_t sx1 = sx + sw - 1, sy1 = sy + sh - 1;
    const int32_t xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    const int32_t sxs[4] = {sx, sx1, sx1, sx}, sys[4] = {sy, sy, sy1, sy1};
    for (int k = 0; k < 4; ++k) {
        v.x[k] = xs[k];
        v.y[k] = ys[k];
        v.sx[k] = sxs[k];
        v.sy[k] = sys[k];
    }
    v.color = color;
    return v;
}

bool Narrow(const WideVertex& in, DIBVERTEX& out) {
    const auto fits = [](int32_t v) { return v >= -kDrawLimit && v <= kDrawLimit; };
    // Every corner is checked before any is written, so a failure leaves out untouched.
    for (int k = 0; k < 4; ++k) {
        if (!fits(in.x[k]) || !fits(in.y[k]) || !fits(in.z[k]) || !fits(in.sx[k]) || !fits(in.sy[k])) return false;
    }
    for (int k = 0; k < 4; ++k) {
        out.dst[k] = {static_cast<int16_t>(in.x[k]), static_cast<int16_t>(in.y[k]), static_cast<int16_t>(in.z[k])};
        out.src[k] = {static_cast<int16_t>(in.sx[k]), static_cast<int16_t>(in.sy[k])};
    }
    out.color = in.color;
    return true;
}

bool ShowsBack(const WideVertex& v) {
    for (int k = 0; k < 4; ++k) {
        const int next = (k + 1) % 4, prev = (k + 3) % 4;
        const int64_t ax = int64_t{v.x[next]} - v.x[k], ay = int64_t{v.y[next]} - v.y[k];
        const int64_t bx = int64_t{v.x[prev]} - v.x[k], by = int64_t{v.y[prev]} - v.y[k];
        // A zero cross product, as at a collapsed corner, counts as facing front.
        if (ax * by - ay * bx < 0) return true;
    }
    return false;
}

bool PlaceGlassPiece(GlassPiece& piece, float s, const CMatrix& viewProjection) {
    CMatrix rz, rx, ry, turn;
    rz.CreateRotZ(s * piece.spin[0]);
    rx.CreateRotX(s * piece.spin[1]);
    ry.CreateRotY(s * piece.spin[2]);
    CMatrix::MulMatrix(turn, rz, rx);
    // The turn multiplies RotZ by RotX, then by RotY.
    CMatrix::MulMatrix(turn, turn, ry);
    const float travel = 800.0f * s;
    const float mx = piece.cx + piece.fx * travel, my = piece.cy + piece.fy * travel, mz = piece.fz * travel;
    WideVertex v;
    for (int k = 0; k < 4; ++k) {
        const CVector off = turn.Transform(CVector(piece.ox[k], piece.oy[k], 0.0f, 0.0f));
        // Subtracting (400, 300) puts the screen centre at the origin for the projection; the
        // placement below adds it back.
        const CVector p = viewProjection.Transform(CVector(mx + off.x - 400.0f, my + off.y - 300.0f, mz + off.z, 1.0f));
        // A depth of 0 (or one too small to divide by) lands on the centre.
        const float g = p.z * 0.001f;
        // z stays 0 for a piece placed here.
        if (g == 0.0f) {
            v.x[k] = 400;
            v.y[k] = 300;
        } else {
            v.x[k] = TruncateToInt(static_cast<double>(p.x / g + 400.5f));
            v.y[k] = TruncateToInt(static_cast<double>(p.y / g + 300.5f));
            v.z[k] = TruncateToInt(static_cast<double>(g));
        }
        v.sx[k] = piece.sx[k];
        v.sy[k] = piece.sy[k];
    }
    // A piece showing its back is drawn grey instead of white.
    v.color = ShowsBack(v) ? 0xFF808080u : 0xFFFFFFFFu;
    piece.shown = Narrow(v, piece.vertex);
    return piece.shown;
}

}  // namespace overlap
