// The blitters on whole images: the rectangle blend's pair rule, the
// stretched operations with their worked values, and the scan conversion of
// rotated and degenerate shapes.

#include <gtest/gtest.h>

#include <climits>

#include "graphics/image/DIBImage.h"
#include "graphics/image/PixelOps.h"
#include "tests/graphics/image/ImageTestUtil.h"

namespace {

using imgtest::Make;
using imgtest::Quad;
using imgtest::Solid;

TEST(BltBlend, WhiteOntoClear) {
    auto src = Solid(3, 3, 0xFFFFFFFF);
    auto dst = Solid(3, 3, 0);
    src->BltBlend(dst.get(), 0, 0, 0, 0, 3, 3, 0xFFFFFFFF);
    EXPECT_EQ(dst->At(1, 1), 0xFCFCFCFCu);
}

TEST(BltBlend, PairsStartAtTheFirstDrawnColumn) {
    // Source alphas 0, 255, 0, 0, 0 drawn at x = −1: the first drawn column
    // is source column 1, so the pairs are (1, 2) and (3, 4). Column 2 shares
    // a pair with a visible pixel and is scaled by 255/256; (3, 4) is left alone.
    const uint32_t row[5] = {0x00000000, 0xFF000000, 0x00000000, 0x00000000, 0x00000000};
    auto src = Make(5, 1, [&](int x, int) { return row[x]; });
    auto dst = Solid(4, 1, 0xFF808080);
    src->BltBlend(dst.get(), -1, 0, 0, 0, 5, 1, 0xFFFFFFFF);
    EXPECT_EQ(dst->At(0, 0), pixel::Blend(0xFF808080, 0xFF000000, 0xFFFFFFFF));
    EXPECT_EQ(dst->At(1, 0), 0xFE7F7F7Fu);
    EXPECT_EQ(dst->At(2, 0), 0xFF808080u);
    EXPECT_EQ(dst->At(3, 0), 0xFF808080u);
}

TEST(BltBlend, TransparentSourceOnlyTouchesPairedPixels) {
    const struct {
        const char* what;
        int width;
        uint32_t alphas[5];
        uint32_t want[5];  // 0 = unchanged, 1 = scaled by 255/256, 2 = blended white
    } cases[] = {
        {"all transparent", 4, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"visible second of pair", 4, {0, 255, 0, 0}, {1, 2, 0, 0}},
        {"odd last pixel alone", 5, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
        {"odd last pixel visible", 5, {0, 0, 0, 0, 255}, {0, 0, 0, 0, 2}},
        {"one pixel wide", 1, {0}, {0}},
        {"alpha 1 next to 0", 2, {1, 0}, {1, 1}},
    };
    for (const auto& c : cases) {
        auto src = Make(c.width, 1, [&](int x, int) { return c.alphas[x] << 24 | 0xFFFFFF; });
        auto dst = Solid(c.width, 1, 0xFF808080);
        src->BltBlend(dst.get(), 0, 0, 0, 0, c.width, 1, 0xFFFFFFFF);
        for (int x = 0; x < c.width; ++x) {
            const uint32_t s = c.alphas[x] << 24 | 0xFFFFFF;
            const uint32_t want = c.want[x] == 0 ? 0xFF808080u : pixel::Blend(0xFF808080, s, 0xFFFFFFFF);
            EXPECT_EQ(dst->At(x, 0), want) << c.what << " column " << x;
        }
    }
}

TEST(BltFast, WritesEveryPixelOpaque) {
    auto src = Make(4, 1, [](int x, int) { return uint32_t(x) << 24 | 0x804020; });
    auto dst = Solid(4, 1, 0x12345678);
    DIBVERTEX v;
    src->SetVertex(&v, 0, 0, 0, 0, 4, 1, 0xFFFFFFFF);
    src->BltFast(dst.get(), v);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst->At(x, 0), pixel::Fast(src->At(x, 0), 0xFFFFFFFF));
    EXPECT_EQ(dst->At(0, 0), 0xFF7F3F1Fu);
}

TEST(Stretch, UnscaledRecordsTakeTheRectangleOperations) {
    auto src = Make(8, 6, [](int x, int y) { return uint32_t(x * 30) << 24 | uint32_t(y * 40) << 8 | 0x80; });
    DIBVERTEX v;
    src->SetVertex(&v, 3, -2, 1, 1, 6, 5, 0xC0FF80FF);
    auto a = Solid(10, 10, 0xFF204060), b = Solid(10, 10, 0xFF204060);
    src->StretchBltCopy(a.get(), v, true);
    src->Copy(b.get(), v);
    EXPECT_TRUE(imgtest::SamePixels(*a, *b, "stretch-copy-unscaled"));
    src->StretchBltBlend(a.get(), v, true);
    src->BltBlend(b.get(), v);
    EXPECT_TRUE(imgtest::SamePixels(*a, *b, "stretch-blend-unscaled"));
    src->StretchBltFast(a.get(), v, true);
    src->BltFast(b.get(), v);
    EXPECT_TRUE(imgtest::SamePixels(*a, *b, "stretch-fast-unscaled"));
}

TEST(Stretch, SmoothTwoByTwoToFourByFour) {
    // The source step includes the +1 for v as for u, so pixel (1, 0) has
    // fx 128 and fy 64; only positions in the source's first column and row
    // are mixed, the rest are point samples.
    const uint32_t p00 = 0xFF0000FF, p01 = 0xFF00FF00, p10 = 0xFFFF0000, p11 = 0x80FFFFFF;
    auto src = Make(2, 2, [&](int x, int y) { return y == 0 ? (x == 0 ? p00 : p01) : (x == 0 ? p10 : p11); });
    auto dst = Solid(4, 4, 0);
    DIBVERTEX v;
    src->SetStretchVertex(&v, 0, 0, 4, 4, 0xFFFFFFFF);
    src->StretchBltCopy(dst.get(), v, true);
    const uint32_t mix00 = pixel::Bilinear(p00, p01, p10, p11, 0, 0);
    const uint32_t mix10 = pixel::Bilinear(p00, p01, p10, p11, 128, 64);
    const uint32_t want[4][4] = {
        {mix00, mix10, p01, p01},
        {mix00, mix10, p01, p01},
        {mix00, mix10, p01, p01},
        // The last row starts at the left corner's v = 1 and ends at the right edge's v = 0.
        {p10, p10, p11, p11},
    };
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) EXPECT_EQ(dst->At(x, y), want[y][x]) << x << "," << y;
    }
    // Without smoothing every pixel is a point sample.
    src->StretchBltCopy(dst.get(), v, false);
    EXPECT_EQ(dst->At(0, 0), p00);
    EXPECT_EQ(dst->At(1, 0), p00);
    EXPECT_EQ(dst->At(2, 0), p01);
}

TEST(Stretch, WorkedValuesOfTheBlendModes) {
    // Each mode draws a 2 × 2 source stretched over 4 × 4 (so no unscaled shortcut).
    const struct {
        const char* what;
        uint32_t src, color, dst, want;
        void (CDIBImage::*op)(CDIBImage*, const DIBVERTEX&);
    } cases[] = {
        {"add", 0xFFFFFFFF, 0x80FFFFFF, 0xFF404040, 0xFFC0C0C0, &CDIBImage::StretchBltAddBlend},
        {"grey of red", 0xFFFF0000, 0xFFFFFFFF, 0xFF000000, 0xFF4C4C4C, &CDIBImage::StretchBltGrayBlend},
        {"one colour", 0x80000000, 0xFF00FF00, 0x00000000, 0x80008000, &CDIBImage::StretchBltOneBlend},
        {"xor", 0xFFFFFFFF, 0xFFFFFFFF, 0x00000000, 0xFC030303, &CDIBImage::StretchBltXorBlend},
        {"xor skips transparent", 0x00FFFFFF, 0xFFFFFFFF, 0x11223344, 0x11223344, &CDIBImage::StretchBltXorBlend},
    };
    for (const auto& c : cases) {
        auto src = Solid(2, 2, c.src);
        auto dst = Solid(4, 4, c.dst);
        DIBVERTEX v;
        src->SetStretchVertex(&v, 0, 0, 4, 4, c.color);
        (src.get()->*c.op)(dst.get(), v);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) ASSERT_EQ(dst->At(x, y), c.want) << c.what << " at " << x << "," << y;
        }
    }
    // Tint: the colour's alpha is unused; the source alpha is kept except for white and black.
    auto src = Solid(2, 2, 0x40FF8000);
    auto dst = Solid(4, 4, 0);
    DIBVERTEX v;
    src->SetStretchVertex(&v, 0, 0, 4, 4, 0x00808080);
    src->StretchBltFast(dst.get(), v, false);
    EXPECT_EQ(dst->At(3, 3), 0x40804000u);
}

TEST(Stretch, ShadowFollowsDepth) {
    auto src = Make(4, 4, [](int x, int y) { return 0xFF000000u | uint32_t(x * 60) << 16 | uint32_t(y * 60); });
    DIBVERTEX v;
    src->SetStretchVertex(&v, 1, 1, 9, 7, 0xFFFFFFFF);
    // z = 0 everywhere: exactly the stretched blend.
    auto a = Solid(12, 10, 0xFF336699), b = Solid(12, 10, 0xFF336699);
    src->StretchBltBlendShadow(a.get(), v, true);
    src->StretchBltBlend(b.get(), v, true);
    EXPECT_TRUE(imgtest::SamePixels(*a, *b, "shadow-z0"));
    // z = 255 everywhere: the colour's red, green and blue become 0, so the source draws black with its alpha.
    for (auto& c : v.dst) c.z = 255;
    auto black = Solid(12, 10, 0xFF808080);
    src->StretchBltBlendShadow(black.get(), v, false);
    // Red, green and blue (128 × 1) >> 8 = 0; alpha (255 + 254 × 254) >> 8 = 253.
    EXPECT_EQ(black->At(5, 5), 0xFD000000u);
    EXPECT_EQ(black->At(0, 0), 0xFF808080u);
    // Unscaled: the rectangle blend with the colour scaled by corner 0's shade, even at 255.
    src->SetVertex(&v, 0, 0, 0, 0, 4, 4, 0xFFFFFFFF);
    auto c = Solid(4, 4, 0), d = Solid(4, 4, 0);
    src->StretchBltBlendShadow(c.get(), v, false);
    src->BltBlend(d.get(), 0, 0, 0, 0, 4, 4, 0xFFFEFEFE);
    EXPECT_TRUE(imgtest::SamePixels(*c, *d, "shadow-unscaled"));
    // Shade interpolated down the shape: the top row at shade 255, the bottom at 0.
    auto e = Solid(8, 8, 0xFF000000);
    auto white = Solid(2, 2, 0xFFFFFFFF);
    white->SetStretchVertex(&v, 0, 0, 8, 8, 0xFFFFFFFF);
    v.dst[2].z = v.dst[3].z = 255;
    white->StretchBltBlendShadow(e.get(), v, false);
    EXPECT_EQ(e->At(3, 0), pixel::Blend(0xFF000000, 0xFFFFFFFF, 0xFFFEFEFE));
    EXPECT_EQ(e->At(3, 7), pixel::Blend(0xFF000000, 0xFFFFFFFF, 0xFF000000));
    EXPECT_GT(e->At(3, 3) & 0xFF, e->At(3, 6) & 0xFF);
}

TEST(Stretch, CornersOffTheImageDrawNothing) {
    auto src = Solid(4, 4, 0xFFFFFFFF);
    DIBVERTEX left = Quad({-20, 0, -5, 2, -6, 9, -21, 8}, {0, 0, 3, 0, 3, 3, 0, 3});
    DIBVERTEX below = Quad({0, 30, 9, 31, 9, 40, 0, 40}, {0, 0, 3, 0, 3, 3, 0, 3});
    for (const DIBVERTEX& v : {left, below}) {
        auto dst = Solid(10, 10, 0x01020304);
        src->StretchBltCopy(dst.get(), v, true);
        src->StretchBltBlend(dst.get(), v, true);
        src->StretchBltBlendShadow(dst.get(), v, true);
        src->StretchBltFast(dst.get(), v, true);
        src->StretchBltAddBlend(dst.get(), v);
        src->StretchBltXorBlend(dst.get(), v);
        src->StretchBltOneBlend(dst.get(), v);
        src->StretchBltGrayBlend(dst.get(), v);
        dst->StretchFillBox(v);
        for (int y = 0; y < 10; ++y) for (int x = 0; x < 10; ++x) ASSERT_EQ(dst->At(x, y), 0x01020304u);
    }
}

// Spans of a filled shape, row by row, as (first, last) inclusive; (1, 0) for an empty row.
std::vector<std::pair<int, int>> Spans(const CDIBImage& img, uint32_t color) {
    std::vector<std::pair<int, int>> spans;
    for (int y = 0; y < img.GetHeight(); ++y) {
        int first = 1, last = 0;
        for (int x = 0; x < img.GetWidth(); ++x) {
            if (img.At(x, y) != color) continue;
            if (first > last) first = x;
            last = x;
        }
        spans.emplace_back(first, last);
    }
    return spans;
}

TEST(ScanConversion, RotatedAndDegenerateShapes) {
    using Span = std::pair<int, int>;
    const Span none{1, 0};
    const struct {
        const char* what;
        DIBVERTEX v;
        std::vector<Span> rows;  // of an 12 × 12 image
    } cases[] = {
        {"diamond", Quad({5, 0, 10, 5, 5, 10, 0, 5}, {0, 0, 4, 0, 4, 4, 0, 4}),
         {{5, 5}, {4, 6}, {3, 7}, {2, 8}, {1, 9}, {0, 10}, {1, 9}, {2, 8}, {3, 7}, {4, 6}, {5, 5}, none}},
        {"square from a 5 × 5 source", Quad({0, 0, 9, 0, 9, 9, 0, 9}, {0, 0, 4, 0, 4, 4, 0, 4}),
         {{0, 9}, {0, 9}, {0, 9}, {0, 9}, {0, 9}, {0, 9}, {0, 9}, {0, 9}, {0, 9}, {0, 9}, none, none}},
        {"one point", Quad({3, 4, 3, 4, 3, 4, 3, 4}, {0, 0, 0, 0, 0, 0, 0, 0}),
         {none, none, none, none, {3, 3}, none, none, none, none, none, none, none}},
        {"horizontal edge alone", Quad({2, 3, 8, 3, 8, 3, 2, 3}, {0, 0, 1, 0, 1, 0, 0, 0}),
         {none, none, none, {2, 8}, none, none, none, none, none, none, none, none}},
        {"diagonal line", Quad({0, 0, 3, 3, 3, 3, 0, 0}, {0, 0, 1, 1, 1, 1, 0, 0}),
         {{0, 0}, {1, 1}, {2, 2}, {3, 3}, none, none, none, none, none, none, none, none}},
        {"bow tie", Quad({0, 0, 8, 8, 0, 8, 8, 0}, {0, 0, 1, 0, 1, 1, 0, 1}),
         {{0, 8}, {1, 7}, {2, 6}, {3, 5}, {4, 4}, {3, 5}, {2, 6}, {1, 7}, {0, 8}, none, none, none}},
        {"partly off the top and left", Quad({-6, -6, 4, -6, 4, 2, -6, 2}, {0, 0, 1, 0, 1, 1, 0, 1}),
         {{0, 4}, {0, 4}, {0, 4}, none, none, none, none, none, none, none, none, none}},
    };
    for (const auto& c : cases) {
        auto img = Solid(12, 12, 0);
        DIBVERTEX v = c.v;
        v.color = 0xFFFF00FF;
        img->StretchFillBox(v);
        EXPECT_EQ(Spans(*img, 0xFFFF00FF), c.rows) << c.what;
    }
}

TEST(ScanConversion, FloorsNegativePositionsAndStepsIn64Bits) {
    auto dst = Solid(16, 4, 0);
    CDIBImage shape;
    ASSERT_TRUE(shape.Create(1, 1));
    int32_t top = -1, bottom = -1;
    // The left edge runs from (0, 0) to (−3, 2): row 1 is at x = −1.5, floored to −2.
    const DIBEdge* t = shape.ScanConvert(dst.get(), Quad({0, 0, 5, 0, 5, 2, -3, 2}, {0, 0, 0, 0, 0, 0, 0, 0}), false,
                                         top, bottom);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(bottom, 2) << "rows the corners do not reach are left out";
    EXPECT_EQ(t[1].minX, -2);
    EXPECT_EQ(t[1].maxX, 5);
    EXPECT_EQ(shape.ScanConvert(dst.get(), Quad({0, 5, 5, 5, 5, 9, 0, 9}, {0, 0, 0, 0, 0, 0, 0, 0}), false, top, bottom),
              nullptr)
        << "a shape below the clip";

    // Edges 40000 pixels wide: x × 65536 and the source steps overflow 32 bits.
    auto src = Make(10, 10, [](int x, int y) { return 0xFF000000u | uint32_t(y) << 8 | uint32_t(x); });
    auto wide = Solid(100, 10, 0);
    const DIBVERTEX v = Quad({-20000, 0, 20000, 0, 20000, 10, -20000, 10}, {0, 0, 9, 0, 9, 9, 0, 9});
    src->StretchBltCopy(wide.get(), v, false);
    // du = (10 × 65536) / 40001 = 16; the 20000 columns left of the clip move u to 320000, column 4.
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 100; ++x) ASSERT_EQ(wide->At(x, y) & 0xFF, 4u) << x << "," << y;
    }
}

TEST(ScanConversion, RowsPastTheEdgeTableAreSkipped) {
    auto tall = Solid(4, 5000, 0);
    DIBVERTEX v = Quad({0, 0, 3, 0, 3, 4999, 0, 4999}, {0, 0, 0, 0, 0, 0, 0, 0}, 0xFFFFFFFF);
    tall->StretchFillBox(v);
    EXPECT_EQ(tall->At(0, 4095), 0xFFFFFFFFu);
    EXPECT_EQ(tall->At(0, 4096), 0u);
    EXPECT_EQ(tall->At(3, 4999), 0u);
    auto src = Solid(2, 2, 0xFFFFFFFF);
    src->StretchBltCopy(tall.get(), Quad({0, 4000, 3, 4000, 3, 4999, 0, 4999}, {0, 0, 1, 0, 1, 1, 0, 1}), true);
    EXPECT_EQ(tall->At(1, 4096), 0u);
}

TEST(Stretch, SamplesStayInsideTheSource) {
    // Source corners far outside a 3 × 3 source: samples are clamped, nothing is read outside.
    auto src = Make(3, 3, [](int x, int y) { return 0xFF000000u | uint32_t(y * 3 + x); });
    auto dst = Solid(8, 8, 0);
    DIBVERTEX v = Quad({0, 0, 7, 0, 7, 7, 0, 7}, {-30000, -30000, 30000, -30000, 30000, 30000, -30000, 30000});
    src->StretchBltCopy(dst.get(), v, true);
    src->StretchBltBlend(dst.get(), v, false);
    src->StretchBltAddBlend(dst.get(), v);
    EXPECT_EQ(dst->At(0, 0) & 0xFFFFFF, 0u);
}

}  // namespace
