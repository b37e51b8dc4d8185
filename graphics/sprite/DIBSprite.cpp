// CDIBSprite: reading MGD files, the cell table and drawing records on cells.

#include "graphics/sprite/DIBSprite.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

#include "base/Record.h"
#include "base/Trace.h"
#include "graphics/sprite/MgdFormat.h"
#include "platform/Sjis.h"
#include "resources/FileJoin.h"

namespace {

// Trace messages of a failed read.
const char kOpenError[] = "\x83I\x81[\x83v\x83\x93\x83G\x83\x89\x81[";                              // オープンエラー
const char kReadError[] = "\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x8E\xB8\x94s";                         // 読み込み失敗
const char kMemoryError[] = "\x83\x81\x83\x82\x83\x8A\x8Am\x95\xDB\x8E\xB8\x94s";                  // メモリ確保失敗
const char kFormatError[] = "\x83t\x83H\x81[\x83}\x83" "b\x83g\x83G\x83\x89\x81[";                  // フォーマットエラー
const char kCreateError[] = "\x83" "C\x83\x81\x81[\x83W\x8D\xEC\x90\xAC\x8E\xB8\x94s";             // イメージ作成失敗
const char kDecodeError[] = "\x83" "f\x83R\x81[\x83h\x8E\xB8\x94s";                                // デコード失敗
const char kCellError[] = "\x83X\x83v\x83\x89\x83" "C\x83g\x97v\x91" "f\x90\x94\x83G\x83\x89\x81[";  // スプライト要素数エラー

static_assert(std::endian::native == std::endian::little, "pixel words are stored as they lie in memory");

// Sprites built in memory are told apart by this number; it is never reused
// while fewer than 2^32 sprites have been made.
uint32_t gNextSpriteNumber = 0;

}  // namespace

CDIBSprite::CDIBSprite() {
    std::snprintf(mName, sizeof mName, "PK%08x", gNextSpriteNumber++);
}

CDIBSprite::~CDIBSprite() {
    // Qualified so this class's Release runs: it empties the cell table and then lets CDIBImage
    // free the pixels.
    CDIBSprite::Release();
}

void CDIBSprite::Release() {
    PK_TRACE();
    mCells.clear();
    // clear keeps the capacity; shrink_to_fit asks the vector to give its storage back as well.
    mCells.shrink_to_fit();
    mCellCount = 0;
    mValuesPerCell = 0;
    CDIBImage::Release();
}

bool CDIBSprite::Create(int32_t width, int32_t height) {
    PK_TRACE();
    if (!CDIBImage::Create(width, height)) return false;
    // One cell, whose six slots InitSprtInfo sets to 0, so after the two stores below cell 0 reads
    // (0, 0, width, height, 0, 0). On failure the image is released so no pixels remain without a
    // cell table.
    if (!InitSprtInfo(1, 4)) {
        CDIBImage::Release();
        return false;
    }
    // A picture never exceeds 16 bits a side in a file; larger work images keep the clipped size.
    int16_t* cell = GetCell(0);
    cell[2] = static_cast<int16_t>(width);
    cell[3] = static_cast<int16_t>(height);
    return true;
}

void CDIBSprite::SetName(const char* name) {
    // A null name is stored as the empty string.
    platform::SjisCopyCut(mName, sizeof mName, name ? name : "");
}

bool CDIBSprite::InitSprtInfo(int32_t cellCount, int32_t valuesPerCell) {
    PK_TRACE();
    mCells.clear();
    mCellCount = 0;
    mValuesPerCell = 0;
    // The table is emptied before the checks, so a refused or failed call leaves zero cells; both
    // counts must fit the 16-bit fields, and a cellCount of 0 succeeds with an empty table.
    if (valuesPerCell < 4 || valuesPerCell > 0xFFFF || cellCount < 0 || cellCount > 0xFFFF) return false;
    try {
        // Six slots per cell whatever valuesPerCell is, all set to 0; 3 cells take 18 values.
        mCells.assign(static_cast<size_t>(cellCount) * 6, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    mCellCount = static_cast<uint16_t>(cellCount);
    mValuesPerCell = static_cast<uint16_t>(valuesPerCell);
    return true;
}

const int16_t* CDIBSprite::GetCell(int32_t cell) const {
    if (cell < 0 || cell >= mCellCount) return nullptr;
    // Cell n starts at slot n × 6, so cell 2 starts at mCells[12].
    return &mCells[static_cast<size_t>(cell) * 6];
}

int16_t* CDIBSprite::GetCell(int32_t cell) {
    if (cell < 0 || cell >= mCellCount) return nullptr;
    return &mCells[static_cast<size_t>(cell) * 6];
}

DIBVERTEX* CDIBSprite::SetVertex(DIBVERTEX* vertex, int32_t cell, int32_t x, int32_t y, uint32_t color) {
    PK_TRACE();
    const int16_t* c = GetCell(cell);
    // A missing cell falls back to the whole image as the source rectangle (0, 0, mWidth,
    // mHeight).
    if (!c) return CDIBImage::SetVertex(vertex, x, y, 0, 0, mWidth, mHeight, color);
    return CDIBImage::SetVertex(vertex, x, y, c[0], c[1], c[2], c[3], color);
}

DIBVERTEX* CDIBSprite::SetStretchVertex(DIBVERTEX* vertex, int32_t cell, int32_t x, int32_t y, int32_t width,
                                        int32_t height, uint32_t color) {
    PK_TRACE();
    if (!vertex) return vertex;
    const int16_t* c = GetCell(cell);
    if (!c) return CDIBImage::SetStretchVertex(vertex, x, y, width, height, color);
    // The destination corners as for an unscaled record of that size; then the cell as the source.
    CDIBImage::SetVertex(vertex, x, y, c[0], c[1], width, height, color);
    // Source corners are inclusive: a cell at x 10 with width 20 has its right edge at 29. They
    // are set as (x0, y0), (x1, y0), (x1, y1), (x0, y1).
    const int16_t sx1 = static_cast<int16_t>(c[0] + c[2] - 1), sy1 = static_cast<int16_t>(c[1] + c[3] - 1);
    vertex->src[0] = {c[0], c[1]};
    vertex->src[1] = {sx1, c[1]};
    vertex->src[2] = {sx1, sy1};
    vertex->src[3] = {c[0], sy1};
    return vertex;
}

bool CDIBSprite::Read(CFileJoin* archive, const char* name) {
    PK_TRACE();
    SetName(name);
    // The archive is opened only when both pointers are present; the name was stored either way.
    if (!archive || !name || !archive->Open(name)) {
        TracePush(kOpenError);
        return false;
    }
    const uint32_t size = archive->GetSize();
    std::vector<uint8_t> data;
    try {
        data.resize(size);
    } catch (const std::bad_alloc&) {
        TracePush(kMemoryError);
        archive->Close();
        return false;
    }
    // An empty entry skips the read and is later refused by ReadMemory's header check. The archive
    // is closed before the result is tested, so every path after a successful Open closes it.
    const bool read = size == 0 || archive->Read(data.data(), size) == size;
    archive->Close();
    if (!read) {
        TracePush(kReadError);
        return false;
    }
    // data lives until ReadMemory returns, which is enough because the decoders and ReadCells copy
    // into the pixels and the cell table.
    return ReadMemory(name, data.data(), data.size());
}

bool CDIBSprite::ReadMemory(const char* name, const uint8_t* data, size_t size) {
    PK_TRACE();
    SetName(name);
    // The type field is read only when a whole header is present; otherwise the size test refuses
    // the file.
    const uint16_t type = size >= kMgdHeaderSize ? ReadLE16(data + kMgdTypeOffset) : 0;
    if (size < kMgdHeaderSize || (type >= 2 && type <= 5)) {
        TracePush(kFormatError);
        return false;
    }
    const int32_t width = ReadLE16(data + kMgdWidthOffset), height = ReadLE16(data + kMgdHeightOffset);
    // Release first: an image is created only once between releases.
    Release();
    // Width and height come from 16-bit fields, so the 64-bit product cannot overflow: 4096 × 4096
    // equals the limit and passes, 4097 × 4096 is refused, before Create allocates anything.
    if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMgdMaxPixels || !Create(width, height)) {
        TracePush(kCreateError);
        return false;
    }
    const uint32_t dataSize = ReadLE32(data + kMgdDataSizeOffset);
    const uint8_t* encoded = data + kMgdHeaderSize;
    const uint8_t* end = data + size;
    const uint8_t* decoded = nullptr;
    // The encoded block must lie inside the file; the decoder is handed only dataSize bytes of it.
    if (dataSize <= static_cast<size_t>(end - encoded)) {
        decoded = DecodeMain(ReadLE16(data + kMgdEncodingOffset), mpPixels, width, height, encoded, dataSize);
    }
    if (!decoded) {
        TracePush(kDecodeError);
        return false;
    }
    // The cell block is found from where the decoder stopped, which for SGD and PNG can lie before
    // the end of the dataSize bytes.
    if (!ReadCells(decoded, end)) {
        TracePush(kCellError);
        return false;
    }
    return true;
}

bool CDIBSprite::ReadCells(const uint8_t* at, const uint8_t* end) {
    // Room for the gap and the two 16-bit counts.
    if (static_cast<size_t>(end - at) < kMgdCellGap + 4) return false;
    at += kMgdCellGap;
    const uint16_t count = ReadLE16(at), values = ReadLE16(at + 2);
    at += 4;
    if (values != 4 && values != 6) return false;
    // Every value takes two bytes: 10 cells of 6 values need 120 bytes after the counts.
    if (static_cast<size_t>(count) * values * 2 > static_cast<size_t>(end - at)) return false;
    if (!InitSprtInfo(count, values)) return false;
    for (uint16_t i = 0; i < count; ++i) {
        int16_t* cell = GetCell(i);
        // With 4 values per cell, slots 4 and 5 keep the 0 that InitSprtInfo wrote.
        for (uint16_t v = 0; v < values; ++v, at += 2) cell[v] = static_cast<int16_t>(ReadLE16(at));
    }
    return true;
}

const uint8_t* CDIBSprite::DecodeMain(uint16_t encoding, uint32_t* pixels, int32_t width, int32_t height,
                                      const uint8_t* data, size_t size) {
    PK_TRACE();
    // In ReadMemory both sides come from 16-bit fields, so the count is at most 65535 × 65535.
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    switch (encoding) {
        // Four bytes per pixel: a 2 × 3 picture needs exactly 24 bytes.
        case kMgdStored:
            // The pixel block exactly: shorter data would leave pixels unset, longer is a different picture.
            if (size != count * 4) return nullptr;
            // Pixel words are little-endian in the file and in memory.
            std::memcpy(pixels, data, size);
            return data + size;
        case kMgdSGD: return ExecDecodeSGD(pixels, count, data, size);
        case kMgdPNG: return ExecDecodePNG(pixels, width, height, data, size);
        // An unknown encoding gives null, which ReadMemory reports as a decode failure.
        default: return nullptr;
    }
}
