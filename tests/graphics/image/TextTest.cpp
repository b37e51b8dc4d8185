// Text drawing with the font service: the face mapping, the grid metrics of
// the Japanese Gothic, glyph placement and the two renderers.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "graphics/image/DIBImage.h"
#include "graphics/image/PixelOps.h"
#include "platform/Font.h"
#include "platform/Sjis.h"
#include "tests/graphics/image/ImageTestUtil.h"
#include "tests/support/TestSupport.h"

namespace {

using imgtest::Solid;

constexpr const char kGothic[] = "\x82l\x82r \x83S\x83V\x83" "b\x83N";  // ＭＳ ゴシック
constexpr const char kIpaGothic[] = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

// Compares canonical paths, so symlinks and relative segments do not cause a mismatch. A failed
// canonical call yields an empty path, so both error codes must be clear; without that check, two
// missing files would compare equal.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec1, ec2;
    return std::filesystem::canonical(a, ec1) == std::filesystem::canonical(b, ec2) && !ec1 && !ec2;
}

// Every test is skipped when the font file at kIpaGothic is absent. TearDown passes an empty path
// to SetFontFile, so the override set in GameFontFile does not carry into later tests.
class Text : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kIpaGothic)) GTEST_SKIP() << "fonts-ipafont-gothic is not installed";
    }
    void TearDown() override { platform::SetFontFile(""); }
};

// The escaped face name, its Latin spelling and an unknown name must all resolve to the file at
// kIpaGothic. On failure, the streamed FindFontFile result shows which path was chosen.
TEST_F(Text, WindowsGothicMapsToIpaGothic) {
    EXPECT_TRUE(SameFile(platform::FindFontFile(kGothic), kIpaGothic)) << platform::FindFontFile(kGothic);
    EXPECT_TRUE(SameFile(platform::FindFontFile("MS Gothic"), kIpaGothic));
    // An unknown face still gets the Japanese Gothic, never a Latin fallback.
    EXPECT_TRUE(SameFile(platform::FindFontFile("No Such Face"), kIpaGothic));
}

// For each height, ascent plus descent must equal the requested height exactly. The wide character
// advances one full cell. 'A' advances half a cell, rounded either way, so height 25 accepts 12 or
// 13.
TEST_F(Text, GridMetrics) {
    for (int height : {12, 16, 24, 25}) {
        auto font = platform::OpenFont({kGothic, height, 400, false});
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->Metrics().ascent + font->Metrics().descent, height);
        platform::GlyphImage g;
        // A strict grid: double-byte characters one cell wide, single-byte half.
        ASSERT_TRUE(font->RenderGlyph(0x3042, true, g));  // あ
        EXPECT_EQ(g.advance, height) << height;
        ASSERT_TRUE(font->RenderGlyph('A', true, g));
        EXPECT_TRUE(g.advance == height / 2 || g.advance == (height + 1) / 2) << height << ": " << g.advance;
        // Antialiased coverage runs from 0 to 64, the scale CoverageAlpha takes. With the second
        // argument false, only 0 or 64 appear.
        for (uint8_t level : g.coverage) ASSERT_LE(level, 64);
        ASSERT_TRUE(font->RenderGlyph('A', false, g));
        for (uint8_t level : g.coverage) ASSERT_TRUE(level == 0 || level == 64);
    }
    // A height of 0 opens no font at all.
    EXPECT_EQ(platform::OpenFont({kGothic, 0, 400, false}), nullptr);
}

// Bytes below 0x80 map to themselves. 0xB1 maps into the U+FF71 block. Double-byte codes map to
// their Unicode character. A lone 0x81 lead byte has no trail byte, so it gives 0.
TEST_F(Text, ShiftJisCharacters) {
    const struct {
        uint32_t code, unicode;
    } table[] = {{'A', 'A'}, {0x20, 0x20}, {0x82A0, 0x3042}, {0x8140, 0x3000}, {0xB1, 0xFF71}, {0x889F, 0x4E9C},
                 {0x81, 0}};
    for (const auto& t : table) EXPECT_EQ(platform::SjisCharToUnicode(t.code), t.unicode) << std::hex << t.code;
}

// Rebuilds the expected image from the same glyph the renderer uses. Each pixel inside the glyph
// box must equal pixel::Glyph of white over black at CoverageAlpha(level), and every other pixel
// must stay black.
TEST_F(Text, DrawStringPlacesCoverageAtTheCell) {
    auto img = Solid(64, 40, 0xFF000000);
    ASSERT_TRUE(img->BeginDrawString(kGothic, 24, 400, false, false, false, 0));
    // The colour's alpha is 0, yet the text comes out white, because the glyph path takes no alpha
    // from the colour.
    img->DrawString(10, 5, 0x00FFFFFF, "\x82\xA0");  // あ, colour alpha unused
    auto font = platform::OpenFont({kGothic, 24, 400, false});
    platform::GlyphImage g;
    ASSERT_TRUE(font->RenderGlyph(0x3042, true, g));
    // originY is measured up from the baseline, so the box top is the pen y plus the ascent minus
    // originY.
    const int gx = 10 + g.originX, gy = 5 + font->Metrics().ascent - g.originY;
    int full = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 64; ++x) {
            const bool inBox = x >= gx && x < gx + g.width && y >= gy && y < gy + g.height;
            const uint32_t level = inBox ? g.coverage[(y - gy) * g.width + (x - gx)] : 0;
            const uint32_t want =
                level ? pixel::Glyph(0xFF000000, 0xFFFFFFFF, pixel::CoverageAlpha(level)) : 0xFF000000;
            ASSERT_EQ(img->At(x, y), want) << x << "," << y;
            full += img->At(x, y) == 0xFFFFFFFF;
        }
    }
    // Requires more than 20 fully white pixels, so an empty glyph cannot pass the loop by leaving
    // everything black.
    EXPECT_GT(full, 20);
    // The glyph lies within its cell.
    EXPECT_GE(gx, 10);
    EXPECT_LE(gx + g.width, 10 + 24);
    EXPECT_GE(gy, 5);
    EXPECT_LE(gy + g.height, 5 + 24);
}

// The wide space draws nothing and moves the pen one 24-pixel cell. あ sits at 0, the wide space
// covers 24 to 48, い sits at 48 to 72, and the half-width space adds 12, putting A at 84.
TEST_F(Text, WideSpaceOnlyAdvances) {
    auto a = Solid(100, 30, 0xFF202020), b = Solid(100, 30, 0xFF202020);
    ASSERT_TRUE(a->BeginDrawString(kGothic, 24, 400, false, false, false, 0));
    ASSERT_TRUE(b->BeginDrawString(kGothic, 24, 400, false, false, false, 0));
    a->DrawString(0, 0, 0xFFFFFFFF, "\x82\xA0\x81\x40\x82\xA2 A");  // あ　い A
    b->DrawString(0, 0, 0xFFFFFFFF, "\x82\xA0");
    b->DrawString(48, 0, 0xFFFFFFFF, "\x82\xA2");
    b->DrawString(84, 0, 0xFFFFFFFF, "A");
    EXPECT_TRUE(imgtest::SamePixels(*a, *b, "text-wide-space"));
}

// DrawStringS with offset 2,2 must equal the black copy drawn at (6,6) followed by the white text
// at (4,4). If the order were reversed, shadow pixels would cover the text.
TEST_F(Text, ShadowIsDrawnFirst) {
    auto a = Solid(80, 40, 0xFF808080), b = Solid(80, 40, 0xFF808080);
    ASSERT_TRUE(a->BeginDrawString(kGothic, 24, 400, false, false, false, 0));
    ASSERT_TRUE(b->BeginDrawString(kGothic, 24, 400, false, false, false, 0));
    a->DrawStringS(4, 4, 2, 2, 0xFFFFFFFF, 0xFF000000, "\x8A\xBF\x8E\x9A", 50, 250);  // 漢字
    b->DrawString(6, 6, 0xFF000000, "\x8A\xBF\x8E\x9A");
    b->DrawString(4, 4, 0xFFFFFFFF, "\x8A\xBF\x8E\x9A");
    EXPECT_TRUE(imgtest::SamePixels(*a, *b, "text-shadow"));
}

// Expects only two pixel values: untouched white, or pixel::Touch of the colour over white,
// whatever the coverage level. Both "\r\n" and "\n" break the line.
TEST_F(Text, DrawString2PaintsTouchedPixelsAndBreaksLines) {
    auto img = Solid(120, 80, 0xFFFFFFFF);
    ASSERT_TRUE(img->BeginDrawString(kGothic, 24, 400, false, false, false, 0));
    img->DrawString2(2, 3, 0x80FF0000, "AB\r\n\x82\xA0\nC");
    int touched = 0, rows[3] = {0, 0, 0};
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 120; ++x) {
            const uint32_t p = img->At(x, y);
            // Red (255 × 128 + 255 × 127) >> 8 = 254, green and blue (255 × 127) >> 8 = 126.
            ASSERT_TRUE(p == 0xFFFFFFFF || p == 0xFFFE7E7E) << std::hex << p;
            if (p != 0xFFFFFFFF) {
                ++touched;
                if (y >= 3 && y < 75) ++rows[(y - 3) / 24];
            }
        }
    }
    EXPECT_GT(touched, 0);
    // One line per break: "AB", "あ", "C".
    for (int line = 0; line < 3; ++line) EXPECT_GT(rows[line], 0) << line;
    // Lines are laid out at the cell height: the second line is "あ" alone at x 2..25.
    auto second = Solid(120, 80, 0xFFFFFFFF);
    ASSERT_TRUE(second->BeginDrawString(kGothic, 24, 400, false, false, false, 0));
    second->DrawString2(2, 27, 0x80FF0000, "\x82\xA0");
    for (int y = 27; y < 51; ++y) {
        for (int x = 0; x < 120; ++x) ASSERT_EQ(img->At(x, y), second->At(x, y)) << x << "," << y;
    }
}

// Two half-width spaces draw no glyph pixels, so every painted pixel comes from the underline or
// the strikeout. Each line spans 2 × 12 = 24 pixels, giving at least 48 pixels and none at x 24 or
// beyond.
TEST_F(Text, UnderlineAndStrikeOut) {
    auto plain = Solid(60, 30, 0xFF000000), lined = Solid(60, 30, 0xFF000000);
    ASSERT_TRUE(plain->BeginDrawString(kGothic, 24, 400, false, false, false, 0));
    ASSERT_TRUE(lined->BeginDrawString(kGothic, 24, 400, false, true, true, 0));
    plain->DrawString2(0, 0, 0xFFFFFFFF, "  ");
    lined->DrawString2(0, 0, 0xFFFFFFFF, "  ");
    int plainCount = 0, linedCount = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 60; ++x) {
            plainCount += plain->At(x, y) != 0xFF000000;
            linedCount += lined->At(x, y) != 0xFF000000;
            if (x >= 24) {
                ASSERT_EQ(lined->At(x, y), 0xFF000000u) << "lines end with the text";
            }
        }
    }
    EXPECT_EQ(plainCount, 0);
    EXPECT_GE(linedCount, 2 * 24);
}

// Drawing before any BeginDrawString, or after one that failed with height 0, must leave the image
// untouched.
TEST_F(Text, EdgesAndBadInput) {
    auto img = Solid(30, 30, 0xFF000000);
    // Nothing happens without a font.
    img->DrawString(0, 0, 0xFFFFFFFF, "A");
    img->DrawString2(0, 0, 0xFFFFFFFF, "A");
    EXPECT_EQ(img->At(5, 10), 0xFF000000u);
    EXPECT_FALSE(img->BeginDrawString(kGothic, 0, 400, false, false, false, 0));
    img->DrawString(0, 0, 0xFFFFFFFF, "A");
    EXPECT_EQ(img->At(5, 10), 0xFF000000u);

    ASSERT_TRUE(img->BeginDrawString(kGothic, 24, 700, true, false, false, 0));
    // Text running past every edge is cut at the image.
    img->DrawString(20, 20, 0xFFFFFFFF, "\x8A\xBF\x8E\x9A\x8A\xBF");
    img->DrawString(-15, -15, 0xFFFFFFFF, "\x8A\xBF\x8E\x9A");
    img->DrawString2(20, 20, 0xFFFFFFFF, "\x8A\xBF\x8E\x9A\n\x8A\xBF");
    img->DrawString2(-2000000000, 2000000000, 0xFFFFFFFF, "AAAA\nBBBB");
    img->DrawString(2147483000, 0, 0xFFFFFFFF, "AAAA");
    img->DrawString2(0, 0, 0xFFFFFFFF, "");
    img->DrawString(0, 0, 0xFFFFFFFF, nullptr);
    // A lead byte right before the terminator ends the text; nothing past it is read.
    const std::string cut = "A\x82";
    // An exact-size heap copy puts the terminator at the end of the allocation, so any read past
    // it leaves the buffer, where a memory checker can see it.
    char* heap = new char[cut.size() + 1];
    std::memcpy(heap, cut.c_str(), cut.size() + 1);
    img->DrawString(0, 0, 0xFFFFFFFF, heap);
    img->DrawString2(0, 0, 0xFFFFFFFF, heap);
    delete[] heap;
    // A second EndDrawString after the first must be harmless.
    img->EndDrawString();
    img->EndDrawString();
}

// SetFontFile takes precedence over the face mapping, and the opened font reports that file. A
// path that cannot be loaded falls back to the mapped file.
TEST_F(Text, GameFontFile) {
    const std::string other = "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf";
    if (!std::filesystem::exists(other)) GTEST_SKIP() << "no second font";
    platform::SetFontFile(other);
    auto font = platform::OpenFont({kGothic, 20, 400, false});
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->FilePath(), other);
    // A file that cannot be loaded falls back to the face mapping.
    platform::SetFontFile(pktest::SourceDir() + "/no-such-font.ttf");
    font = platform::OpenFont({kGothic, 20, 400, false});
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(SameFile(font->FilePath(), kIpaGothic));
}

}  // namespace
