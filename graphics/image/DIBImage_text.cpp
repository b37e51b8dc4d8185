// CDIBImage: text drawing with the platform's font service. Texts are
// Shift-JIS; each character is mapped to Unicode for the rasteriser.

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/Trace.h"
#include "graphics/image/DIBImage.h"
#include "graphics/image/PixelOps.h"
#include "platform/Font.h"
#include "platform/Sjis.h"

// Holds the open font and one glyph buffer that each RenderGlyph call refills. A CDIBImage holds
// at most one of these, through mpFont.
struct DIBFont {
    std::unique_ptr<platform::Font> font;
    platform::GlyphImage glyph;  // reused between characters
};

namespace {

// Glyphs with these codes are rendered for their advance but never drawn.
constexpr uint32_t kSpace = 0x20, kWideSpace = 0x8140;

// The Shift-JIS character at text[i]: its code (lead × 256 + trail for two
// bytes) and its length; length 0 at the terminator.
inline uint32_t NextChar(const char* text, size_t i, size_t& length) {
    length = platform::SjisCharLength(text, i);
    const uint32_t lead = static_cast<uint8_t>(text[i]);
    // A two-byte character packs its lead byte above its trail byte.
    return length == 2 ? lead << 8 | static_cast<uint8_t>(text[i + 1]) : lead;
}

}  // namespace

bool CDIBImage::BeginDrawString(const char* face, int32_t height, int32_t weight, bool italic, bool underline,
                                bool strikeOut, int32_t escapement) {
    PK_TRACE();
    // Releases any earlier font first, so a failed open below leaves no font and later draws do
    // nothing.
    EndDrawString();
    platform::SjisCopyCut(mFontFace, sizeof mFontFace, face ? face : "");
    mFontHeight = height;
    mFontWeight = weight;
    mFontItalic = italic;
    mFontUnderline = underline;
    mFontStrikeOut = strikeOut;
    mFontEscapement = escapement;
    // Only face, height, weight and italic reach the font; underline and strike-out are drawn by
    // DrawString2 itself.
    platform::FontRequest request;
    request.faceSjis = mFontFace;
    request.height = height;
    request.weight = weight;
    request.italic = italic;
    std::unique_ptr<platform::Font> font = platform::OpenFont(request);
    if (!font) return false;
    // Owned through mpFont until EndDrawString, or the next BeginDrawString, deletes it.
    mpFont = new DIBFont{std::move(font), {}};
    return true;
}

void CDIBImage::EndDrawString() {
    PK_TRACE();
    delete mpFont;
    // Cleared, so a second call deletes a null pointer, which does nothing.
    mpFont = nullptr;
}

// Draws anti-aliased text along a single line starting at x, with y at the line's top; the two
// trailing arguments are ignored. Each covered pixel is mixed with the colour through
// CoverageAlpha and comes out opaque. Coverage level 64 gives min(319, 255) = 255, and level 1
// gives 67.
void CDIBImage::DrawString(int32_t x, int32_t y, uint32_t color, const char* text, int32_t, int32_t) {
    PK_TRACE();
    if (!mpFont || !mpPixels || !text) return;
    platform::GlyphImage& g = mpFont->glyph;
    const int64_t top = int64_t{y} + mpFont->font->Metrics().ascent;  // the baseline
    int64_t pen = x;
    size_t length = 0;
    for (size_t i = 0; text[i] != 0; i += length) {
        const uint32_t code = NextChar(text, i, length);
        // A character that fails to render is skipped without moving the pen.
        if (!mpFont->font->RenderGlyph(platform::SjisCharToUnicode(code), true, g)) continue;
        if (code != kSpace && code != kWideSpace) {
            // Glyph origins are measured from the pen and the baseline, with originY counting
            // upward.
            const int64_t gx = pen + g.originX, gy = top - g.originY;
            // Only the part of the black box inside the image is visited.
            const int32_t c0 = static_cast<int32_t>(std::clamp<int64_t>(-gx, 0, g.width));
            // A glyph 10 wide at gx = -3 over a 100-wide image gives c0 = 3 and c1 = 10. A glyph
            // wholly off the image gets c0 >= c1 and draws nothing.
            const int32_t c1 = static_cast<int32_t>(std::clamp<int64_t>(mWidth - gx, 0, g.width));
            const int32_t r0 = static_cast<int32_t>(std::clamp<int64_t>(-gy, 0, g.height));
            const int32_t r1 = static_cast<int32_t>(std::clamp<int64_t>(mHeight - gy, 0, g.height));
            for (int32_t r = r0; r < r1; ++r) {
                const uint8_t* levels = g.coverage.data() + static_cast<size_t>(r) * g.width;
                // d[c] addresses column gx + c in row r of the glyph.
                uint32_t* d = &At(static_cast<int32_t>(gx), static_cast<int32_t>(gy + r));
                for (int32_t c = c0; c < c1; ++c) {
                    if (levels[c] > 0) d[c] = pixel::Glyph(d[c], color, pixel::CoverageAlpha(levels[c]));
                }
            }
        }
        // The advance is added for spaces too.
        pen += g.advance;
    }
}

void CDIBImage::DrawStringS(int32_t x, int32_t y, int32_t dx, int32_t dy, uint32_t color, uint32_t shadow,
                            const char* text, int32_t unused1, int32_t unused2) {
    PK_TRACE();
    // The shadow goes first, so the main text is drawn over it.
    DrawString(x + dx, y + dy, shadow, text, 0, 0);
    DrawString(x, y, color, text, unused1, unused2);
}

// Draws aliased text with line breaks, underline and strike-out. Each touched pixel is blended
// exactly once, with Touch, at the colour's own alpha.
void CDIBImage::DrawString2(int32_t x, int32_t y, uint32_t color, const char* text) {
    PK_TRACE();
    if (!mpFont || !mpPixels || !text || text[0] == 0) return;
    platform::Font& font = *mpFont->font;
    platform::GlyphImage& g = mpFont->glyph;
    const platform::FontMetrics& m = font.Metrics();
    // Each line break moves the next line down by ascent plus descent.
    const int64_t cell = int64_t{m.ascent} + m.descent;

    // The touched pixels are gathered first, so that a pixel two glyphs
    // share is blended once.
    std::vector<size_t> touched;
    auto touch = [&](int64_t px, int64_t py) {
        // Off-image pixels are dropped here, so glyphs and decorations need no clipping of their
        // own.
        if (px >= 0 && py >= 0 && px < mWidth && py < mHeight) touched.push_back(static_cast<size_t>(py * mWidth + px));
    };
    auto line = [&](int64_t x0, int64_t x1, int64_t y0, int32_t thickness) {
        // Covers rows y0 .. y0 + thickness - 1 and columns x0 .. x1 - 1, clamped to the image.
        for (int64_t py = std::max<int64_t>(y0, 0); py < std::min<int64_t>(y0 + thickness, mHeight); ++py) {
            for (int64_t px = std::max<int64_t>(x0, 0); px < std::min<int64_t>(x1, mWidth); ++px) touch(px, py);
        }
    };

    int64_t pen = x, lineTop = y;
    size_t length = 0;
    auto endLine = [&]() {
        const int64_t base = lineTop + m.ascent;
        // Both decorations span from x to where the pen stopped; underlineTop is added below the
        // baseline, and strikeOutTop is subtracted above it.
        if (mFontUnderline) line(x, pen, base + m.underlineTop, m.underlineThickness);
        if (mFontStrikeOut) line(x, pen, base - m.strikeOutTop, m.strikeOutThickness);
        pen = x;
        lineTop += cell;
    };
    for (size_t i = 0; text[i] != 0; i += length) {
        const uint32_t code = NextChar(text, i, length);
        // Lines break at CR, LF and CR LF only.
        if (code == '\r' || code == '\n') {
            // CR LF counts as one break, because the LF is stepped over together with the CR.
            if (code == '\r' && text[i + 1] == '\n') ++length;
            endLine();
            continue;
        }
        // Once a line starts below the image, no later glyph can land inside it.
        if (lineTop >= mHeight) break;
        if (!font.RenderGlyph(platform::SjisCharToUnicode(code), false, g)) continue;
        const int64_t gx = pen + g.originX, gy = lineTop + m.ascent - g.originY;
        for (int32_t r = 0; r < g.height; ++r) {
            for (int32_t c = 0; c < g.width; ++c) {
                if (g.coverage[static_cast<size_t>(r) * g.width + c]) touch(gx + c, gy + r);
            }
        }
        pen += g.advance;
    }
    // Closes the last line, so that it gets its decorations too.
    endLine();

    std::sort(touched.begin(), touched.end());
    // Sorted and deduplicated, so a pixel hit by two glyphs, or by a glyph and a decoration line,
    // is blended only once.
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (size_t index : touched) mpPixels[index] = pixel::Touch(mpPixels[index], color);
}
