#pragma once
// The game's cursor files read in memory: Windows cursors and icons (.cur,
// .ico, with BMP or PNG entries) and animated cursors (.ani). The reader
// checks every size, offset and count against the bytes it describes, so a
// damaged file fails cleanly instead of being read past its end.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// One picture of a cursor: 0xAARRGGBB pixels, top row first, and the hot
// spot (the pixel that points).
struct CursorFrame {
    int32_t width = 0, height = 0;
    int32_t hotX = 0, hotY = 0;
    std::vector<uint32_t> pixels;
};

// A cursor: its frames and, for an animated one, the steps it shows them in.
struct CursorImage {
    struct Step {
        int32_t frame = 0;
        uint32_t durationMs = 0;
    };
    std::vector<CursorFrame> frames;
    std::vector<Step> steps;  // empty for a still cursor
};

// The largest file read, the largest picture side, the most frames and steps
// of an animation, and the most pixels all frames may decode to.
inline constexpr size_t kCursorFileLimit = 4u << 20;
inline constexpr int32_t kCursorMaxSide = 256;
inline constexpr int32_t kCursorMaxCount = 1024;
inline constexpr int64_t kCursorMaxPixels = 16 << 20;
// The size the game's cursors were made for: of a file's entries the one
// nearest to it is taken.
inline constexpr int32_t kCursorPreferredSide = 32;

// Reads a .cur, .ico or .ani file, taking of each container the entry
// whose width is nearest `preferredSide`. False (with `image` empty) for
// anything malformed or beyond the limits.
bool ParseCursorFile(const uint8_t* data, size_t size, CursorImage& image,
                     int32_t preferredSide = kCursorPreferredSide);

// The frame an animation shows `elapsedMs` after it started (it loops); 0
// for a still cursor.
int32_t CursorFrameAt(const CursorImage& image, uint32_t elapsedMs);

}  // namespace platform
