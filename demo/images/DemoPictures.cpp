// Draws the demo game's pictures and writes them as MGD files into the
// directory named on the command line, so that no picture file is kept in
// the source tree:
//
//   BG_DAY, BG_NIGHT   800 × 600 backgrounds
//   CH_A, CH_B         240 × 480 characters on a clear ground, soft-edged

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "demo/images/PictureFile.h"

namespace {

uint32_t Argb(uint32_t a, double r, double g, double b) {
    auto c = [](double v) { return static_cast<uint32_t>(std::lround(std::fmin(std::fmax(v, 0.0), 255.0))); };
    return a << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

// Mixes two colours channel by channel.
double Mix(double a, double b, double t) { return a + (b - a) * t; }

uint32_t DayPixel(int32_t x, int32_t y) {
    const double t = y / 599.0;
    if (y > 430 + 20 * std::sin(x / 90.0)) return Argb(255, Mix(90, 40, t), Mix(160, 110, t), Mix(70, 40, t));
    const double sun = std::hypot(x - 620.0, y - 130.0);
    if (sun < 60) return Argb(255, 255, 240, 180);
    const double glow = sun < 140 ? (140 - sun) / 80.0 : 0.0;
    return Argb(255, Mix(90, 200, t) + 60 * glow, Mix(150, 225, t) + 40 * glow, Mix(235, 250, t));
}

uint32_t NightPixel(int32_t x, int32_t y) {
    const double t = y / 599.0;
    if (y > 450 + 15 * std::sin(x / 70.0)) return Argb(255, 15, 25, 30);
    if (std::hypot(x - 160.0, y - 110.0) < 45) return Argb(255, 240, 240, 210);
    // A fixed scatter of stars.
    const uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
    if (h % 1500 == 0) return Argb(255, 255, 255, 230);
    return Argb(255, Mix(10, 40, t), Mix(15, 40, t), Mix(50, 90, t));
}

// A figure: a head and a body, with a one-pixel half-transparent rim.
uint32_t Figure(int32_t x, int32_t y, double hue) {
    const double head = std::hypot((x - 120) / 52.0, (y - 90) / 60.0);
    const double body = std::hypot((x - 120) / 110.0, (y - 420) / 280.0);
    const double d = std::fmin(head, body);
    if (d > 1.02) return 0;
    const uint32_t a = d > 1.0 ? 128 : 255;
    if (head <= body) return Argb(a, 250, 220, 190);
    const double shade = 1.0 - (y - 150) / 700.0;
    return Argb(a, (120 + 100 * std::cos(hue)) * shade, (120 + 100 * std::cos(hue - 2.1)) * shade,
                (120 + 100 * std::cos(hue + 2.1)) * shade);
}

bool Write(const std::string& dir, const char* name, int32_t width, int32_t height,
           const std::function<uint32_t(int32_t, int32_t)>& pixel) {
    return demo::WritePicture("demo pictures", dir, name, width, height, pixel);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demo-pictures OUTDIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = Write(dir, "BG_DAY", 800, 600, DayPixel);
    ok = Write(dir, "BG_NIGHT", 800, 600, NightPixel) && ok;
    ok = Write(dir, "CH_A", 240, 480, [](int32_t x, int32_t y) { return Figure(x, y, 0.3); }) && ok;
    ok = Write(dir, "CH_B", 240, 480, [](int32_t x, int32_t y) { return Figure(x, y, 3.6); }) && ok;
    return ok ? 0 : 1;
}
