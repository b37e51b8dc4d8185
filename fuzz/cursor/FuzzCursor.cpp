// The cursor reader on arbitrary bytes: it must fail cleanly, never read
// outside the buffer, and keep within its frame and pixel limits.

#include <cstddef>
#include <cstdint>

#include "platform/CursorFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::CursorImage image;
    if (platform::ParseCursorFile(data, size, image)) {
        int64_t pixels = 0;
        for (const platform::CursorFrame& f : image.frames) {
            if (f.pixels.size() != static_cast<size_t>(f.width) * static_cast<size_t>(f.height)) __builtin_trap();
            if (f.hotX < 0 || f.hotY < 0 || f.hotX >= f.width || f.hotY >= f.height) __builtin_trap();
            pixels += static_cast<int64_t>(f.pixels.size());
        }
        if (pixels > platform::kCursorMaxPixels) __builtin_trap();
        for (const platform::CursorImage::Step& s : image.steps) {
            if (s.frame < 0 || static_cast<size_t>(s.frame) >= image.frames.size()) __builtin_trap();
        }
        (void)platform::CursorFrameAt(image, 12345);
    }
    return 0;
}
