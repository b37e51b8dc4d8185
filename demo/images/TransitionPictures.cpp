// Draws the masks and shapes of the demo's transitions scenario (EFFECTS)
// and writes them as MGD files into the directory named on the command
// line. All are 800 × 600 and grey; the transitions read the first byte.
//
//   MASK_LR       a left-to-right gradient (the right edge dissolves first)
//   MASK_RADIAL   a radial gradient, bright in the middle (the centre first)
//   MASK_CLOUD    a soft cloud of value noise
//   SHAPE_CIRCLE  a white circle on the screen's shape, so that the wipe's last frame covers the screen
//   SHAPE_STAR    a white five-pointed star

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "demo/images/PictureFile.h"

namespace {

constexpr int32_t kW = 800, kH = 600;
constexpr double kPi = 3.14159265358979323846;

uint32_t Grey(double v) {
    const uint32_t c = static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 255.0)));
    return 0xFF000000u | c * 0x010101u;
}

double LeftToRight(int32_t x, int32_t) { return x * 255.0 / (kW - 1); }

double Radial(int32_t x, int32_t y) {
    const double far = std::hypot(kW / 2.0, kH / 2.0);
    return 255.0 * (1.0 - std::hypot(x - kW / 2.0, y - kH / 2.0) / far);
}

// A fixed random value in 0..1 for a lattice point.
double Lattice(int32_t i, int32_t j, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(i) * 374761393u + static_cast<uint32_t>(j) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

// Smoothly interpolated lattice noise with cells of `cell` pixels.
double Noise(double x, double y, double cell, uint32_t seed) {
    const double gx = x / cell, gy = y / cell;
    const int32_t i = static_cast<int32_t>(std::floor(gx)), j = static_cast<int32_t>(std::floor(gy));
    auto smooth = [](double t) { return t * t * (3 - 2 * t); };
    const double fx = smooth(gx - i), fy = smooth(gy - j);
    const double top = Lattice(i, j, seed) * (1 - fx) + Lattice(i + 1, j, seed) * fx;
    const double bottom = Lattice(i, j + 1, seed) * (1 - fx) + Lattice(i + 1, j + 1, seed) * fx;
    return top * (1 - fy) + bottom * fy;
}

double CloudRaw(int32_t x, int32_t y) {
    return 0.5 * Noise(x, y, 160, 1) + 0.3 * Noise(x, y, 70, 2) + 0.2 * Noise(x, y, 25, 3);
}

// The circle drawn on the screen's shape (the ellipse inscribed in the
// picture): one and a half times its size reaches past the screen's corners.
double Circle(int32_t x, int32_t y) {
    return std::hypot((x + 0.5 - kW / 2.0) / (kW / 2.0), (y + 0.5 - kH / 2.0) / (kH / 2.0)) < 1 ? 255 : 0;
}

// Inside a five-pointed star of outer radius 290 and inner radius 120, pointing up.
double Star(int32_t x, int32_t y) {
    const double dx = x + 0.5 - kW / 2.0, dy = y + 0.5 - kH / 2.0;
    const double r = std::hypot(dx, dy);
    // The angle from the upward tip, folded into one half of a point (0..36 degrees).
    double a = std::fmod(std::atan2(dx, -dy) + 2 * kPi, 2 * kPi / 5);
    if (a > kPi / 5) a = 2 * kPi / 5 - a;
    // The edge from the tip (outer, angle 0) to the notch (inner, angle 36 degrees), in polar form.
    const double tx = 0, ty = 290, nx = 120 * std::sin(kPi / 5), ny = 120 * std::cos(kPi / 5);
    const double px = r * std::sin(a), py = r * std::cos(a);
    const double cross = (nx - tx) * (py - ty) - (ny - ty) * (px - tx);
    return cross <= 0 ? 255 : 0;
}

bool Write(const std::string& dir, const char* name, const std::function<uint32_t(int32_t, int32_t)>& pixel) {
    return demo::WritePicture("transition pictures", dir, name, kW, kH, pixel);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: transition-pictures OUTDIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    // The cloud is stretched over the whole range of values, so that it starts and ends with the transition.
    double low = 1, high = 0;
    for (int32_t y = 0; y < kH; ++y) {
        for (int32_t x = 0; x < kW; ++x) {
            low = std::min(low, CloudRaw(x, y));
            high = std::max(high, CloudRaw(x, y));
        }
    }
    auto cloud = [&](int32_t x, int32_t y) { return Grey((CloudRaw(x, y) - low) / (high - low) * 255.0); };
    bool ok = Write(dir, "MASK_LR", [](int32_t x, int32_t y) { return Grey(LeftToRight(x, y)); });
    ok = Write(dir, "MASK_RADIAL", [](int32_t x, int32_t y) { return Grey(Radial(x, y)); }) && ok;
    ok = Write(dir, "MASK_CLOUD", cloud) && ok;
    ok = Write(dir, "SHAPE_CIRCLE", [](int32_t x, int32_t y) { return Grey(Circle(x, y)); }) && ok;
    ok = Write(dir, "SHAPE_STAR", [](int32_t x, int32_t y) { return Grey(Star(x, y)); }) && ok;
    return ok ? 0 : 1;
}
