// The picture's place in the drawable and the pointer's way back: drawing and
// the pointer use these same functions, so a mistake here shows as clicks
// that miss their buttons.

#include <gtest/gtest.h>

#include "platform/Display.h"

using platform::ComputeViewport;
using platform::Viewport;

namespace {

// Table-driven checks of where the picture sits in the drawable, how a window pointer maps back to
// game pixels, and how large a zoomed window's client area should be. Going by the cases, the
// picture is 800 × 600 and ComputeViewport fits it into the drawable at any scale, or in whole
// multiples when integer is set, centred with bars. WindowToGame takes a pointer in window units
// through the same viewport, reporting positions on the bars as coordinates outside the picture.
// FitZoomClient subtracts the borders from the usable area and fits the picture in what remains.
struct ViewportCase {
    int32_t drawW, drawH;
    bool integer;
    Viewport expected;
};

class ViewportTable : public ::testing::TestWithParam<ViewportCase> {};

TEST_P(ViewportTable, IsTheLargestCentredPicture) {
    const ViewportCase& c = GetParam();
    const Viewport vp = ComputeViewport(c.drawW, c.drawH, c.integer);
    EXPECT_EQ(vp.x, c.expected.x);
    EXPECT_EQ(vp.y, c.expected.y);
    EXPECT_EQ(vp.w, c.expected.w);
    EXPECT_EQ(vp.h, c.expected.h);
}

// 1920 × 1080 at any scale: 1080/600 = 1.8, so the width is 1440 with bars of 240; in whole
// multiples only 1× fits, 800 × 600 at (560, 240). 1366 × 768 scales by 1.28 to 1024 wide, with x
// = 342/2 = 171. 2560 × 1440 takes 2×, 1600 × 1200 at (480, 120).
INSTANTIATE_TEST_SUITE_P(
    Cases, ViewportTable,
    ::testing::Values(ViewportCase{800, 600, false, {0, 0, 800, 600}},
                      ViewportCase{1600, 1200, false, {0, 0, 1600, 1200}},
                      ViewportCase{1920, 1080, false, {240, 0, 1440, 1080}},
                      ViewportCase{1920, 1080, true, {560, 240, 800, 600}},
                      ViewportCase{2560, 1440, true, {480, 120, 1600, 1200}},
                      ViewportCase{1366, 768, false, {171, 0, 1024, 768}},
                      ViewportCase{800, 1000, false, {0, 200, 800, 600}},       // bars above and below
                      ViewportCase{640, 480, true, {0, 0, 640, 480}},           // 1× does not fit: aspect-correct
                      ViewportCase{1, 1, false, {0, 0, 0, 0}},                  // a shrunk window draws nothing
                      ViewportCase{1, 1, true, {0, 0, 0, 0}},
                      ViewportCase{0, 0, false, {0, 0, 0, 0}},
                      ViewportCase{-5, 600, false, {0, 0, 0, 0}}));

TEST(Viewport, ScaleFilterAndCursorScale) {
    const Viewport one = ComputeViewport(800, 600, false);
    const Viewport two = ComputeViewport(1600, 1200, false);
    const Viewport odd = ComputeViewport(1920, 1080, false);  // 1.8
    EXPECT_TRUE(platform::IsWholeScale(two));
    EXPECT_FALSE(platform::IsWholeScale(odd));
    // Auto samples nearest only at a whole scale; Nearest and Linear hold whatever the scale.
    EXPECT_TRUE(platform::UsesNearest(platform::ScaleFilter::Auto, two));
    EXPECT_FALSE(platform::UsesNearest(platform::ScaleFilter::Auto, odd));
    EXPECT_TRUE(platform::UsesNearest(platform::ScaleFilter::Nearest, odd));
    EXPECT_FALSE(platform::UsesNearest(platform::ScaleFilter::Linear, two));
    // The cursor scale is the viewport scale rounded to nearest, 1.8 to 2 and 1.28 to 1, and the
    // 0.125 of 100 × 75 is held at 1.
    EXPECT_EQ(platform::CursorScale(one), 1);
    EXPECT_EQ(platform::CursorScale(two), 2);
    EXPECT_EQ(platform::CursorScale(odd), 2);
    EXPECT_EQ(platform::CursorScale(ComputeViewport(1366, 768, false)), 1);
    EXPECT_EQ(platform::CursorScale(ComputeViewport(100, 75, false)), 1) << "never below 1";
}

struct PointerCase {
    int32_t winW, winH, drawW, drawH;
    bool integer;
    int32_t wx, wy, gx, gy;
};

class PointerTable : public ::testing::TestWithParam<PointerCase> {};

TEST_P(PointerTable, MapsWindowUnitsToGamePixels) {
    const PointerCase& c = GetParam();
    const Viewport vp = ComputeViewport(c.drawW, c.drawH, c.integer);
    int32_t gx = 0, gy = 0;
    // Window and drawable sizes differ under HiDPI: in the first case, pointer (400, 300) in an
    // 800 × 600 window is (800, 600) in the 1600 × 1200 drawable, which at 2× is game pixel (400,
    // 300).
    platform::WindowToGame(vp, c.winW, c.winH, c.drawW, c.drawH, c.wx, c.wy, gx, gy);
    EXPECT_EQ(gx, c.gx);
    EXPECT_EQ(gy, c.gy);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PointerTable,
    ::testing::Values(PointerCase{800, 600, 1600, 1200, false, 400, 300, 400, 300},   // HiDPI 2×
                      PointerCase{800, 600, 800, 600, false, 799, 599, 799, 599},
                      PointerCase{1600, 1200, 1600, 1200, false, 1599, 1, 799, 0},    // 2× zoom
                      PointerCase{1920, 1080, 1920, 1080, false, 240, 0, 0, 0},       // the picture's corner
                      PointerCase{1920, 1080, 1920, 1080, false, 239, 540, -1, 300},  // left bar: outside
                      PointerCase{1920, 1080, 1920, 1080, false, 1680, 540, 800, 300},  // right bar: outside
                      PointerCase{1920, 1080, 1920, 1080, true, 559, 239, -1, -1},
                      PointerCase{1920, 1080, 1920, 1080, true, 960, 540, 400, 300},
                      PointerCase{1, 1, 1, 1, false, 0, 0, -1, -1}));  // nothing shown: always outside

struct FitCase {
    int32_t usableW, usableH, borderW, borderH;
    bool integer;
    int32_t clientW, clientH;
};

class FitTable : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitTable, FitsWithItsBorders) {
    const FitCase& c = GetParam();
    int32_t w = 0, h = 0;
    // 1920 × 1040 less borders leaves 1918 × 1010; the height limits, 1010 × 4/3 = 1346.7, giving
    // 1346 × 1010, or 800 × 600 in whole multiples. 2560 × 1400 gives 1600 × 1200 at 2× or 1866 ×
    // 1400. 1000 × 2000 less 20 is 980 wide and 735 high. 10 × 10 with 40 borders leaves nothing
    // and is held at 1 × 1.
    platform::FitZoomClient(c.usableW, c.usableH, c.borderW, c.borderH, c.integer, w, h);
    EXPECT_EQ(w, c.clientW);
    EXPECT_EQ(h, c.clientH);
}

INSTANTIATE_TEST_SUITE_P(Cases, FitTable,
                         ::testing::Values(FitCase{1920, 1040, 2, 30, false, 1346, 1010},
                                           FitCase{1920, 1040, 2, 30, true, 800, 600},
                                           FitCase{2560, 1400, 0, 0, true, 1600, 1200},
                                           FitCase{2560, 1400, 0, 0, false, 1866, 1400},
                                           FitCase{1000, 2000, 20, 20, false, 980, 735},
                                           FitCase{10, 10, 40, 40, false, 1, 1}));

}  // namespace
