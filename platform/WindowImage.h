#pragma once
// The picture a window shows, kept in memory by every backend: presenting
// copies the engine's changed rectangles into it, capturing reads it back.
// Both backends share it, so what a headless run captures is by construction
// what the real window shows.

#include <cstdint>
#include <vector>

#include "platform/System.h"

namespace platform {

class WindowImage {
public:
    // A black picture of `width` × `height`; false for an empty size.
    bool Create(int32_t width, int32_t height);
    void Release();

    // Copies the given rectangles of a 32-bit picture (`pitchBytes` apart
    // rows) into the image, each clipped to both pictures. `changed` receives
    // the bounding box of what was copied. False when nothing was copied.
    bool Present(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitchBytes, const Rect* rects,
                 int32_t count, Rect& changed);
    // The picture as 0x00RRGGBB words; false when there is none.
    bool Capture(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) const;

    int32_t Width() const { return mWidth; }
    int32_t Height() const { return mHeight; }
    // The first pixel of row `y` (0xAARRGGBB, alpha as presented).
    const uint32_t* Row(int32_t y) const { return mPixels.data() + static_cast<size_t>(y) * mWidth; }

private:
    std::vector<uint32_t> mPixels;
    int32_t mWidth = 0, mHeight = 0;
};

}  // namespace platform
