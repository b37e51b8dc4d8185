// Draws the pictures of the demo's camera scenario (CAMERA) and writes them
// as MGD files into the directory named on the command line.
//
//   CAM_WIDE    a 1600 × 600 evening landscape for the camera to pan over
//   CAM_TREE    a tree standing in the foreground, transparent around it
//   CAM_EMBLEM  a round emblem with a bar across, for the turning action
//   CAM_CLOUD   a soft white cloud
//   CAM_DROP    a thin rain drop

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

// Sky from violet to orange, three rows of hills; every 200 pixels a post,
// so that the pan is easy to follow.
uint32_t Wide(int32_t x, int32_t y) {
    const double t = y / 600.0;
    uint32_t c = Rgb(90 + 150 * t, 70 + 90 * t, 160 - 60 * t);
    const double hill = 420 + 40 * std::sin(x / 130.0) + 20 * std::sin(x / 47.0);
    if (y > hill) c = Rgb(40, 90 - (y - hill) / 6, 50);
    if (x % 200 < 6 && y > hill - 60 && y < hill + 10) c = Rgb(60, 40, 30);
    return c;
}

uint32_t Tree(int32_t x, int32_t y) {
    const double dx = x - 100.0, dy = y - 120.0;
    if (std::hypot(dx, dy) < 90) return Rgb(30, 110 + dy / 3, 40);
    if (std::abs(dx) < 14 && y >= 180) return Rgb(90, 60, 30);
    return 0;
}

uint32_t Emblem(int32_t x, int32_t y) {
    const double dx = x - 99.5, dy = y - 99.5, r = std::hypot(dx, dy);
    if (r > 98) return 0;
    if (std::abs(dy) < 14 || r > 86) return Rgb(250, 210, 80);
    return Rgb(180, 40, 60);
}

uint32_t Cloud(int32_t x, int32_t y) {
    double a = 0;
    const double blobs[4][3] = {{70, 70, 45}, {120, 55, 55}, {170, 72, 42}, {120, 85, 40}};
    for (const auto& b : blobs) a = std::max(a, 1.0 - std::hypot(x - b[0], y - b[1]) / b[2]);
    return a > 0 ? Rgb(255, 255, 255, std::min(1.0, a * 3) * 230) : 0;
}

uint32_t Drop(int32_t x, int32_t y) {
    return Rgb(200, 220, 255, (1.0 - std::abs(x - 1.5) / 2.0) * (y / 24.0) * 255);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: camera-pictures OUTDIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const char* me = "camera pictures";
    bool ok = demo::WritePicture(me, dir, "CAM_WIDE", 1600, 600, Wide);
    ok = demo::WritePicture(me, dir, "CAM_TREE", 200, 400, Tree) && ok;
    ok = demo::WritePicture(me, dir, "CAM_EMBLEM", 200, 200, Emblem) && ok;
    ok = demo::WritePicture(me, dir, "CAM_CLOUD", 240, 130, Cloud) && ok;
    ok = demo::WritePicture(me, dir, "CAM_DROP", 4, 24, Drop) && ok;
    return ok ? 0 : 1;
}
