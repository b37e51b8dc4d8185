#pragma once
// Small helpers for the image tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "graphics/image/DIBImage.h"

namespace imgtest {

// A created image filled by `pixel(x, y)`.
inline std::unique_ptr<CDIBImage> Make(int32_t w, int32_t h, const std::function<uint32_t(int32_t, int32_t)>& pixel) {
    auto img = std::make_unique<CDIBImage>();
    EXPECT_TRUE(img->Create(w, h));
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) img->At(x, y) = pixel(x, y);
    }
    return img;
}

inline std::unique_ptr<CDIBImage> Solid(int32_t w, int32_t h, uint32_t color) {
    return Make(w, h, [color](int32_t, int32_t) { return color; });
}

// Writes the image as a PNG (colours only) into the build tree's test
// output directory and returns its path, to look at after a failure.
std::string Save(const CDIBImage& img, const std::string& name);

// Whether two images hold the same pixels; on the first difference adds a
// failure naming it and saves both images under `name`.
::testing::AssertionResult SamePixels(const CDIBImage& got, const CDIBImage& want, const std::string& name);

// A DIBVERTEX from four destination corners and four source corners.
inline DIBVERTEX Quad(std::initializer_list<int> xy, std::initializer_list<int> sxy, uint32_t color = 0xFFFFFFFF) {
    DIBVERTEX v{};
    auto p = xy.begin();
    for (int k = 0; k < 4; ++k, p += 2) v.dst[k] = {static_cast<int16_t>(p[0]), static_cast<int16_t>(p[1]), 0};
    auto s = sxy.begin();
    for (int k = 0; k < 4; ++k, s += 2) v.src[k] = {static_cast<int16_t>(s[0]), static_cast<int16_t>(s[1])};
    v.color = color;
    return v;
}

}  // namespace imgtest
