#pragma once
// Writes Windows cursor, icon and animated-cursor files: the demo's cursors,
// the fuzzer's seeds and the reader's test fixtures are all made with it,
// from pixels given in the program rather than from files kept in the tree.

#include <cstdint>
#include <string>
#include <vector>

namespace curmake {

// A BMP entry. `pixels` run top row first: palette indices at 1, 4 and 8
// bits, 0xAARRGGBB words at 24 and 32 bits. `mask` is the AND mask, one
// 0/1 per pixel top row first (empty: all 0); `withMask` false leaves it out.
struct BmpEntry {
    int32_t width = 0, height = 0;
    uint16_t bits = 32;
    std::vector<uint32_t> palette;  // 0x00RRGGBB
    std::vector<uint32_t> pixels;
    std::vector<uint8_t> mask;
    bool withMask = true;
    uint32_t headerSize = 40;       // a larger header is padded with zeros
};
std::vector<uint8_t> WriteBmpEntry(const BmpEntry& entry);

// One entry of a container: its bytes (a BMP entry or a whole PNG file), the
// directory's width and height bytes (0 means 256) and the hot spot.
struct IcoEntry {
    std::vector<uint8_t> data;
    uint8_t dirWidth = 0, dirHeight = 0;
    uint16_t hotX = 0, hotY = 0;
};
// type 1 icon, 2 cursor.
std::vector<uint8_t> WriteIco(uint16_t type, const std::vector<IcoEntry>& entries);

// An animated cursor. Empty `rates` or `seq` leaves the chunk out; `steps`
// 0 writes the frame count. `junk` adds an odd-sized chunk the reader skips.
struct AniFile {
    std::vector<std::vector<uint8_t>> frames;  // each a .cur or .ico file
    uint32_t steps = 0;
    uint32_t rate = 6;                         // 1/60 s
    std::vector<uint32_t> rates;
    std::vector<uint32_t> seq;
    bool junk = false;
    uint32_t flags = 1;                        // 1 icon frames, 2 sequence (set with `seq`)
};
std::vector<uint8_t> WriteAni(const AniFile& ani);

// An opaque RGB PNG of 0x??RRGGBB pixels, in memory. Empty on failure.
std::vector<uint8_t> WritePng(const std::vector<uint32_t>& pixels, int32_t width, int32_t height);

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace curmake
