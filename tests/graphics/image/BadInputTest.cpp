// Hostile sizes and shapes: records with corners at the 16-bit limits, far
// outside the destination or past the 4096-row edge table, rectangles at the
// 32-bit limits, tiny and tall images. Nothing may be written or read
// outside an image and nothing may crash: the sanitizer build checks every
// access.

#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "graphics/image/DIBImage.h"
#include "tests/graphics/image/ImageTestUtil.h"

namespace {

constexpr int16_t kCoords[] = {-32768, -32767, -4097, -1, 0, 1, 2, 3, 4094, 4095, 4096, 4097, 32766, 32767};
constexpr int32_t kInts[] = {INT_MIN, INT_MIN + 1, -70000, -1, 0, 1, 2, 5000, 70000, INT_MAX - 1, INT_MAX};

TEST(BadInput, ExtremeRecordsInEveryOperation) {
    std::mt19937 rng(2024);
    auto pick = [&](auto& table) { return table[rng() % std::size(table)]; };
    const struct { int w, h; } dsts[] = {{1, 1}, {3, 2}, {17, 4200}};
    const struct { int w, h; } srcs[] = {{1, 1}, {2, 2}, {7, 3}};
    for (const auto& ds : dsts) {
        for (const auto& ss : srcs) {
            auto dst = imgtest::Solid(ds.w, ds.h, 0x11223344);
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
                    case 0: src->StretchBltCopy(dst.get(), v, smooth); break;
                    case 1: src->StretchBltBlend(dst.get(), v, smooth); break;
                    case 2: src->StretchBltBlendShadow(dst.get(), v, smooth); break;
                    case 3: src->StretchBltFast(dst.get(), v, smooth); break;
                    case 4: src->StretchBltAddBlend(dst.get(), v); break;
                    case 5: src->StretchBltXorBlend(dst.get(), v); break;
                    case 6: src->StretchBltOneBlend(dst.get(), v); break;
                    case 7: src->StretchBltGrayBlend(dst.get(), v); break;
                    case 8: dst->StretchFillBox(v); break;
                    case 9: src->Copy(dst.get(), v); break;
                    case 10: src->BltBlend(dst.get(), v); break;
                    case 11: src->BltFast(dst.get(), v); break;
                }
            }
        }
    }
}

TEST(BadInput, ExtremeRectangles) {
    std::mt19937 rng(77);
    auto pick = [&] { return kInts[rng() % std::size(kInts)]; };
    auto dst = imgtest::Solid(5, 4, 0);
    auto src = imgtest::Solid(3, 3, 0xFFFFFFFF);
    for (int round = 0; round < 3000; ++round) {
        const int32_t x = pick(), y = pick(), sx = pick(), sy = pick(), w = pick(), h = pick();
        switch (round % 5) {
            case 0: src->Copy(dst.get(), x, y, sx, sy, w, h); break;
            case 1: src->BltBlend(dst.get(), x, y, sx, sy, w, h, 0xFFFFFFFF); break;
            case 2: src->BltFast(dst.get(), x, y, sx, sy, w, h, 0x80808080); break;
            case 3: dst->FillBox(0xFF0000FF, x, y, w, h); break;
            case 4: src->CopyRects(dst.get(), {{x, y, w, h}}); break;
        }
    }
    // Drawing from or into an image that was never created does nothing.
    CDIBImage empty;
    empty.Copy(dst.get(), 0, 0, 0, 0, 5, 5);
    src->Copy(&empty, 0, 0, 0, 0, 5, 5);
    src->BltBlend(nullptr, 0, 0, 0, 0, 5, 5, 0xFFFFFFFF);
    DIBVERTEX v{};
    src->SetStretchVertex(&v, 0, 0, 8, 8, 0xFFFFFFFF);
    empty.StretchBltBlend(dst.get(), v, true);
    src->StretchBltBlend(&empty, v, true);
    src->StretchBltCopy(nullptr, v, true);
    empty.StretchFillBox(v);
    empty.CopyRects(dst.get(), {{0, 0, 5, 5}});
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
