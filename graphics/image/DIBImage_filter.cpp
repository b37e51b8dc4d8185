// CDIBImage: the mosaic and blur filters, in place on the whole image.

#include <algorithm>
#include <memory>
#include <new>

#include "base/Random.h"
#include "base/Trace.h"
#include "graphics/image/DIBImage.h"
#include "graphics/image/PixelOps.h"

// Averages each block of pixels, block wide and block high, and paints that average over the whole
// block, keeping each pixel's own alpha byte. A block below 1 or an image with no pixels leaves
// the image unchanged.
void CDIBImage::Mozaiku(int32_t block, bool random, bool centred) {
    PK_TRACE();
    if (block < 1 || !mpPixels) return;
    const int64_t a = block, rx = mWidth % a, ry = mHeight % a;
    // With centred set, half of each leftover (rx, ry) is taken from the left and top edges. Width
    // 10 and block 4 give hx = 1 and column blocks [0,4), [3,8) and [7,10); without centred they
    // are [0,4), [4,8) and [8,10).
    const int64_t hx = centred ? rx / 2 : 0, hy = centred ? ry / 2 : 0;
    // Rounds up, so that a partial block covers the leftover columns and rows.
    const int64_t cols = mWidth / a + (rx > 0 ? 1 : 0), rows = mHeight / a + (ry > 0 ? 1 : 0);
    // Blocks overlap by the centring offset; each later block reads the
    // image as the earlier ones left it and overwrites what they share.
    for (int64_t i = 0; i < rows; ++i) {
        const int32_t y0 = static_cast<int32_t>(std::max<int64_t>(-hy + i * a, 0));
        const int32_t y1 = static_cast<int32_t>(std::min<int64_t>(-hy + i * a + a + hy, mHeight));
        for (int64_t j = 0; j < cols; ++j) {
            const int32_t x0 = static_cast<int32_t>(std::max<int64_t>(-hx + j * a, 0));
            const int32_t x1 = static_cast<int32_t>(std::min<int64_t>(-hx + j * a + a + hx, mWidth));
            // Guarantees a nonzero pixel count for the averages below.
            if (x0 >= x1 || y0 >= y1) continue;
            uint64_t sum[3] = {0, 0, 0};
            for (int32_t y = y0; y < y1; ++y) {
                for (int32_t x = x0; x < x1; ++x) {
                    const uint32_t p = At(x, y);
                    sum[0] += pixel::Ch(p, 0);
                    sum[1] += pixel::Ch(p, 8);
                    sum[2] += pixel::Ch(p, 16);
                }
            }
            const uint64_t count = static_cast<uint64_t>(x1 - x0) * static_cast<uint64_t>(y1 - y0);
            // Channel shift 0 is blue, 8 is green and 16 is red; the averages truncate.
            int32_t b = static_cast<int32_t>(sum[0] / count), g = static_cast<int32_t>(sum[1] / count),
                    r = static_cast<int32_t>(sum[2] / count);
            // Each jittered channel is clamped back into 0..255.
            if (random) {
                // Drawn for red, then green, then blue.
                r = std::clamp(r + EngineRandom() % 96 - 48, 0, 255);
                g = std::clamp(g + EngineRandom() % 96 - 48, 0, 255);
                b = std::clamp(b + EngineRandom() % 96 - 48, 0, 255);
            }
            const uint32_t rgb =
                pixel::Pack(0, static_cast<uint32_t>(r), static_cast<uint32_t>(g), static_cast<uint32_t>(b));
            for (int32_t y = y0; y < y1; ++y) {
                for (int32_t x = x0; x < x1; ++x) At(x, y) = (At(x, y) & 0xFF000000u) | rgb;
            }
        }
    }
}

// Blurs through one work copy that is read and written in place. Pixels earlier in the same pass
// (above and to the left) are already blurred when a later pixel reads them. Each result is the
// mean of a box of up to 7 × 7 pixels and the pixel's current value, with alpha kept.
void CDIBImage::Befog(int32_t passes) {
    PK_TRACE();
    if (!mpPixels || passes <= 0) return;
    const size_t n = static_cast<size_t>(mWidth) * mHeight;
    // If the copy cannot be allocated, the image is left unchanged.
    std::unique_ptr<uint32_t[]> work(new (std::nothrow) uint32_t[n]);
    if (!work) return;
    std::copy_n(mpPixels, n, work.get());
    const int32_t w = mWidth, h = mHeight;
    for (int32_t pass = 0; pass < passes; ++pass) {
        for (int32_t y = 0; y < h; ++y) {
            // Row 0 and column 0 never contribute; the last row and column do.
            const int32_t ny0 = std::max(y - 3, 1), ny1 = std::min(y + 3, h - 1);
            for (int32_t x = 0; x < w; ++x) {
                // At x = 0 in a 10-wide image the box spans columns 1..3; at x = 5 it spans
                // columns 2..8.
                const int32_t nx0 = std::max(x - 3, 1), nx1 = std::min(x + 3, w - 1);
                // The box is only empty when the width or the height is 1, so such an image is
                // never changed.
                if (nx0 > nx1 || ny0 > ny1) continue;
                uint32_t sum[3] = {0, 0, 0};
                for (int32_t yy = ny0; yy <= ny1; ++yy) {
                    const uint32_t* row = work.get() + static_cast<size_t>(yy) * w;
                    for (int32_t xx = nx0; xx <= nx1; ++xx) {
                        sum[0] += pixel::Ch(row[xx], 0);
                        sum[1] += pixel::Ch(row[xx], 8);
                        sum[2] += pixel::Ch(row[xx], 16);
                    }
                }
                // The box holds at most 49 pixels, so the 32-bit sums stay at or below 49 × 255.
                const uint32_t count = static_cast<uint32_t>((nx1 - nx0 + 1) * (ny1 - ny0 + 1));
                uint32_t& p = work[static_cast<size_t>(y) * w + x];
                const uint32_t b = (sum[0] / count + pixel::Ch(p, 0)) / 2;
                const uint32_t g = (sum[1] / count + pixel::Ch(p, 8)) / 2;
                const uint32_t r = (sum[2] / count + pixel::Ch(p, 16)) / 2;
                p = pixel::Pack(pixel::Ch(p, 24), r, g, b);
            }
        }
    }
    // The image itself only changes here, after every pass has run.
    std::copy_n(work.get(), n, mpPixels);
}
