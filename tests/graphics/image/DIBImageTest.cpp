// The surface: creation, fills, plain copies, the dirty region and drawing records.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "graphics/image/DIBImage.h"
#include "tests/graphics/image/ImageTestUtil.h"

namespace {

using imgtest::Make;
using imgtest::Solid;

// Checks the life cycle of a surface. It starts uncreated, is created, is released twice, and is
// then created again at a different size.
TEST(DIBImage, CreateAndRelease) {
    CDIBImage img;
    EXPECT_FALSE(img.IsCreated());
    ASSERT_TRUE(img.Create(3, 2));
    EXPECT_EQ(img.GetWidth(), 3);
    EXPECT_EQ(img.GetHeight(), 2);
    // GetSize counts bytes at four per pixel: 3 × 2 × 4 = 24, and later 5 × 5 × 4 = 100.
    EXPECT_EQ(img.GetSize(), 24);
    EXPECT_EQ(img.At(2, 1), 0u);
    const DIBClip c = img.GetEffectiveClip();
    EXPECT_EQ(c.left, 0);
    // The effective clip's right and bottom are inclusive: width − 1 = 2 and height − 1 = 1.
    EXPECT_EQ(c.right, 2);
    EXPECT_EQ(c.bottom, 1);
    img.Release();
    img.Release();  // safe to repeat
    EXPECT_FALSE(img.IsCreated());
    EXPECT_EQ(img.GetSize(), 0);
    ASSERT_TRUE(img.Create(5, 5));  // reusable with another size
    EXPECT_EQ(img.GetSize(), 100);
}

TEST(DIBImage, CreateRefusesBadSizes) {
    // Sides of zero or less, plus sizes whose pixel or byte counts overflow 32 bits. For example,
    // 46341 × 46341 = 2147488281 is just above INT_MAX, and (1 << 29) × 2 pixels at four bytes
    // each is 2^32 bytes.
    const struct { int32_t w, h; } bad[] = {{0, 10}, {10, 0}, {-1, 10}, {10, -5}, {INT_MAX, 1}, {65536, 65536},
                                            {46341, 46341}, {1 << 29, 2}};
    for (const auto& s : bad) {
        CDIBImage img;
        EXPECT_FALSE(img.Create(s.w, s.h)) << s.w << " x " << s.h;
        EXPECT_FALSE(img.IsCreated());
        EXPECT_EQ(img.GetSize(), 0);
        // Everything on a failed image is a no-op.
        img.FillFull(1);
        img.FillBox(1, 0, 0, 10, 10);
        img.FillAlpha(5);
        img.Befog(1);
        img.Mozaiku(4, false, false);
    }
}

TEST(DIBImage, FillFullAndAlpha) {
    // The image starts at a different colour, so FillFull must overwrite every pixel. FillAlpha
    // then replaces only the top byte: 0x80FF0000 becomes 0x12FF0000.
    auto img = Solid(4, 3, 0x11223344);
    img->FillFull(0x80FF0000);
    for (int y = 0; y < 3; ++y) for (int x = 0; x < 4; ++x) EXPECT_EQ(img->At(x, y), 0x80FF0000u);
    img->FillAlpha(0x12);
    for (int y = 0; y < 3; ++y) for (int x = 0; x < 4; ++x) EXPECT_EQ(img->At(x, y), 0x12FF0000u);
}

// Every pixel of every size, for colours of four equal bytes and others
// (the two are filled different ways, the latter in doubling runs).
TEST(DIBImage, FillFullReachesEveryPixel) {
    // The widths sit just below, at and above 64, plus 129, so fills that end short of, on or past
    // those boundaries are all checked. 800 × 600 covers a large surface.
    for (const auto& [w, h] : {std::pair{1, 1}, {63, 1}, {64, 1}, {65, 3}, {129, 2}, {800, 600}}) {
        for (uint32_t color : {0x00000000u, 0xFFFFFFFFu, 0x7F7F7F7Fu, 0xFF000000u, 0x80402010u}) {
            // Starting from the bitwise complement means every byte differs from the target, so
            // any pixel the fill misses drops the count below n.
            auto img = Solid(w, h, ~color);
            img->FillFull(color);
            const uint32_t* p = img->GetPixels();
            const size_t n = static_cast<size_t>(w) * h;
            ASSERT_EQ(std::count(p, p + n, color), static_cast<ptrdiff_t>(n)) << w << "x" << h << " " << color;
        }
    }
}

// FillBox clipping: each case gives the box and the expected filled columns and rows (inclusive).
TEST(DIBImage, FillBoxClipping) {
    const struct {
        const char* what;
        int x, y, w, h;
        int x0, x1, y0, y1;  // filled area; x1 < x0 for none
    } cases[] = {
        {"inside", 2, 3, 4, 2, 2, 5, 3, 4},
        {"left of image", -10, 0, 5, 5, 0, -1, 0, -1},
        {"above image", 0, -10, 5, 5, 0, -1, 0, -1},
        {"right of image", 10, 0, 5, 5, 0, -1, 0, -1},
        {"below image", 0, 10, 5, 5, 0, -1, 0, -1},
        {"straddles left", -3, 1, 5, 2, 0, 1, 1, 2},
        {"straddles everything", -5, -5, 100, 100, 0, 9, 0, 9},
        {"zero width", 3, 3, 0, 4, 0, -1, 0, -1},
        {"negative size", 3, 3, -4, -4, 0, -1, 0, -1},
        {"huge", INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, -1, 0, -1},
        {"near the limit", INT_MAX - 2, 0, 5, 5, 0, -1, 0, -1},
    };
    // Each case starts from a fresh black 10 × 10 image, so no fill from an earlier case leaks
    // into the next one.
    for (const auto& c : cases) {
        auto img = Solid(10, 10, 0);
        // For "huge", x + w is INT_MIN + INT_MAX = −1, so the box ends left of column 0. For "near
        // the limit", INT_MAX − 2 + 5 would overflow int. Both are expected to fill nothing.
        img->FillBox(0xFFABCDEF, c.x, c.y, c.w, c.h);
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 10; ++x) {
                // Columns x0..x1 and rows y0..y1 are inclusive. For "inside", x runs 2..2+4−1 = 5
                // and y runs 3..4. The x1 = −1 sentinel makes `in` false everywhere.
                const bool in = x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1;
                ASSERT_EQ(img->At(x, y), in ? 0xFFABCDEFu : 0u) << c.what << " at " << x << "," << y;
            }
        }
    }
}

TEST(DIBImage, CopyClipsToDestination) {
    // A 10 × 10 source to (−5, −5) copies its lower-right 5 × 5 to (0, 0).
    auto src = Make(10, 10, [](int x, int y) { return 0xFF000000u | (y << 8) | x; });
    auto dst = Solid(20, 20, 0);
    // The arguments are destination x, y, then source x, y, then width and height. Each pixel
    // encodes its row in byte 1 and its column in byte 0, so destination (0, 0) must hold source
    // (5, 5).
    src->Copy(dst.get(), -5, -5, 0, 0, 10, 10);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            const uint32_t want = (x < 5 && y < 5) ? (0xFF000000u | ((y + 5) << 8) | (x + 5)) : 0u;
            ASSERT_EQ(dst->At(x, y), want) << x << "," << y;
        }
    }
    // All four bytes are copied, alpha included.
    auto a = Solid(2, 2, 0x00123456);
    // A 2 × 2 source copied with a 5 × 5 size is cut to 2 × 2 and lands at 18..19. Its zero alpha
    // is written as is, not blended.
    a->Copy(dst.get(), 18, 18, 0, 0, 5, 5);
    EXPECT_EQ(dst->At(19, 19), 0x00123456u);
    EXPECT_EQ(dst->At(17, 17), 0u);
}

TEST(DIBImage, CopyNeverReadsOutsideTheSource) {
    // Source rectangles beyond the source are cut rather than read.
    auto src = Solid(4, 4, 0xFF00FF00);
    auto dst = Solid(8, 8, 0);
    // Only the part of the source rectangle starting at (−2, −2) that lies inside the 4 × 4 source
    // is copied, keeping its offset: source (0, 0) lands at destination (2, 2), filling 2..5 on
    // each axis.
    src->Copy(dst.get(), 0, 0, -2, -2, 8, 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            ASSERT_EQ(dst->At(x, y), (x >= 2 && x < 6 && y >= 2 && y < 6) ? 0xFF00FF00u : 0u) << x << "," << y;
        }
    }
    auto dst2 = Solid(8, 8, 0);
    // From (3, 3) only a single pixel of the 4 × 4 source remains, and it goes to (0, 0).
    src->Copy(dst2.get(), 0, 0, 3, 3, 100, 100);
    EXPECT_EQ(dst2->At(0, 0), 0xFF00FF00u);
    EXPECT_EQ(dst2->At(1, 0), 0u);
    EXPECT_EQ(dst2->At(0, 1), 0u);
    // Source x + width would overflow int. The call only has to return without touching anything.
    src->Copy(dst2.get(), 0, 0, INT_MAX, INT_MIN, INT_MAX, INT_MAX);  // nothing, no overflow
}

TEST(DIBImage, CopyVertexAndBuffer) {
    auto src = Make(6, 4, [](int x, int y) { return uint32_t(x + 10 * y); });
    auto dst = Solid(6, 4, 0xFFFFFFFF);
    DIBVERTEX v;
    // The arguments are destination (1, 1), source (2, 1) and size 3 × 2. Destination (1, 1) gets
    // source (2, 1) = 2 + 10 = 12, destination (3, 2) gets source (4, 2) = 24, and column 4 lies
    // past the width.
    src->SetVertex(&v, 1, 1, 2, 1, 3, 2, 0xFFFFFFFF);
    src->Copy(dst.get(), v);
    EXPECT_EQ(dst->At(1, 1), 12u);
    EXPECT_EQ(dst->At(3, 2), 24u);
    EXPECT_EQ(dst->At(4, 2), 0xFFFFFFFFu);
    std::vector<uint32_t> buffer(24);
    // The whole 6 × 4 image goes into the buffer row by row. The last entry is pixel (5, 3) = 5 +
    // 30 = 35.
    src->Copy(buffer.data());
    EXPECT_EQ(buffer[23], 35u);
}

TEST(DIBImage, CopyRectsIsExclusive) {
    // A region rectangle is right − left wide and bottom − top high: nothing
    // beyond its exclusive edges is copied.
    auto src = Solid(10, 10, 0xFF0000FF);
    auto dst = Solid(10, 10, 0);
    // Rectangles are left, top, right, bottom. {2, 3, 5, 7} gives 3 × 4 = 12 pixels, {8, 8, 8, 9}
    // is zero wide, and {−5, −5, 1, 1} is clipped to pixel (0, 0), for 13 in all.
    src->CopyRects(dst.get(), {{2, 3, 5, 7}, {8, 8, 8, 9}, {-5, -5, 1, 1}});
    int count = 0;
    for (int y = 0; y < 10; ++y) for (int x = 0; x < 10; ++x) count += dst->At(x, y) != 0;
    EXPECT_EQ(count, 3 * 4 + 1);
    EXPECT_EQ(dst->At(4, 6), 0xFF0000FFu);
    EXPECT_EQ(dst->At(5, 6), 0u);
    EXPECT_EQ(dst->At(4, 7), 0u);
    EXPECT_EQ(dst->At(0, 0), 0xFF0000FFu);
}

TEST(DIBImage, DirtyRegion) {
    CDIBImage img;
    ASSERT_TRUE(img.Create(100, 50));
    // Without a region every call is a no-op.
    img.FullRGN();
    // UpdateRegionData returns the number of rectangles, which is 0 while no region exists.
    EXPECT_EQ(img.UpdateRegionData(), 0);
    EXPECT_EQ(img.GetRegionData(), nullptr);
    EXPECT_EQ(img.GetRGN(), nullptr);

    ASSERT_TRUE(img.CreateRGN());
    img.FullRGN();
    EXPECT_EQ(img.UpdateRegionData(), 1);
    // FullRGN records the whole image as one rectangle with exclusive right and bottom edges, 100
    // and 50.
    EXPECT_EQ(*img.GetRegionData(), (std::vector<RgnRect>{{0, 0, 100, 50}}));
    img.ClearRGN();
    EXPECT_EQ(img.UpdateRegionData(), 0);

    // The four-corner form adds the corners' bounding box, exclusive.
    DIBVERTEX v = imgtest::Quad({10, 5, 20, 2, 25, 9, 12, 11}, {0, 0, 0, 0, 0, 0, 0, 0});
    // The corner x values 10, 20, 25, 12 and y values 5, 2, 9, 11 give left 10, top 2, right 25 +
    // 1 = 26 and bottom 11 + 1 = 12.
    img.AddRGN(v);
    img.AddRGN(RgnRect{200, 200, 210, 210});  // outside the image: kept
    EXPECT_EQ(img.UpdateRegionData(), 2);
    EXPECT_EQ((*img.GetRegionData())[0], (RgnRect{10, 2, 26, 12}));
    // ClearRGN removes only the image area.
    img.ClearRGN();
    EXPECT_EQ(img.UpdateRegionData(), 1);
    EXPECT_EQ((*img.GetRegionData())[0], (RgnRect{200, 200, 210, 210}));
    CRegion other;
    other.AddRect(0, 0, 1, 1);
    img.MergeRGN(&other);
    EXPECT_TRUE(img.GetRGN()->Contains(0, 0));
    // Calling CreateRGN on an existing region resets it to empty, dropping the rectangle merged in
    // from `other`.
    img.CreateRGN();  // recreates it empty
    EXPECT_TRUE(img.GetRGN()->IsEmpty());
}

TEST(DIBImage, VertexRecords) {
    CDIBImage img;
    ASSERT_TRUE(img.Create(30, 20));
    DIBVERTEX v;
    // SetVertex returns its argument. The corners go top-left, top-right, bottom-right,
    // bottom-left and are inclusive: 5 + 10 − 1 = 14 and 6 + 4 − 1 = 9. The source corners start
    // at (1, 2) and have the same size.
    EXPECT_EQ(img.SetVertex(&v, 5, 6, 1, 2, 10, 4, 0x80FFFFFF), &v);
    const int want[4][2] = {{5, 6}, {14, 6}, {14, 9}, {5, 9}};
    const int wantSrc[4][2] = {{1, 2}, {10, 2}, {10, 5}, {1, 5}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(v.dst[k].x, want[k][0]);
        EXPECT_EQ(v.dst[k].y, want[k][1]);
        EXPECT_EQ(v.dst[k].z, 0);
        EXPECT_EQ(v.src[k].sx, wantSrc[k][0]);
        EXPECT_EQ(v.src[k].sy, wantSrc[k][1]);
    }
    EXPECT_EQ(v.color, 0x80FFFFFFu);
    EXPECT_TRUE(CDIBImage::IsUnscaled(v));

    // The 60 × 40 destination ends at corner (59, 39). The source is the whole 30 × 20 image,
    // ending at (29, 19). The twofold scale makes IsUnscaled false.
    img.SetStretchVertex(&v, 0, 0, 60, 40, 0xFFFFFFFF);
    EXPECT_EQ(v.dst[2].x, 59);
    EXPECT_EQ(v.dst[2].y, 39);
    EXPECT_EQ(v.src[2].sx, 29);
    EXPECT_EQ(v.src[2].sy, 19);
    EXPECT_FALSE(CDIBImage::IsUnscaled(v));
}

TEST(DIBImage, UnscaledTest) {
    using imgtest::Quad;
    const struct {
        const char* what;
        DIBVERTEX v;
        bool unscaled;
    } cases[] = {
        {"plain", Quad({0, 0, 9, 0, 9, 4, 0, 4}, {3, 3, 12, 3, 12, 7, 3, 7}), true},
        {"scaled", Quad({0, 0, 19, 0, 19, 4, 0, 4}, {3, 3, 12, 3, 12, 7, 3, 7}), false},
        {"one column", Quad({0, 0, 0, 0, 0, 4, 0, 4}, {0, 0, 0, 0, 0, 4, 0, 4}), false},
        {"mirrored", Quad({9, 0, 0, 0, 0, 4, 9, 4}, {0, 0, 9, 0, 9, 4, 0, 4}), false},
        {"sheared source", Quad({0, 0, 9, 0, 9, 4, 0, 4}, {0, 0, 9, 0, 10, 4, 1, 4}), false},
        {"skewed", Quad({0, 0, 9, 1, 9, 5, 0, 4}, {0, 0, 9, 0, 9, 4, 0, 4}), false},
    };
    // IsUnscaled holds only for the plain case, where source and destination are equal-sized
    // upright rectangles. A zero-width column, mirrored corners, a sheared source or a skewed
    // destination each fail it.
    for (const auto& c : cases) EXPECT_EQ(CDIBImage::IsUnscaled(c.v), c.unscaled) << c.what;
}

}  // namespace
