#pragma once
// The per-pixel formulas of the blitters, each in exactly one place. Pixels
// and colours are 0xAARRGGBB words. The packed formulas (scaled by a shift of
// 8) define the engine's look; Tint, Add, One-colour and Grey divide by 255.
// The vectorised kernels must give the same bytes as these.

#include <algorithm>
#include <cstdint>

namespace pixel {

constexpr uint32_t Ch(uint32_t p, int shift) { return (p >> shift) & 0xFF; }
constexpr uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// Blend pixel (packed): the colour-modulated source m.c = (s.c × C.c) >> 8
// over d at alpha m.a, every channel alpha included. The caller decides
// whether a source alpha of 0 skips the pixel.
constexpr uint32_t Blend(uint32_t d, uint32_t s, uint32_t c) {
    uint32_t m[4], out = 0;
    for (int k = 0; k < 4; ++k) m[k] = (Ch(s, k * 8) * Ch(c, k * 8)) >> 8;
    const uint32_t a = m[3];
    for (int k = 0; k < 4; ++k) out |= ((Ch(d, k * 8) * (255 - a) + m[k] * a) >> 8) << (k * 8);
    return out;
}

// Fast pixel (packed): the modulated colours, opaque.
constexpr uint32_t Fast(uint32_t s, uint32_t c) {
    return Pack(255, (Ch(s, 16) * Ch(c, 16)) >> 8, (Ch(s, 8) * Ch(c, 8)) >> 8, (Ch(s, 0) * Ch(c, 0)) >> 8);
}

// Tint (exact): the colours scaled by the colour's red, green and blue / 255;
// white keeps the source (made opaque), black gives opaque black, anything
// else keeps the source's alpha.
constexpr uint32_t Tint(uint32_t s, uint32_t c) {
    const uint32_t r = Ch(c, 16), g = Ch(c, 8), b = Ch(c, 0);
    if (r == 255 && g == 255 && b == 255) return s | 0xFF000000u;
    if (r == 0 && g == 0 && b == 0) return 0xFF000000u;
    return Pack(Ch(s, 24), Ch(s, 16) * r / 255, Ch(s, 8) * g / 255, Ch(s, 0) * b / 255);
}

// Add pixel (exact): adds the modulated source weighted by its alpha, saturating.
constexpr uint32_t Add(uint32_t d, uint32_t s, uint32_t c) {
    if (c == 0) return d;
    uint32_t m[4];
    for (int k = 0; k < 4; ++k) m[k] = c == 0xFFFFFFFFu ? Ch(s, k * 8) : Ch(c, k * 8) * Ch(s, k * 8) / 255;
    if (m[3] == 0) return d;
    uint32_t out = std::min<uint32_t>(Ch(d, 24) + m[3], 255) << 24;
    for (int k = 0; k < 3; ++k) out |= std::min<uint32_t>(Ch(d, k * 8) + m[k] * m[3] / 255, 255) << (k * 8);
    return out;
}

// Xor pixel: the blend with its red, green and blue inverted.
constexpr uint32_t Xor(uint32_t d, uint32_t s, uint32_t c) { return Blend(d, s, c) ^ 0x00FFFFFFu; }

// One-colour pixel (exact): the colour painted through the source's alpha.
constexpr uint32_t One(uint32_t d, uint32_t s, uint32_t c) {
    const uint32_t a = Ch(s, 24) * Ch(c, 24) / 255;
    uint32_t out = std::min<uint32_t>(Ch(d, 24) + a, 255) << 24;
    for (int k = 0; k < 3; ++k) out |= ((Ch(d, k * 8) * (255 - a) + Ch(c, k * 8) * a) / 255) << (k * 8);
    return out;
}

// Luminance of the grey blend, in double precision with single-precision
// weights (so white gives 254 and pure red 76).
inline uint32_t Luminance(uint32_t s) {
    const double l = static_cast<double>(0.11f) * Ch(s, 0) + static_cast<double>(0.30f) * Ch(s, 16) +
                     static_cast<double>(0.59f) * Ch(s, 8);
    return static_cast<uint32_t>(l);
}

// Grey pixel (exact): the source's luminance tinted by the colour, blended at
// the colour's alpha times the source's.
inline uint32_t Gray(uint32_t d, uint32_t s, uint32_t c) {
    uint32_t a = 0, col[3] = {0, 0, 0};
    if (c != 0) {
        const uint32_t l = Luminance(s);
        a = Ch(c, 24) * Ch(s, 24) / 255;
        for (int k = 0; k < 3; ++k) col[k] = Ch(c, k * 8) * l / 255;
    }
    uint32_t out = std::min<uint32_t>(Ch(d, 24) + a, 255) << 24;
    for (int k = 0; k < 3; ++k) out |= ((Ch(d, k * 8) * (255 - a) + col[k] * a) / 255) << (k * 8);
    return out;
}

// Bilinear mix of four neighbours with 8-bit fractions; the weights sum to
// 65025, so a uniform 255 samples as 253.
constexpr uint32_t Bilinear(uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, uint32_t fx, uint32_t fy) {
    const uint32_t w00 = (255 - fx) * (255 - fy), w01 = fx * (255 - fy), w10 = (255 - fx) * fy, w11 = fx * fy;
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k) {
        const int s = k * 8;
        out |= ((Ch(p00, s) * w00 + Ch(p01, s) * w01 + Ch(p10, s) * w10 + Ch(p11, s) * w11) >> 16) << s;
    }
    return out;
}

// The record colour with red, green and blue scaled by a depth shade 0..255.
constexpr uint32_t Shade(uint32_t c, uint32_t shade) {
    return (c & 0xFF000000u) | Pack(0, (Ch(c, 16) * shade) >> 8, (Ch(c, 8) * shade) >> 8, (Ch(c, 0) * shade) >> 8);
}

// Anti-aliased text: coverage level 1..64 of a glyph pixel as an alpha.
constexpr uint32_t CoverageAlpha(uint32_t level) { return std::min<uint32_t>(4 * level + 63, 255); }

// A glyph pixel of coverage alpha `a` in colour `c` over d; the result is opaque.
constexpr uint32_t Glyph(uint32_t d, uint32_t c, uint32_t a) {
    uint32_t out = 0xFF000000u;
    for (int k = 0; k < 3; ++k) out |= ((Ch(c, k * 8) * a + Ch(d, k * 8) * (255 - a)) / 255) << (k * 8);
    return out;
}

// A pixel touched by aliased text: the colour at its own alpha over d, opaque.
constexpr uint32_t Touch(uint32_t d, uint32_t c) {
    const uint32_t a = Ch(c, 24);
    uint32_t out = 0xFF000000u;
    for (int k = 0; k < 3; ++k) out |= ((Ch(c, k * 8) * a + Ch(d, k * 8) * (255 - a)) >> 8) << (k * 8);
    return out;
}

// --- Transitions ---------------------------------------------------------------

// Fade (packed): from and to mixed at weight a (0..254), opaque. White
// against white therefore reads 254 at a = 0.
constexpr uint32_t Fade(uint32_t from, uint32_t to, uint32_t a) {
    uint32_t out = 0xFF000000u;
    for (int k = 0; k < 3; ++k) out |= ((Ch(from, k * 8) * (255 - a) + Ch(to, k * 8) * a) >> 8) << (k * 8);
    return out;
}

// Dissolve (exact): from and to mixed at weight c (0..255), opaque; the
// mask dissolve's work image (c = the mask value) and its soft edge.
constexpr uint32_t Dissolve(uint32_t from, uint32_t to, uint32_t c) {
    uint32_t out = 0xFF000000u;
    for (int k = 0; k < 3; ++k) out |= ((Ch(to, k * 8) * c + Ch(from, k * 8) * (255 - c)) / 255) << (k * 8);
    return out;
}

// The mask value of a mask pixel: its first byte (blue).
constexpr uint32_t MaskValue(uint32_t mask) { return mask & 0xFF; }

// The soft edge's weight for mask value m at progress b (0..w + 255) and
// width w (1..255): 0 or less keeps the from pixel, otherwise at most 255.
constexpr int32_t SoftEdge(uint32_t m, int32_t b, int32_t w) {
    const int32_t c = (static_cast<int32_t>(m) + b - 255) * 255 / w;
    return c > 255 ? 255 : c;
}

}  // namespace pixel
