#pragma once
// Inside CDIBImage: the clipped parameters of a rectangle operation, worked
// out once before the row loops.

#include <cstdint>

#include "graphics/image/DIBImage.h"

// A clipped rectangle: `width` × `height` pixels from `src` to `dst`, rows
// `srcPitch` and `dstPitch` pixels apart; every pixel lies inside both images.
struct RectBlit {
    uint32_t* dst;
    const uint32_t* src;
    int32_t width, height;
    int32_t dstPitch, srcPitch;
};

// Clips the rectangle operation (x, y) ← (sx, sy), width × height, to the
// destination's effective clip and to the source image. False when nothing
// is left to draw.
bool ClipRectBlit(const CDIBImage& src, CDIBImage& dst, int32_t x, int32_t y, int32_t sx, int32_t sy,
                  int32_t width, int32_t height, RectBlit& out);
