#pragma once
// Writes a picture drawn pixel by pixel as an MGD file, for the demo's
// picture programs.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "graphics/sprite/MgdFormat.h"
#include "platform/Files.h"

namespace demo {

// DIR/NAME.MGD, width × height with the given cells, each pixel from
// `pixel(x, y)`; failures are reported on stderr under `program`.
inline bool WritePictureCells(const char* program, const std::string& dir, const char* name, int32_t width,
                              int32_t height, const std::vector<MgdCell>& cells,
                              const std::function<uint32_t(int32_t, int32_t)>& pixel) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * width + x] = pixel(x, y);
    }
    std::vector<uint8_t> bytes;
    std::string why;
    if (!BuildMgd(kMgdSGD, width, height, pixels.data(), cells, 4, bytes, why)) {
        std::fprintf(stderr, "%s: %s: %s\n", program, name, why.c_str());
        return false;
    }
    const std::string path = dir + "/" + name + ".MGD";
    if (!platform::WriteFileAtomic(path, bytes.data(), bytes.size())) {
        std::fprintf(stderr, "%s: cannot write %s\n", program, path.c_str());
        return false;
    }
    return true;
}

// DIR/NAME.MGD with one cell covering the picture.
inline bool WritePicture(const char* program, const std::string& dir, const char* name, int32_t width, int32_t height,
                         const std::function<uint32_t(int32_t, int32_t)>& pixel) {
    MgdCell cell;
    cell.width = static_cast<int16_t>(width);
    cell.height = static_cast<int16_t>(height);
    return WritePictureCells(program, dir, name, width, height, {cell}, pixel);
}

}  // namespace demo
