#pragma once
// The geometry of the transitions that move, turn or project the images:
// drawing records whose corners are worked out in 32 bits and narrowed to
// the 16-bit DIBVERTEX only when every corner fits, and Glass's pieces.

#include <cstdint>

#include "graphics/image/DIBImage.h"
#include "graphics/scene/Matrix.h"

namespace overlap {

// Corners beyond this distance from the origin would wrap in 16 bits; a
// record with one of them draws nothing.
constexpr int32_t kDrawLimit = 16383;

// A drawing record before narrowing: corners top-left, top-right,
// bottom-right, bottom-left, as in DIBVERTEX.
struct WideVertex {
    int32_t x[4] = {}, y[4] = {}, z[4] = {};
    int32_t sx[4] = {}, sy[4] = {};
    uint32_t color = 0xFFFFFFFFu;
};

// The record of a width × height rectangle at (x, y) (inclusive corners,
// saturating far ones) showing the source rectangle at (sx, sy) of
// sw × sh pixels.
WideVertex RectVertex(int64_t x, int64_t y, int64_t width, int64_t height, int32_t sx, int32_t sy, int32_t sw,
                      int32_t sh, uint32_t color);
// The record in 16 bits; false, leaving `out` as it was, when a corner lies
// outside ±kDrawLimit.
bool Narrow(const WideVertex& in, DIBVERTEX& out);
// Whether the destination outline is reversed (the shape shows its back):
// at one of its corners k, (corner k+1 − corner k) × (corner k−1 − corner k)
// is negative, with y pointing down the screen.
bool ShowsBack(const WideVertex& v);

// One of Glass's 81 pieces: where it starts, how it flies and spins, and
// where the last placing put it.
struct GlassPiece {
    float cx = 0, cy = 0;              // centre on the screen
    float ox[4] = {}, oy[4] = {};      // corners' offsets from the centre
    int16_t sx[4] = {}, sy[4] = {};    // corners in the old image
    float fx = 0, fy = 0, fz = 0;      // flight direction, length 1
    float spin[3] = {};                // turns about Z, X and Y at the end of the flight, radians
    DIBVERTEX vertex = {};             // the placed record
    bool shown = false;                // false when the placed record left the drawable range
};

// Places the piece at flight phase s (0 at the start, 1 at the end) through
// `viewProjection`: centre moved by the flight × 800 × s, corners turned by
// RotZ × RotX × RotY about it, projected with G = z × 0.001 around (400, 300).
// Returns whether the piece can be drawn.
bool PlaceGlassPiece(GlassPiece& piece, float s, const CMatrix& viewProjection);

}  // namespace overlap
