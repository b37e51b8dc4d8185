// The banded region: unions, differences and the rectangle list it answers.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "graphics/image/Region.h"

namespace {

using Rects = std::vector<RgnRect>;

// Every band's rectangles are sorted, disjoint, share top and bottom, and do
// not touch (touching spans are merged); bands do not overlap.
void ExpectBanded(const CRegion& r) {
    const Rects& v = r.Rects();
    for (size_t i = 0; i < v.size(); ++i) {
        ASSERT_FALSE(v[i].IsEmpty());
        if (i == 0) continue;
        const RgnRect& a = v[i - 1];
        const RgnRect& b = v[i];
        if (a.top == b.top) {
            EXPECT_EQ(a.bottom, b.bottom);
            EXPECT_LT(a.right, b.left) << "spans of one band must not touch";
        } else {
            EXPECT_LE(a.bottom, b.top) << "bands must not overlap";
        }
    }
}

TEST(Region, SingleAndDisjointRectangles) {
    CRegion r;
    EXPECT_TRUE(r.IsEmpty());
    r.AddRect(0, 0, 0, 10);  // empty: nothing
    EXPECT_TRUE(r.IsEmpty());
    r.AddRect(10, 10, 20, 20);
    EXPECT_EQ(r.Rects(), (Rects{{10, 10, 20, 20}}));
    r.AddRect(30, 10, 40, 20);
    EXPECT_EQ(r.Rects(), (Rects{{10, 10, 20, 20}, {30, 10, 40, 20}}));
}

TEST(Region, OverlapsAreSplitIntoBands) {
    CRegion r;
    r.AddRect(0, 0, 10, 10);
    r.AddRect(5, 5, 15, 15);
    EXPECT_EQ(r.Rects(), (Rects{{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}}));
    ExpectBanded(r);
}

TEST(Region, TouchingRectanglesMerge) {
    CRegion r;
    r.AddRect(0, 0, 10, 10);
    r.AddRect(10, 0, 20, 10);   // beside: one span
    r.AddRect(0, 10, 20, 20);   // below with the same span: one band
    EXPECT_EQ(r.Rects(), (Rects{{0, 0, 20, 20}}));
}

TEST(Region, SubtractAndIntersect) {
    CRegion r;
    r.AddRect(-10, -10, 110, 110);
    r.SubtractRect({0, 0, 100, 100});
    EXPECT_EQ(r.Rects(), (Rects{{-10, -10, 110, 0}, {-10, 0, 0, 100}, {100, 0, 110, 100}, {-10, 100, 110, 110}}));
    CRegion s;
    s.AddRect(0, 0, 100, 100);
    s.SubtractRect({0, 0, 100, 100});
    EXPECT_TRUE(s.IsEmpty());
    CRegion t;
    t.AddRect(-50, -50, 50, 50);
    t.AddRect(700, 500, 900, 700);
    t.IntersectRect({0, 0, 800, 600});
    EXPECT_EQ(t.Rects(), (Rects{{0, 0, 50, 50}, {700, 500, 800, 600}}));
}

TEST(Region, UnionOfRegionsAndBounds) {
    CRegion a, b;
    a.AddRect(0, 0, 10, 10);
    b.AddRect(20, 20, 30, 30);
    a.Union(b);
    EXPECT_EQ(a.Bounds(), (RgnRect{0, 0, 30, 30}));
    EXPECT_TRUE(a.Contains(0, 0));
    EXPECT_FALSE(a.Contains(10, 10));  // exclusive edges
    EXPECT_TRUE(a.Contains(29, 29));
    a.Union(a);  // with itself: unchanged
    EXPECT_EQ(a.Rects().size(), 2u);
}

// Random unions and differences against a pixel map: the banded list covers
// exactly the pixels added and not removed, and stays well formed.
TEST(Region, MatchesPixelModel) {
    std::mt19937 rng(12345);
    constexpr int kSize = 64;
    for (int round = 0; round < 50; ++round) {
        CRegion r;
        std::vector<uint8_t> model(kSize * kSize, 0);
        for (int step = 0; step < 12; ++step) {
            RgnRect q{static_cast<int32_t>(rng() % kSize), static_cast<int32_t>(rng() % kSize), 0, 0};
            q.right = q.left + static_cast<int32_t>(rng() % 20);
            q.bottom = q.top + static_cast<int32_t>(rng() % 20);
            const bool remove = rng() % 4 == 0;
            if (remove) r.SubtractRect(q); else r.AddRect(q);
            for (int y = q.top; y < std::min(q.bottom, kSize); ++y) {
                for (int x = q.left; x < std::min(q.right, kSize); ++x) model[y * kSize + x] = remove ? 0 : 1;
            }
        }
        ExpectBanded(r);
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) ASSERT_EQ(r.Contains(x, y), model[y * kSize + x] != 0) << x << "," << y;
        }
    }
}

}  // namespace
