// The geometry of the scaled picture.

#include "platform/Display.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// The largest 4:3 size within w × h.
void AspectFit(int32_t w, int32_t h, int32_t& outW, int32_t& outH) {
    // Compares cross-products in 64 bits, so no division rounds the choice. For 1920 × 1080,
    // 1,152,000 > 864,000, so height binds and the result is 1440 × 1080.
    if (static_cast<int64_t>(w) * kGameHeight <= static_cast<int64_t>(h) * kGameWidth) {
        outW = w;
        outH = static_cast<int32_t>(static_cast<int64_t>(w) * kGameHeight / kGameWidth);
    } else {
        outH = h;
        outW = static_cast<int32_t>(static_cast<int64_t>(h) * kGameWidth / kGameHeight);
    }
}

// The largest whole multiple of the picture within w × h; 0 when not even 1× fits.
int32_t WholeMultiple(int32_t w, int32_t h) { return std::min(w / kGameWidth, h / kGameHeight); }

}  // namespace

Viewport ComputeViewport(int32_t drawW, int32_t drawH, bool integerScale) {
    Viewport vp;
    if (drawW <= 0 || drawH <= 0) return vp;
    // For 1920 × 1080 the multiple is min(2, 1) = 1, giving 800 × 600 centred at (560, 240).
    const int32_t k = integerScale ? WholeMultiple(drawW, drawH) : 0;
    if (k >= 1) {
        vp.w = kGameWidth * k;
        vp.h = kGameHeight * k;
    } else {
        AspectFit(drawW, drawH, vp.w, vp.h);
    }
    // AspectFit can give a zero side, as a 1 × 1 drawable does. The result is then the all-zero
    // viewport.
    if (vp.Empty()) return Viewport{};
    vp.x = (drawW - vp.w) / 2;
    vp.y = (drawH - vp.h) / 2;
    return vp;
}

bool IsWholeScale(const Viewport& vp) {
    // Requires the same factor on both axes: 1600 × 1200 passes, while 1440 × 1080 fails.
    return !vp.Empty() && vp.w % kGameWidth == 0 && vp.h % kGameHeight == 0 && vp.w / kGameWidth == vp.h / kGameHeight;
}

bool UsesNearest(ScaleFilter filter, const Viewport& vp) {
    switch (filter) {
        case ScaleFilter::Nearest: return true;
        case ScaleFilter::Linear: return false;
        case ScaleFilter::Auto: break;
    }
    return IsWholeScale(vp);
}

int32_t CursorScale(const Viewport& vp) {
    if (vp.Empty()) return 1;
    // Rounds to the nearest whole scale: 1440 wide gives (1440 + 400) / 800 = 2.
    const int32_t s = (vp.w + kGameWidth / 2) / kGameWidth;
    return std::max(1, s);
}

void WindowToGame(const Viewport& vp, int32_t winW, int32_t winH, int32_t drawW, int32_t drawH, int32_t wx,
                  int32_t wy, int32_t& gx, int32_t& gy) {
    if (vp.Empty() || winW <= 0 || winH <= 0) {
        gx = -1;
        gy = -1;
        return;
    }
    // Window units to drawable pixels, then through the viewport's inverse.
    const double px = static_cast<double>(wx) * drawW / winW;
    const double py = static_cast<double>(wy) * drawH / winH;
    // Floored rather than truncated, so points just left of or above the picture give -1, not 0.
    // For a 960 × 540 window over a 1920 × 1080 drawable, wx = 480 gives px = 960 and then (960 -
    // 240) × 800 / 1440 = 400.
    gx = static_cast<int32_t>(std::floor((px - vp.x) * kGameWidth / vp.w));
    gy = static_cast<int32_t>(std::floor((py - vp.y) * kGameHeight / vp.h));
}

void FitZoomClient(int32_t usableW, int32_t usableH, int32_t borderW, int32_t borderH, bool integerScale,
                   int32_t& clientW, int32_t& clientH) {
    // Negative borders count as 0, and the area left is at least 1.
    const int32_t w = std::max(1, usableW - std::max(0, borderW));
    const int32_t h = std::max(1, usableH - std::max(0, borderH));
    const int32_t k = integerScale ? WholeMultiple(w, h) : 0;
    if (k >= 1) {
        clientW = kGameWidth * k;
        clientH = kGameHeight * k;
        return;
    }
    AspectFit(w, h, clientW, clientH);
    // A very thin area can fit to a zero side (w = 1 gives height 0), hence the clamp.
    clientW = std::max(1, clientW);
    clientH = std::max(1, clientH);
}

}  // namespace platform
