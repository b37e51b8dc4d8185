// The per-pixel formulas against values worked out by hand.

#include <gtest/gtest.h>

#include "graphics/image/PixelOps.h"

namespace {

struct Case {
    const char* what;
    uint32_t got, want;
};

TEST(PixelOps, WorkedValues) {
    const Case cases[] = {
        // Blend (packed): white through 0xFFFFFFFF is 254 in every channel, at alpha 254.
        {"blend white onto clear", pixel::Blend(0x00000000, 0xFFFFFFFF, 0xFFFFFFFF), 0xFCFCFCFC},
        // A transparent source still scales d by 255/256 when it is blended.
        {"blend transparent", pixel::Blend(0xFF808080, 0x00000000, 0xFFFFFFFF), 0xFE7F7F7F},
        // Half alpha: m.a = (255 × 128) >> 8 = 127, m.r = 254;
        // a = (127 × 127) >> 8 = 63, r = (254 × 127) >> 8 = 126.
        {"blend half red onto black", pixel::Blend(0x00000000, 0xFFFF0000, 0x80FFFFFF), 0x3F7E0000},
        // Black at α 254 over white: colours (255 × 1) >> 8 = 0, alpha (255 + 254 × 254) >> 8 = 253.
        {"blend black onto white", pixel::Blend(0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF), 0xFD000000},
        // Fast: modulated colours, alpha forced opaque.
        {"fast white", pixel::Fast(0x00FFFFFF, 0xFFFFFFFF), 0xFFFEFEFE},
        {"fast tinted", pixel::Fast(0x80FF8040, 0x00804020), 0xFF7F2008},
        // Tint (exact): white and black colours are special.
        {"tint white keeps source", pixel::Tint(0x12345678, 0x00FFFFFF), 0xFF345678},
        {"tint black", pixel::Tint(0x12345678, 0xFF000000), 0xFF000000},
        {"tint half", pixel::Tint(0x12FF8040, 0x00808080), 0x12804020},
        // Add: 64 + 255 × 128 / 255 = 192, alpha saturates.
        {"add white at 128", pixel::Add(0xFF404040, 0xFFFFFFFF, 0x80FFFFFF), 0xFFC0C0C0},
        {"add with colour 0", pixel::Add(0xFF404040, 0xFFFFFFFF, 0), 0xFF404040},
        {"add transparent", pixel::Add(0x10404040, 0x00FFFFFF, 0xFFFFFFFF), 0x10404040},
        {"add saturates", pixel::Add(0x80F0F0F0, 0xFFFFFFFF, 0xFFFFFFFF), 0xFFFFFFFF},
        // Xor: the blend with red, green and blue inverted.
        {"xor white onto clear", pixel::Xor(0x00000000, 0xFFFFFFFF, 0xFFFFFFFF), 0xFC030303},
        // One-colour: α = 255 × 255 / 255; colour painted, alpha added.
        {"one colour full", pixel::One(0x00FFFFFF, 0xFF000000, 0xFF102030), 0xFF102030},
        {"one colour half", pixel::One(0x00000000, 0x80FFFFFF, 0xFFFF0000), 0x80800000},
        // Grey: pure red gives L = 76; white 254.
        {"grey of red", pixel::Gray(0xFF000000, 0xFFFF0000, 0xFFFFFFFF), 0xFF4C4C4C},
        {"grey of white", pixel::Gray(0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF), 0xFFFEFEFE},
        {"grey with colour 0", pixel::Gray(0x10203040, 0xFFFFFFFF, 0), 0x10203040},
        // Bilinear: a uniform white area samples as 253; fx 128 fy 64 mixes all four.
        {"bilinear uniform white", pixel::Bilinear(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 77, 200),
         0xFDFDFDFD},
        {"bilinear corner only", pixel::Bilinear(0xFF000000, 0, 0, 0, 0, 0), 0xFD000000},
        // w01 = 128 × 191: 255 × 24448 >> 16 = 95.
        {"bilinear 128/64", pixel::Bilinear(0, 0x000000FF, 0, 0, 128, 64), 0x0000005F},
        // Shade: colour channels × shade >> 8, alpha kept.
        {"shade 255", pixel::Shade(0x80FFFFFF, 255), 0x80FEFEFE},
        {"shade 0", pixel::Shade(0x80FFFFFF, 0), 0x80000000},
        // Text: white text on black, level 16 (A = 127); DrawString2 red at 128 over white.
        {"glyph full", pixel::Glyph(0xFF000000, 0xFFFFFFFF, pixel::CoverageAlpha(64)), 0xFFFFFFFF},
        {"glyph level 16", pixel::Glyph(0xFF000000, 0xFFFFFFFF, pixel::CoverageAlpha(16)), 0xFF7F7F7F},
        {"glyph ignores colour alpha", pixel::Glyph(0x00000000, 0x00FFFFFF, pixel::CoverageAlpha(64)), 0xFFFFFFFF},
        {"touch", pixel::Touch(0xFFFFFFFF, 0x80FF0000), 0xFFFE7E7E},
        // Fade shifts by 8: white stays 254 at a = 0; a = 7 from white to black gives 247, opaque.
        {"fade white at 0", pixel::Fade(0xFFFFFFFF, 0x00FFFFFF, 0), 0xFFFEFEFE},
        {"fade to black at 7", pixel::Fade(0x80FFFFFF, 0xFF000000, 7), 0xFFF7F7F7},
        // Dissolve divides by 255: (100 × 128 + 200 × 127) / 255 = 149; full weight gives the to colours.
        {"dissolve 128", pixel::Dissolve(0x00C8C8C8, 0x00646464, 128), 0xFF959595},
        {"dissolve 255", pixel::Dissolve(0x00C8C8C8, 0x10646464, 255), 0xFF646464},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got, c.want) << c.what << std::hex << ": got 0x" << c.got << ", want 0x" << c.want;
    }
}

TEST(PixelOps, CoverageAlphaLevels) {
    const struct { uint32_t level, alpha; } table[] = {{1, 67}, {16, 127}, {47, 251}, {48, 255}, {64, 255}};
    for (const auto& t : table) EXPECT_EQ(pixel::CoverageAlpha(t.level), t.alpha) << "level " << t.level;
}

TEST(PixelOps, BilinearEqualsFactoredForm) {
    // The vector kernels mix across first, then down; that must equal the
    // four-weight formula for every fraction.
    const uint32_t p00 = 0xFF102030, p01 = 0x80FFEE01, p10 = 0x00FE7F80, p11 = 0xC0000000;
    for (uint32_t fx = 0; fx < 256; fx += 5) {
        for (uint32_t fy = 0; fy < 256; fy += 3) {
            uint32_t want = 0;
            for (int s = 0; s < 32; s += 8) {
                auto ch = [&](uint32_t p) { return (p >> s) & 255; };
                const uint32_t r0 = ch(p00) * (255 - fx) + ch(p01) * fx, r1 = ch(p10) * (255 - fx) + ch(p11) * fx;
                want |= ((r0 * (255 - fy) + r1 * fy) >> 16) << s;
            }
            ASSERT_EQ(pixel::Bilinear(p00, p01, p10, p11, fx, fy), want) << fx << "," << fy;
        }
    }
}

// The soft edge's weight: below 0 before the edge reaches m, capped at 255 behind it.
TEST(PixelOps, SoftEdgeWeights) {
    EXPECT_EQ(pixel::SoftEdge(0, 255, 255), 0);
    EXPECT_EQ(pixel::SoftEdge(0, 382, 255), 127);
    EXPECT_LT(pixel::SoftEdge(0, 15, 255), 0);
    EXPECT_EQ(pixel::SoftEdge(255, 100, 10), 255);
    EXPECT_EQ(pixel::SoftEdge(200, 60, 10), 127);  // (200 + 60 − 255) × 255 / 10
}

}  // namespace
