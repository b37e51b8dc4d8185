#pragma once
// PNG files for the MGD tools: any PNG read as 8-bit RGBA, and 8-bit RGBA written.

#include <cstdint>
#include <string>
#include <vector>

// Reads a PNG of any colour type, depth and interlacing as 0xAARRGGBB
// pixels: palettes and grey are expanded, 16-bit samples scaled to 8 bits,
// transparency chunks become alpha, and a picture without alpha is opaque.
// Gamma is not applied (pixels keep the values the file stores). False with
// `why` for files libpng rejects.
bool ReadPngRgba(const std::string& path, int32_t& width, int32_t& height, std::vector<uint32_t>& pixels,
                 std::string& why);
bool ReadPngRgba(const std::vector<uint8_t>& data, int32_t& width, int32_t& height, std::vector<uint32_t>& pixels,
                 std::string& why);
