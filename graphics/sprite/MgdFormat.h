#pragma once
// The MGD picture file: a 96-byte header, the encoded pixels (stored, SGD
// run-length coding or PNG) and a table of cells. The reader is CDIBSprite;
// this header also gives the writer the tools use, so both share one layout.
//
//   offset  6  u16  a value from 2 to 5 is refused
//   offset 12  u16  width          offset 14  u16  height
//   offset 24  u16  encoding       offset 92  u32  size of the encoded data
//   offset 96       encoded data; 8 bytes after its end: u16 cell count,
//                   u16 values per cell (4 or 6), then the cells as i16.

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kMgdHeaderSize = 96;
constexpr uint32_t kMgdTypeOffset = 6;
constexpr uint32_t kMgdWidthOffset = 12;
constexpr uint32_t kMgdHeightOffset = 14;
constexpr uint32_t kMgdEncodingOffset = 24;
constexpr uint32_t kMgdDataSizeOffset = 92;
// Bytes between the end of the encoded data and the cell count.
constexpr uint32_t kMgdCellGap = 8;

enum EMgdEncoding : uint16_t {
    kMgdStored = 0,
    kMgdSGD = 1,
    kMgdPNG = 2,
};

// The largest picture the reader accepts, in pixels (64 MiB of pixels).
// Real pictures are a few screens at most; a header asking for more lies.
constexpr uint32_t kMgdMaxPixels = 16u * 1024 * 1024;

// One cell: a rectangle of the picture and two further values.
struct MgdCell {
    int16_t x = 0, y = 0, width = 0, height = 0;
    int16_t extra[2] = {0, 0};
};

// SGD coding of `count` pixels (0xAARRGGBB): the alpha section and the colour
// section, each with its length, as stored after the header. The runs are
// chosen to make the data small.
void EncodeSGD(const uint32_t* pixels, size_t count, std::vector<uint8_t>& out);

// An 8-bit RGBA, non-interlaced PNG stream of the picture (the only PNG form
// the reader takes). False when libpng fails.
bool EncodeMgdPNG(const uint32_t* pixels, int32_t width, int32_t height, std::vector<uint8_t>& out);

// A whole MGD file of the picture in `encoding` with `cells` written with
// `valuesPerCell` values each (4 or 6). False (with `why`) when the picture,
// the encoding or the cells cannot be stored.
bool BuildMgd(uint16_t encoding, int32_t width, int32_t height, const uint32_t* pixels,
              const std::vector<MgdCell>& cells, uint16_t valuesPerCell, std::vector<uint8_t>& out, std::string& why);
