// The mosaic and blur filters.

#include <gtest/gtest.h>

#include <set>

#include "base/Random.h"
#include "graphics/image/DIBImage.h"
#include "graphics/image/PixelOps.h"
#include "tests/graphics/image/ImageTestUtil.h"

namespace {

using imgtest::Make;
using imgtest::Solid;

// Distinct colours per pixel, alpha varying too.
uint32_t Pattern(int x, int y) {
    return uint32_t(x * 7 + y) << 24 | uint32_t(x * 11) << 16 | uint32_t(y * 13) << 8 | uint32_t((x * y) & 255);
}

TEST(Mozaiku, BlocksAndRemainders) {
    // 20 × 20 with blocks of 8: 3 × 3 blocks, the last row and column 4 pixels wide.
    auto img = Make(20, 20, Pattern);
    auto before = Make(20, 20, Pattern);
    img->Mozaiku(8, false, false);
    const int edges[4] = {0, 8, 16, 20};
    for (int by = 0; by < 3; ++by) {
        for (int bx = 0; bx < 3; ++bx) {
            uint32_t sum[3] = {0, 0, 0}, count = 0;
            for (int y = edges[by]; y < edges[by + 1]; ++y) {
                for (int x = edges[bx]; x < edges[bx + 1]; ++x) {
                    for (int k = 0; k < 3; ++k) sum[k] += pixel::Ch(before->At(x, y), k * 8);
                    ++count;
                }
            }
            const uint32_t rgb = pixel::Pack(0, sum[2] / count, sum[1] / count, sum[0] / count);
            for (int y = edges[by]; y < edges[by + 1]; ++y) {
                for (int x = edges[bx]; x < edges[bx + 1]; ++x) {
                    ASSERT_EQ(img->At(x, y), (before->At(x, y) & 0xFF000000u) | rgb) << x << "," << y;
                }
            }
        }
    }
}

TEST(Mozaiku, CentredBlocksOverlapAndReadEarlierBlocks) {
    // 10 wide, blocks of 4: remainder 2, offset 1. Block 0 covers x −1..3,
    // block 1 x 3..7, block 2 x 7..11: columns 3 and 7 are averaged again by
    // the later block, from the values the earlier block wrote.
    auto img = Make(10, 1, [](int x, int) { return 0xFF000000u | uint32_t(x * 20); });
    img->Mozaiku(4, false, true);
    // Block 0: x 0..3 → (0 + 20 + 40 + 60) / 4 = 30; block 1 reads 30 at x 3: (30 + 80 + 100 + 120 + 140) / 5 = 94;
    // block 2 reads 94 at x 7: (94 + 160 + 180) / 3 = 144.
    const uint32_t want[10] = {30, 30, 30, 94, 94, 94, 94, 144, 144, 144};
    for (int x = 0; x < 10; ++x) EXPECT_EQ(img->At(x, 0), 0xFF000000u | want[x]) << x;
}

TEST(Mozaiku, RandomOffsetsComeFromTheEngineGenerator) {
    auto img = Solid(4, 4, 0xFF808080);
    SeedEngineRandom(7);
    img->Mozaiku(4, true, false);
    SeedEngineRandom(7);
    const int r = EngineRandom() % 96 - 48, g = EngineRandom() % 96 - 48, b = EngineRandom() % 96 - 48;
    EXPECT_EQ(img->At(2, 2), pixel::Pack(255, 128 + r, 128 + g, 128 + b));
    // Offsets clamp at both ends instead of wrapping.
    for (uint32_t seed = 0; seed < 50; ++seed) {
        auto white = Solid(2, 2, 0x00FFFFFF), black = Solid(2, 2, 0x00000000);
        SeedEngineRandom(seed);
        white->Mozaiku(2, true, false);
        black->Mozaiku(2, true, false);
        for (int k = 0; k < 24; k += 8) {
            EXPECT_GE(pixel::Ch(white->At(1, 1), k), 255u - 48u) << seed;
            EXPECT_LE(pixel::Ch(black->At(1, 1), k), 47u) << seed;
        }
    }
}

TEST(Mozaiku, DegenerateBlockSizes) {
    auto img = Make(5, 3, Pattern);
    auto before = Make(5, 3, Pattern);
    img->Mozaiku(0, false, false);
    img->Mozaiku(-3, true, true);
    EXPECT_TRUE(imgtest::SamePixels(*img, *before, "mozaiku-0"));
    img->Mozaiku(1, false, false);  // blocks of one pixel: unchanged
    EXPECT_TRUE(imgtest::SamePixels(*img, *before, "mozaiku-1"));
    img->Mozaiku(0x7FFFFFFF, false, true);  // one block over everything
    EXPECT_EQ(img->At(0, 0) & 0xFFFFFF, img->At(4, 2) & 0xFFFFFF);
}

TEST(Befog, AveragesSevenBySevenNeighbourhoods) {
    // A single bright pixel spreads; row 0 and column 0 never contribute.
    auto img = Solid(9, 9, 0x40000000);
    img->At(4, 4) = 0x40FF0000;
    img->Befog(1);
    // Pixel (0, 0): neighbours x, y in 1..3, 9 of them, none bright: (0 + 0) / 2.
    EXPECT_EQ(img->At(0, 0), 0x40000000u);
    // Pixel (1, 1): neighbours x, y in 1..4: 16 pixels, the bright one among them: 255 / 16 = 15, (15 + 0) / 2 = 7.
    EXPECT_EQ(pixel::Ch(img->At(1, 1), 16), 7u);
    // Alpha is kept.
    for (int y = 0; y < 9; ++y) for (int x = 0; x < 9; ++x) ASSERT_EQ(img->At(x, y) >> 24, 0x40u);
    // Later pixels see earlier results: the bright pixel itself, (4, 4), averages a
    // neighbourhood in which the pixels before it are already blurred.
    EXPECT_LT(pixel::Ch(img->At(4, 4), 16), 255u);
}

TEST(Befog, ThinImagesStayUnchanged) {
    for (auto [w, h] : {std::pair{1, 1}, std::pair{1, 7}, std::pair{7, 1}}) {
        auto img = Make(w, h, Pattern);
        auto before = Make(w, h, Pattern);
        img->Befog(3);
        EXPECT_TRUE(imgtest::SamePixels(*img, *before, "befog-thin")) << w << " x " << h;
    }
}

}  // namespace
