// Draws the picture of the demo's fire and water scenario (FIREFX) and
// writes it as an MGD file into the directory named on the command line.
//
//   FX_LANTERN  a standing lantern with a warm glass, clear around it

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "demo/images/PictureFile.h"

namespace {

uint32_t Rgb(double r, double g, double b, double a = 255.0) {
    const auto c = [](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 255.0))); };
    return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

// 120 × 240: a roof, a glass box on a post and a foot.
uint32_t Lantern(int32_t x, int32_t y) {
    const double dx = std::abs(x - 59.5);
    if (y < 30 && dx < 20 + y * 1.3) return Rgb(50, 40, 35);        // roof
    if (y >= 30 && y < 110 && dx < 42) {
        if (dx > 36 || y < 36 || y > 104) return Rgb(70, 55, 40);   // frame
        const double glow = 1.0 - std::hypot(x - 59.5, y - 70.0) / 60.0;
        return Rgb(255, 170 + 70 * glow, 60 + 90 * glow);            // glass
    }
    if (y >= 110 && y < 225 && dx < 6) return Rgb(60, 48, 38);       // post
    if (y >= 225 && dx < 26) return Rgb(55, 45, 35);                 // foot
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fire-pictures OUTDIR\n");
        return 2;
    }
    return demo::WritePicture("fire pictures", argv[1], "FX_LANTERN", 120, 240, Lantern) ? 0 : 1;
}
