#pragma once
// PNG files for screenshots.

#include <cstdint>
#include <string>

namespace platform {

// Writes an opaque 8-bit RGB PNG of `pixels` (0x??RRGGBB words, row by row).
bool WritePngRgb(const std::string& path, const uint32_t* pixels, int32_t width, int32_t height);

}  // namespace platform
