#pragma once
// CDIBSprite: a picture read from an MGD file (graphics/sprite/MgdFormat.h),
// an image with a name and a table of cells, the separately drawable
// rectangles of the picture (button states, animation frames, glyphs).
// Sprites are normally obtained through CSpriteCache, which owns them.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/image/DIBImage.h"

class CFileJoin;

class CDIBSprite : public CDIBImage {
public:
    // Length of the name field, terminator included.
    static constexpr size_t kNameSize = 256;

    // A new sprite carries a unique name "PK%08x", so that a sprite built in
    // memory can be registered in the sprite cache; Read replaces it.
    CDIBSprite();
    ~CDIBSprite() override;

    // Frees the pixels and the cell table; the name is kept.
    void Release() override;
    // The image (contents undefined) and a table of one cell covering it.
    bool Create(int32_t width, int32_t height) override;

    // Reads the MGD entry `name` of `archive` and decodes it into this sprite.
    // The name is stored first, even when the read fails; every failure
    // records its reason in the trace ring and returns false.
    bool Read(CFileJoin* archive, const char* name);
    // The same for an MGD file already in memory.
    bool ReadMemory(const char* name, const uint8_t* data, size_t size);

    // Replaces the cell table with `cellCount` cells (values undefined); false
    // when `valuesPerCell` is below 4 or memory runs short.
    bool InitSprtInfo(int32_t cellCount, int32_t valuesPerCell);

    using CDIBImage::SetStretchVertex;
    using CDIBImage::SetVertex;
    // An unscaled record of cell `cell` at (x, y). A cell that does not
    // exist stands for the whole image.
    DIBVERTEX* SetVertex(DIBVERTEX* vertex, int32_t cell, int32_t x, int32_t y, uint32_t color);
    // Cell `cell` stretched onto width × height at (x, y).
    DIBVERTEX* SetStretchVertex(DIBVERTEX* vertex, int32_t cell, int32_t x, int32_t y, int32_t width, int32_t height,
                                uint32_t color);

    // "CDIBSprite"; classes derived from it answer their own name.
    virtual const char* GetKindName() const { return "CDIBSprite"; }

    const char* GetName() const { return mName; }
    // Stores `name`, cut to 255 bytes at a character boundary.
    void SetName(const char* name);
    int32_t GetCellCount() const { return mCellCount; }
    // 4 or 6 as the file gave them (the table always keeps 6).
    int32_t GetValuesPerCell() const { return mValuesPerCell; }
    // The six values x, y, width, height, extra, extra of a cell; null when there is no such cell.
    const int16_t* GetCell(int32_t cell) const;
    int16_t* GetCell(int32_t cell);

    // The decoders: each fills the pixel block from `size` bytes of encoded
    // data at `data` and returns the position after the data it consumed, or
    // null when the data are malformed (nothing outside the block or the data
    // is ever touched).
    static const uint8_t* DecodeMain(uint16_t encoding, uint32_t* pixels, int32_t width, int32_t height,
                                     const uint8_t* data, size_t size);
    static const uint8_t* ExecDecodeSGD(uint32_t* pixels, size_t count, const uint8_t* data, size_t size);
    static const uint8_t* ExecDecodePNG(uint32_t* pixels, int32_t width, int32_t height, const uint8_t* data,
                                        size_t size);

private:
    // Reads the cell block at `at` of the file; false when it is malformed.
    bool ReadCells(const uint8_t* at, const uint8_t* end);

    char mName[kNameSize] = {};
    std::vector<int16_t> mCells;  // six values per cell
    uint16_t mCellCount = 0;
    uint16_t mValuesPerCell = 0;
};
