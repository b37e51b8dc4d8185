/*
 * Keeps a window's picture in memory as 0xAARRGGBB words. Create sizes it and fills it black,
 * Present copies clipped rectangles of an engine picture into it row by row and reports their
 * bounding box, and Capture returns a copy with alpha cleared. Present and Capture do nothing once
 * Release has emptied the pixels or before Create.
 */
#include "platform/WindowImage.h"

#include <algorithm>
#include <cstring>

namespace platform {

bool WindowImage::Create(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return false;
    mWidth = width;
    mHeight = height;
    // A new window shows black until the first frame reaches it.
    mPixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFF000000u);
    return true;
}

void WindowImage::Release() {
    mPixels.clear();
    mPixels.shrink_to_fit();
    mWidth = mHeight = 0;
}

bool WindowImage::Present(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitchBytes,
                          const Rect* rects, int32_t count, Rect& changed) {
    changed = {};
    if (!pixels || !rects || mPixels.empty()) return false;
    bool any = false;
    for (int32_t i = 0; i < count; ++i) {
        // Each rectangle is clamped to 0 on the left and top and to the smaller of both pictures
        // on the right and bottom; {-5, 10, 900, 20} with both 800 wide becomes {0, 10, 800, 20}.
        const int32_t l = std::max(rects[i].left, 0), t = std::max(rects[i].top, 0);
        const int32_t r = std::min({rects[i].right, width, mWidth});
        const int32_t b = std::min({rects[i].bottom, height, mHeight});
        if (r <= l || b <= t) continue;
        // The source is stepped in bytes because `pitchBytes` may differ from width × 4.
        const auto* src = reinterpret_cast<const uint8_t*>(pixels);
        for (int32_t y = t; y < b; ++y) {
            std::memcpy(&mPixels[static_cast<size_t>(y) * mWidth + l],
                        src + static_cast<ptrdiff_t>(y) * pitchBytes + static_cast<ptrdiff_t>(l) * 4,
                        static_cast<size_t>(r - l) * 4);
        }
        // The first copied rectangle sets the box; each later one widens it, so skipped rectangles
        // never enter it.
        if (!any) changed = {l, t, r, b};
        else changed = {std::min(changed.left, l), std::min(changed.top, t), std::max(changed.right, r),
                        std::max(changed.bottom, b)};
        any = true;
    }
    return any;
}

bool WindowImage::Capture(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) const {
    if (mPixels.empty()) return false;
    pixels = mPixels;
    // Alpha is kept as presented in the image but dropped from captures.
    for (uint32_t& p : pixels) p &= 0x00FFFFFFu;
    width = mWidth;
    height = mHeight;
    return true;
}

}  // namespace platform
