// Draws the pictures of the demo's geometric transitions scene (GEOMFX) and
// writes them as MGD files into the directory named on the command line.
//
//   GEO_DAY    800 × 600: a warm sky over a tiled floor, with a sun
//   GEO_NIGHT  800 × 600: a night of diagonal bands and rows of lamps
//   FLARE      the lens flare: cell 0 a soft full-screen glow (its alpha
//              shapes the flash), cells 1–11 soft coloured discs in a row
//              below it

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "demo/images/PictureFile.h"

namespace {

constexpr int32_t kW = 800, kH = 600;
constexpr int32_t kDiscs = 11;
// The discs' diameters, their row's height and where each sits in it.
constexpr int32_t kDiscSize[kDiscs] = {40, 24, 60, 32, 90, 48, 70, 36, 110, 56, 80};
constexpr int32_t kRowHeight = 112;

uint32_t Rgb(double r, double g, double b, double a = 255) {
    auto c = [](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 255.0))); };
    return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

uint32_t Day(int32_t x, int32_t y) {
    if (y >= 400) {
        // Tiles that narrow toward the horizon.
        const double depth = (y - 399) / 200.0;
        const int32_t u = static_cast<int32_t>(std::floor((x - 400) / (40.0 + 80 * depth)));
        const int32_t v = static_cast<int32_t>(std::floor(std::log(depth * 40 + 1) * 4));
        const bool dark = ((u + v) & 1) != 0;
        const double shade = 0.6 + 0.4 * depth;
        return dark ? Rgb(120 * shade, 70 * shade, 40 * shade) : Rgb(230 * shade, 200 * shade, 150 * shade);
    }
    const double t = y / 400.0;
    const double sun = std::hypot(x - 560.0, y - 230.0);
    if (sun < 70) return Rgb(255, 245, 200);
    const double halo = std::max(0.0, 1 - (sun - 70) / 140);
    return Rgb(250 - 40 * t + 5 * halo, 150 + 70 * t + 60 * halo, 90 + 60 * t + 40 * halo);
}

uint32_t Night(int32_t x, int32_t y) {
    const double t = y / double(kH);
    const bool band = ((x + y) / 60) % 2 == 0;
    double r = 15 + 25 * t, g = 20 + 30 * t, b = 70 + 60 * t;
    if (band) r += 12, g += 12, b += 25;
    // Rows of lamps, brighter toward the bottom.
    const double lx = std::fmod(x + 0.5, 100.0) - 50, ly = std::fmod(y + 0.5, 120.0) - 60;
    const double lamp = std::max(0.0, 1 - std::hypot(lx, ly) / (10 + 10 * t));
    return Rgb(r + 235 * lamp, g + 210 * lamp, b + 120 * lamp);
}

// The glow: warm white whose alpha falls from the centre to the corners.
uint32_t Glow(int32_t x, int32_t y) {
    const double r = std::hypot(x - kW / 2.0, y - kH / 2.0) / std::hypot(kW / 2.0, kH / 2.0);
    return Rgb(255, 244, 220, 60 + 195 * std::pow(1 - r, 1.5));
}

// Disc i centred in its square of kDiscSize[i]: a soft disc with a brighter rim.
uint32_t Disc(int32_t i, int32_t x, int32_t y) {
    static const double tint[4][3] = {{120, 170, 255}, {140, 255, 160}, {255, 180, 110}, {210, 140, 255}};
    const double size = kDiscSize[i];
    const double r = std::hypot(x + 0.5 - size / 2, y + 0.5 - size / 2) / (size / 2);
    if (r >= 1) return 0;
    const double a = 90 * (1 - r) + 110 * std::exp(-std::pow((r - 0.85) / 0.08, 2));
    const double* c = tint[i % 4];
    return Rgb(c[0], c[1], c[2], a);
}

bool WriteFlare(const std::string& dir) {
    std::vector<MgdCell> cells(1 + kDiscs);
    cells[0].width = kW;
    cells[0].height = kH;
    std::vector<int32_t> left(kDiscs);
    int32_t x = 0;
    for (int32_t i = 0; i < kDiscs; ++i) {
        left[i] = x;
        cells[i + 1].x = static_cast<int16_t>(x);
        cells[i + 1].y = kH;
        cells[i + 1].width = static_cast<int16_t>(kDiscSize[i]);
        cells[i + 1].height = static_cast<int16_t>(kDiscSize[i]);
        x += kDiscSize[i];
    }
    return demo::WritePictureCells("geometric pictures", dir, "FLARE", kW, kH + kRowHeight, cells,
                                   [&](int32_t px, int32_t py) -> uint32_t {
                                       if (py < kH) return Glow(px, py);
                                       for (int32_t i = 0; i < kDiscs; ++i) {
                                           if (px >= left[i] && px < left[i] + kDiscSize[i] && py - kH < kDiscSize[i]) {
                                               return Disc(i, px - left[i], py - kH);
                                           }
                                       }
                                       return 0;
                                   });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: geom-pictures OUTDIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = demo::WritePicture("geometric pictures", dir, "GEO_DAY", kW, kH, Day);
    ok = demo::WritePicture("geometric pictures", dir, "GEO_NIGHT", kW, kH, Night) && ok;
    ok = WriteFlare(dir) && ok;
    return ok ? 0 : 1;
}
