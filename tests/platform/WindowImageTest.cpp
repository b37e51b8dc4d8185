// The window image both backends show: what a present copies, what it
// clips, and what it reports as changed.

#include <gtest/gtest.h>

#include <vector>

#include "platform/WindowImage.h"

namespace {

using platform::Rect;
using platform::WindowImage;

// The window is smaller than the source in both directions, so rectangles that fit the source can
// still need clipping to the window.
constexpr int32_t kW = 8, kH = 6;

// A source picture wider than the window (10 × 7, pitch 12 words) whose pixels name their place.
struct Source {
    // The pitch of 12 words exceeds the width of 10, so each source row ends with two padding
    // words.
    static constexpr int32_t kWidth = 10, kHeight = 7, kPitch = 12;
    // The padding keeps this filler, whose top byte differs from the 0xFF of every pixel, so
    // copying padding would show up as a mismatch.
    std::vector<uint32_t> pixels = std::vector<uint32_t>(static_cast<size_t>(kPitch) * kHeight, 0xDEADDEADu);
    Source() {
        for (int32_t y = 0; y < kHeight; ++y) {
            // Each pixel encodes its row in bits 8 to 15 and its column in bits 0 to 7 under full
            // alpha; for example (3, 2) becomes 0xFF000203.
            for (int32_t x = 0; x < kWidth; ++x) pixels[static_cast<size_t>(y) * kPitch + x] = 0xFF000000u | (y << 8) | x;
        }
    }
};

bool Equal(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(WindowImage, PresentCopiesTheClippedRectanglesAndReportsTheirBounds) {
    struct Case {
        const char* what;
        std::vector<Rect> rects;
        bool changed;
        Rect bounds;
    };
    // Bounds are the union of the clipped, non-empty rectangles; empty, inverted or wholly outside
    // rectangles add nothing, and with nothing added Present returns false and bounds is all zero.
    const Case cases[] = {
        {"none", {}, false, {}},
        {"inside", {{1, 2, 3, 4}}, true, {1, 2, 3, 4}},
        {"off the top left", {{-5, -5, 2, 1}}, true, {0, 0, 2, 1}},
        {"past the window, inside the source", {{6, 4, 10, 7}}, true, {6, 4, 8, 6}},
        {"empty and inverted", {{3, 3, 3, 5}, {5, 5, 4, 4}}, false, {}},
        {"wholly outside", {{20, 20, 30, 30}}, false, {}},
        {"two apart", {{0, 0, 1, 1}, {6, 4, 7, 5}}, true, {0, 0, 7, 5}},
    };
    const Source src;
    for (const Case& c : cases) {
        WindowImage image;
        ASSERT_TRUE(image.Create(kW, kH));
        // The bounds start at -1 so the test can see that Present overwrites them even when
        // nothing changed.
        Rect bounds{-1, -1, -1, -1};
        // The pitch is passed in bytes, 12 words × 4.
        EXPECT_EQ(image.Present(src.pixels.data(), Source::kWidth, Source::kHeight, Source::kPitch * 4, c.rects.data(),
                                static_cast<int32_t>(c.rects.size()), bounds),
                  c.changed)
            << c.what;
        EXPECT_TRUE(Equal(bounds, c.bounds)) << c.what;
        // Each pixel is the source's where a rectangle covers it, else still black.
        for (int32_t y = 0; y < kH; ++y) {
            for (int32_t x = 0; x < kW; ++x) {
                bool covered = false;
                for (const Rect& r : c.rects) covered |= x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                // Uncovered pixels must still be 0xFF000000, the opaque black that Create starts
                // with; covered pixels past the window are never checked because the loops stop at
                // kW and kH.
                const uint32_t want = covered ? (0xFF000000u | (y << 8) | x) : 0xFF000000u;
                ASSERT_EQ(image.Row(y)[x], want) << c.what << " at " << x << "," << y;
            }
        }
    }
}

TEST(WindowImage, CaptureDropsAlphaAndNeedsAPicture) {
    WindowImage image;
    std::vector<uint32_t> pixels;
    int32_t w = 0, h = 0;
    // Capture fails before Create, Create rejects a zero width, and Capture fails again after
    // Release.
    EXPECT_FALSE(image.Capture(pixels, w, h));
    EXPECT_FALSE(image.Create(0, 5));
    ASSERT_TRUE(image.Create(2, 1));
    const uint32_t src[2] = {0x80112233u, 0x00445566u};
    const Rect all{0, 0, 2, 1};
    Rect bounds;
    // Pitch 8 bytes is two pixels, the whole one-row source.
    ASSERT_TRUE(image.Present(src, 2, 1, 8, &all, 1, bounds));
    ASSERT_TRUE(image.Capture(pixels, w, h));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 1);
    // The capture clears the alpha byte, so both a half-transparent and a fully transparent source
    // pixel come back with alpha 0 and their colour intact.
    EXPECT_EQ(pixels, (std::vector<uint32_t>{0x00112233u, 0x00445566u}));
    // A null source is refused without a copy.
    EXPECT_FALSE(image.Present(nullptr, 2, 1, 8, &all, 1, bounds));
    image.Release();
    EXPECT_FALSE(image.Capture(pixels, w, h));
}

}  // namespace
