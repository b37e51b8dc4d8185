// Hostile sizes and shapes: records with corners at the 16-bit limits, far
// outside the destination or past the 4096-row edge table, rectangles at the
// 32-bit limits, tiny and tall images. Nothing may be written outside the
// destination's clip: each destination is the centre of a larger image whose
// clip is that centre, and the band around it must stay as it was after
// every round. Nothing may be read outside an image nor crash: the sanitizer
// build checks every access.

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <random>
#include <string>

#include "graphics/image/DIBImage.h"
#include "tests/graphics/image/ImageTestUtil.h"

namespace {

constexpr int16_t kCoords[] = {-32768, -32767, -4097, -1, 0, 1, 2, 3, 4094, 4095, 4096, 4097, 32766, 32767};
constexpr int32_t kInts[] = {INT_MIN, INT_MIN + 1, -70000, -1, 0, 1, 2, 5000, 70000, INT_MAX - 1, INT_MAX};

// A destination of width x height pixels drawn as the centre of a larger
// image: the clip is the centre, and a band of kBand guard pixels surrounds it.
class GuardedImage : public CDIBImage {
public:
    static constexpr int32_t kBand = 8;
    static constexpr uint32_t kGuard = 0x5AA5C33Cu;

    GuardedImage(int32_t width, int32_t height, uint32_t inside) : mInnerW(width), mInnerH(height) {
        Create(width + 2 * kBand, height + 2 * kBand);
        for (int32_t y = 0; y < GetHeight(); ++y) {
            for (int32_t x = 0; x < GetWidth(); ++x) At(x, y) = InBand(x, y) ? kGuard : inside;
        }
        mClip = {kBand, kBand, kBand + width - 1, kBand + height - 1};
    }

    // The first guard pixel that changed, as "(x, y) = 0x...", or "" when the band is intact.
    std::string Trespass() const {
        for (int32_t y = 0; y < GetHeight(); ++y) {
            const bool wholeRow = y < kBand || y >= kBand + mInnerH;
            for (int32_t x = 0; x < GetWidth(); x = wholeRow || x != kBand - 1 ? x + 1 : kBand + mInnerW) {
                if (At(x, y) != kGuard) {
                    char where[64];
                    std::snprintf(where, sizeof where, "(%d, %d) = 0x%08X", x - kBand, y - kBand, At(x, y));
                    return where;
                }
            }
        }
        return "";
    }

    // Whether any pixel of the centre differs from `inside`: the rounds drew something.
    bool CentreChanged(uint32_t inside) const {
        for (int32_t y = kBand; y < kBand + mInnerH; ++y) {
            for (int32_t x = kBand; x < kBand + mInnerW; ++x) {
                if (At(x, y) != inside) return true;
            }
        }
        return false;
    }

private:
    bool InBand(int32_t x, int32_t y) const {
        return x < kBand || y < kBand || x >= kBand + mInnerW || y >= kBand + mInnerH;
    }
    int32_t mInnerW, mInnerH;
};

TEST(BadInput, ExtremeRecordsInEveryOperation) {
    std::mt19937 rng(2024);
    auto pick = [&](auto& table) { return table[rng() % std::size(table)]; };
    const struct { int w, h; } dsts[] = {{1, 1}, {3, 2}, {17, 4200}};
    const struct { int w, h; } srcs[] = {{1, 1}, {2, 2}, {7, 3}};
    for (const auto& ds : dsts) {
        for (const auto& ss : srcs) {
            GuardedImage guarded(ds.w, ds.h, 0x11223344);
            CDIBImage* dst = &guarded;
            auto src = imgtest::Make(ss.w, ss.h, [](int x, int y) { return 0x80000000u | uint32_t(x * 16 + y); });
            for (int round = 0; round < 300; ++round) {
                DIBVERTEX v{};
                for (auto& c : v.dst) {
                    // Mostly extreme values, sometimes small ones near the image.
                    c.x = rng() % 3 ? pick(kCoords) : static_cast<int16_t>(rng() % 40 - 20);
                    c.y = rng() % 3 ? pick(kCoords) : static_cast<int16_t>(rng() % 40 - 20);
                    c.z = pick(kCoords);
                }
                for (auto& c : v.src) {
                    c.sx = rng() % 2 ? pick(kCoords) : static_cast<int16_t>(rng() % 9 - 2);
                    c.sy = rng() % 2 ? pick(kCoords) : static_cast<int16_t>(rng() % 9 - 2);
                }
                v.color = static_cast<uint32_t>(rng());
                const bool smooth = rng() % 2;
                switch (round % 12) {
                    case 0: src->StretchBltCopy(dst, v, smooth); break;
                    case 1: src->StretchBltBlend(dst, v, smooth); break;
                    case 2: src->StretchBltBlendShadow(dst, v, smooth); break;
                    case 3: src->StretchBltFast(dst, v, smooth); break;
                    case 4: src->StretchBltAddBlend(dst, v); break;
                    case 5: src->StretchBltXorBlend(dst, v); break;
                    case 6: src->StretchBltOneBlend(dst, v); break;
                    case 7: src->StretchBltGrayBlend(dst, v); break;
                    case 8: dst->StretchFillBox(v); break;
                    case 9: src->Copy(dst, v); break;
                    case 10: src->BltBlend(dst, v); break;
                    case 11: src->BltFast(dst, v); break;
                }
                ASSERT_EQ(guarded.Trespass(), "") << "round " << round << ", operation " << round % 12 << ", into "
                                                  << ds.w << " x " << ds.h << " from " << ss.w << " x " << ss.h;
            }
            EXPECT_TRUE(guarded.CentreChanged(0x11223344)) << "the rounds drew nothing into " << ds.w << " x " << ds.h;
        }
    }
}

TEST(BadInput, ExtremeRectangles) {
    std::mt19937 rng(77);
    auto pick = [&] { return kInts[rng() % std::size(kInts)]; };
    GuardedImage guarded(5, 4, 0);
    CDIBImage* dst = &guarded;
    auto src = imgtest::Solid(3, 3, 0xFFFFFFFF);
    for (int round = 0; round < 3000; ++round) {
        const int32_t x = pick(), y = pick(), sx = pick(), sy = pick(), w = pick(), h = pick();
        switch (round % 5) {
            case 0: src->Copy(dst, x, y, sx, sy, w, h); break;
            case 1: src->BltBlend(dst, x, y, sx, sy, w, h, 0xFFFFFFFF); break;
            case 2: src->BltFast(dst, x, y, sx, sy, w, h, 0x80808080); break;
            case 3: dst->FillBox(0xFF0000FF, x, y, w, h); break;
            case 4: src->CopyRects(dst, {{x, y, w, h}}); break;
        }
        ASSERT_EQ(guarded.Trespass(), "") << "round " << round << ", operation " << round % 5 << " at (" << x << ", "
                                          << y << ") size " << w << " x " << h;
    }
    EXPECT_TRUE(guarded.CentreChanged(0)) << "the rounds drew nothing";
    // Drawing from or into an image that was never created does nothing.
    CDIBImage empty;
    empty.Copy(dst, 0, 0, 0, 0, 5, 5);
    src->Copy(&empty, 0, 0, 0, 0, 5, 5);
    src->BltBlend(nullptr, 0, 0, 0, 0, 5, 5, 0xFFFFFFFF);
    DIBVERTEX v{};
    src->SetStretchVertex(&v, 0, 0, 8, 8, 0xFFFFFFFF);
    empty.StretchBltBlend(dst, v, true);
    src->StretchBltBlend(&empty, v, true);
    src->StretchBltCopy(nullptr, v, true);
    empty.StretchFillBox(v);
    empty.CopyRects(dst, {{0, 0, 5, 5}});
    EXPECT_EQ(guarded.Trespass(), "");
}

TEST(BadInput, FiltersWithOddParameters) {
    for (auto [w, h] : {std::pair{1, 1}, std::pair{2, 9}, std::pair{9, 2}, std::pair{13, 7}}) {
        auto img = imgtest::Make(w, h, [](int x, int y) { return uint32_t(x * 31 + y * 17) * 0x01010101u; });
        for (int32_t block : {INT_MIN, -1, 0, 1, 2, 3, 7, 8, 64, INT_MAX}) {
            img->Mozaiku(block, true, true);
            img->Mozaiku(block, false, false);
        }
        img->Befog(INT_MIN);
        img->Befog(0);
        img->Befog(3);
    }
}

}  // namespace
