#pragma once
// The font service: outline fonts rasterised into coverage bitmaps for the
// engine's own text drawing. Faces are asked for by the names the game data
// uses (Shift-JIS Windows face names); the Japanese Windows faces map to an
// installed Japanese fixed-pitch Gothic, found by its exact family so that
// no Latin fallback slips in. A game may name its own font file instead.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Makes every later OpenFont use the font file at `hostPath` (the game's
// chosen font); an empty path goes back to mapping the face names. A file
// that cannot be loaded is passed over in favour of the mapped face.
void SetFontFile(const std::string& hostPath);

struct FontRequest {
    std::string faceSjis;  // face name as the game gives it, Shift-JIS
    int32_t height = 0;    // character cell height in pixels (ascent + descent)
    int32_t weight = 400;  // 400 normal; 600 and above bold (synthesised when the face has no bold)
    bool italic = false;   // synthesised slant
};

struct FontMetrics {
    int32_t ascent = 0;              // pixels above the baseline
    int32_t descent = 0;             // pixels below; ascent + descent = the requested height
    int32_t underlineTop = 0;        // first row of the underline, below the baseline
    int32_t underlineThickness = 1;
    int32_t strikeOutTop = 0;        // first row of the strike-out line, above the baseline (positive up)
    int32_t strikeOutThickness = 1;
};

// One rasterised character.
struct GlyphImage {
    int32_t width = 0, height = 0;  // the black box; 0 × 0 for a glyph that draws nothing
    int32_t originX = 0;            // left of the black box from the pen position
    int32_t originY = 0;            // top of the black box above the baseline
    int32_t advance = 0;            // pen advance in x
    std::vector<uint8_t> coverage;  // width × height levels 0..64, row by row; aliased glyphs use 0 and 64
};

class Font {
public:
    virtual ~Font() = default;
    virtual const FontMetrics& Metrics() const = 0;
    // Rasterises the Unicode character; a character the font lacks gets the
    // font's missing-glyph shape. False (advance 0) when nothing could be rendered.
    virtual bool RenderGlyph(uint32_t codepoint, bool antialiased, GlyphImage& glyph) = 0;
    // The font file in use.
    virtual const std::string& FilePath() const = 0;
};

// Opens a font for the request: the file of SetFontFile when one is set and
// loads, else the face's mapping. Null when no font can be loaded or the
// height is not positive.
std::unique_ptr<Font> OpenFont(const FontRequest& request);

// The host path of the font file a face name maps to; empty when none is installed.
std::string FindFontFile(const std::string& faceSjis);

}  // namespace platform
