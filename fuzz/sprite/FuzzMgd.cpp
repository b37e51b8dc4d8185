// Fuzzes the MGD reader: the header, the three decoders and the cell table,
// and drawing records on every cell of a picture that was read.

#include <cstdint>
#include <cstddef>

#include "graphics/sprite/DIBSprite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CDIBSprite sprite;
    if (!sprite.ReadMemory("FUZZ.MGD", data, size)) return 0;
    // A picture that reads must be whole: its pixels and cells are all there.
    volatile uint32_t sum = 0;
    const size_t count = static_cast<size_t>(sprite.GetWidth()) * sprite.GetHeight();
    for (size_t i = 0; i < count; i += 97) sum = sum + sprite.GetPixels()[i];
    DIBVERTEX v;
    for (int32_t cell = -1; cell <= sprite.GetCellCount(); ++cell) {
        sprite.SetVertex(&v, cell, 0, 0, 0xFFFFFFFF);
        sprite.SetStretchVertex(&v, cell, 0, 0, 5, 5, 0xFFFFFFFF);
    }
    return 0;
}
