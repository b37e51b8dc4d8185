#pragma once
// The drawing kit of the demo's picture programs: soft shapes worked out
// per pixel, straight-alpha painting, panels, and labels drawn with the
// engine's own text drawing, so that the pictures show what the engine's
// fonts make of them.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/image/DIBImage.h"
#include "graphics/sprite/MgdFormat.h"
#include "platform/Files.h"
#include "platform/Font.h"
#include "platform/Sjis.h"
#include "platform/Text.h"

namespace demo {

// --- Colours and soft shapes ---------------------------------------------

struct Rgba {
    double r, g, b, a;  // colour 0..255, alpha 0..1
};

inline Rgba Lerp(const Rgba& p, const Rgba& q, double t) {
    return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t, p.a + (q.a - p.a) * t};
}

inline uint32_t Pack(const Rgba& c) {
    auto ch = [](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 255.0))); };
    return ch(c.a * 255.0) << 24 | ch(c.r) << 16 | ch(c.g) << 8 | ch(c.b);
}

inline Rgba Unpack(uint32_t p) {
    return {static_cast<double>(p >> 16 & 0xFF), static_cast<double>(p >> 8 & 0xFF), static_cast<double>(p & 0xFF),
            static_cast<double>(p >> 24) / 255.0};
}

// Paints `c` with coverage `k` over the pixel, keeping straight alpha, as
// the window's blend expects.
inline void Over(uint32_t& pixel, const Rgba& c, double k) {
    const double sa = std::clamp(c.a * k, 0.0, 1.0);
    if (sa <= 0) return;
    const Rgba d = Unpack(pixel);
    const double oa = sa + d.a * (1 - sa);
    auto mix = [&](double s, double dv) { return (s * sa + dv * d.a * (1 - sa)) / oa; };
    pixel = Pack({mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), oa});
}

// Signed distance from (px, py) to a rounded box (negative inside).
inline double RoundBox(double px, double py, double x, double y, double w, double h, double radius) {
    const double hx = w / 2, hy = h / 2;
    const double qx = std::fabs(px - (x + hx)) - (hx - radius);
    const double qy = std::fabs(py - (y + hy)) - (hy - radius);
    return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - radius;
}

// Coverage of a pixel by a shape given as a signed distance at its centre.
inline double Cover(double distance) { return std::clamp(0.5 - distance, 0.0, 1.0); }

// Coverage of pixel (x, y) by a shape given as an inside test, 4 × 4 samples.
inline double Sampled(int32_t x, int32_t y, const std::function<bool(double, double)>& inside) {
    int32_t n = 0;
    for (int32_t j = 0; j < 4; ++j) {
        for (int32_t i = 0; i < 4; ++i) n += inside(x + (i + 0.5) / 4, y + (j + 0.5) / 4) ? 1 : 0;
    }
    return n / 16.0;
}

// Paints `color(x, y)` over the box through `coverage(x, y)`.
inline void Paint(CDIBImage& img, int32_t x0, int32_t y0, int32_t w, int32_t h,
           const std::function<double(double, double)>& coverage, const std::function<Rgba(double, double)>& color) {
    for (int32_t y = std::max(y0, 0); y < std::min(y0 + h, img.GetHeight()); ++y) {
        for (int32_t x = std::max(x0, 0); x < std::min(x0 + w, img.GetWidth()); ++x) {
            const double k = coverage(x + 0.5, y + 0.5);
            if (k > 0) Over(img.At(x, y), color(x + 0.5, y + 0.5), k);
        }
    }
}

// A filled rounded box with a border line of one pixel.
inline void Panel(CDIBImage& img, int32_t x, int32_t y, int32_t w, int32_t h, double radius, const Rgba& top,
           const Rgba& bottom, const Rgba& border) {
    const double fx = x, fy = y, fw = w, fh = h;
    Paint(img, x, y, w, h, [=](double px, double py) { return Cover(RoundBox(px, py, fx, fy, fw, fh, radius)); },
          [=](double, double py) { return Lerp(top, bottom, (py - fy) / fh); });
    Paint(img, x, y, w, h,
          [=](double px, double py) {
              const double d = RoundBox(px, py, fx + 0.5, fy + 0.5, fw - 1, fh - 1, radius - 0.5);
              return Cover(std::fabs(d) - 0.5);
          },
          [=](double, double) { return border; });
}

// A triangle through three corners, for the arrows and the speaker.
inline std::function<bool(double, double)> Triangle(double ax, double ay, double bx, double by, double cx, double cy) {
    return [=](double px, double py) {
        auto side = [&](double x0, double y0, double x1, double y1) { return (x1 - x0) * (py - y0) - (y1 - y0) * (px - x0); };
        const double s0 = side(ax, ay, bx, by), s1 = side(bx, by, cx, cy), s2 = side(cx, cy, ax, ay);
        return (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
    };
}

inline void Fill(CDIBImage& img, int32_t x, int32_t y, int32_t w, int32_t h, const std::function<bool(double, double)>& inside,
          const Rgba& color) {
    for (int32_t py = y; py < y + h; ++py) {
        for (int32_t px = x; px < x + w; ++px) {
            const double k = Sampled(px, py, inside);
            if (k > 0) Over(img.At(px, py), color, k);
        }
    }
}

// --- Text ------------------------------------------------------------------

// The faces the game data names, in Shift-JIS: "ＭＳ ゴシック" and "ＭＳ Ｐゴシック".
inline std::string Gothic() { return platform::Utf8ToSjisLossy("ＭＳ ゴシック"); }
inline std::string PGothic() { return platform::Utf8ToSjisLossy("ＭＳ Ｐゴシック"); }

// The advance of a Shift-JIS text in the font, for centring.
inline int32_t TextWidth(const std::string& face, int32_t height, int32_t weight, const std::string& sjis) {
    platform::FontRequest request;
    request.faceSjis = face;
    request.height = height;
    request.weight = weight;
    std::unique_ptr<platform::Font> font = platform::OpenFont(request);
    if (!font) return 0;
    platform::GlyphImage glyph;
    int32_t width = 0;
    for (size_t i = 0; sjis[i] != 0;) {
        const size_t length = platform::SjisCharLength(sjis.c_str(), i);
        uint32_t code = static_cast<uint8_t>(sjis[i]);
        if (length == 2) code = code << 8 | static_cast<uint8_t>(sjis[i + 1]);
        if (font->RenderGlyph(platform::SjisCharToUnicode(code), true, glyph)) width += glyph.advance;
        i += length;
    }
    return width;
}

// Draws UTF-8 text centred on (cx, top) with the engine's text drawing;
// with a shadow colour, the shadowed form one pixel down and right.
inline bool Label(CDIBImage& img, const std::string& face, int32_t height, int32_t weight, double cx, int32_t top,
           const std::string& utf8, uint32_t color, uint32_t shadow = 0) {
    const std::string sjis = platform::Utf8ToSjisLossy(utf8);
    if (!img.BeginDrawString(face.c_str(), height, weight, false, false, false, 0)) return false;
    const int32_t x = static_cast<int32_t>(std::lround(cx - TextWidth(face, height, weight, sjis) / 2.0));
    if (shadow != 0) {
        img.DrawStringS(x, top, 1, 1, color, shadow, sjis.c_str());
    } else {
        img.DrawString(x, top, color, sjis.c_str());
    }
    img.EndDrawString();
    return true;
}


// --- Files ---------------------------------------------------------------------

// The picture with its cells as an MGD file; failures are reported on stderr under `program`.
inline bool WriteMgd(const char* program, const std::string& path, const CDIBImage& img,
                     const std::vector<MgdCell>& cells) {
    std::vector<uint8_t> bytes;
    std::string why;
    if (!BuildMgd(kMgdSGD, img.GetWidth(), img.GetHeight(), img.GetPixels(), cells, 4, bytes, why)) {
        std::fprintf(stderr, "%s: %s: %s\n", program, path.c_str(), why.c_str());
        return false;
    }
    if (!platform::WriteFileAtomic(path, bytes.data(), bytes.size())) {
        std::fprintf(stderr, "%s: cannot write %s\n", program, path.c_str());
        return false;
    }
    return true;
}

// One button's rectangle on a hit map and the number under it.
struct HitRect {
    int32_t x, y, w, h;
    uint8_t number;
};

// An 8-bit 800 × 600 hit-map bitmap, top row first: each rectangle's
// number under it and 255 everywhere else. The palette shows the numbers
// in distinct hues to people who open the file.
inline bool WriteHitMap(const char* program, const std::string& path, const std::vector<HitRect>& rects) {
    constexpr uint32_t kW = 800, kH = 600, kOffset = 14 + 40 + 1024;
    std::vector<uint8_t> f(kOffset + kW * kH, 255);
    auto put32 = [&f](size_t at, uint32_t v) {
        for (size_t i = 0; i < 4; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    std::fill(f.begin(), f.begin() + kOffset, uint8_t{0});
    f[0] = 'B';
    f[1] = 'M';
    put32(2, static_cast<uint32_t>(f.size()));
    put32(10, kOffset);
    put32(14, 40);
    put32(18, kW);
    put32(22, static_cast<uint32_t>(-static_cast<int32_t>(kH)));
    f[26] = 1;
    f[28] = 8;
    put32(46, 256);
    for (uint32_t i = 0; i < 12; ++i) {
        const double hue = i * 0.52;
        f[54 + 4 * i + 0] = static_cast<uint8_t>(128 + 120 * std::cos(hue + 2.1));
        f[54 + 4 * i + 1] = static_cast<uint8_t>(128 + 120 * std::cos(hue - 2.1));
        f[54 + 4 * i + 2] = static_cast<uint8_t>(128 + 120 * std::cos(hue));
    }
    for (const HitRect& r : rects) {
        for (int32_t y = std::max(r.y, 0); y < std::min<int32_t>(r.y + r.h, kH); ++y) {
            const int32_t x0 = std::max(r.x, 0), x1 = std::min<int32_t>(r.x + r.w, kW);
            if (x1 > x0) std::fill_n(f.begin() + kOffset + static_cast<size_t>(y) * kW + static_cast<size_t>(x0),
                                     static_cast<size_t>(x1 - x0), r.number);
        }
    }
    if (platform::WriteFileAtomic(path, f.data(), f.size())) return true;
    std::fprintf(stderr, "%s: cannot write %s\n", program, path.c_str());
    return false;
}

}  // namespace demo
