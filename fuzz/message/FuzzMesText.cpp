// Message layout from whatever a script and a saved game can hand it: any
// layout settings, any pen, any room in the put list and any item list.
//
// Input: a flags byte (bit 0 kinsoku, bit 1 down), then eleven numbers
// (left, top, right, bottom, line spacing, character spacing, font index,
// font size, pen x, pen y, next line y), each a byte 0..127 as it is or a
// byte of 0x80 and above followed by a 32-bit little-endian value; then a
// 16-bit room (1..1024 records); then items until the input ends, each a
// type byte: 0 text (a length byte, 255 meaning a full 508-byte text without
// terminator, then that many bytes), 1 a function code (byte - 8), 2 a glyph
// code (100 + byte + 256 × (type >> 2 & 1)), 3 a 32-bit code. The list is
// converted twice, so the second message continues from the first's pen.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "message/MesTextBuffer.h"

namespace {

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    bool AtEnd() const { return mPos >= mSize; }
    uint8_t Byte() { return mPos < mSize ? mData[mPos++] : 0; }
    int32_t Int32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(Byte()) << (8 * i);
        return static_cast<int32_t>(v);
    }
    int32_t Number() {
        const uint8_t sel = Byte();
        return sel < 0x80 ? sel : Int32();
    }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in(data, size);
    CMesTextBuffer buf;
    buf.Initialize();
    MesTextSettings& s = buf.Settings();
    const uint8_t flags = in.Byte();
    s.kinsoku = flags & 1;
    s.down = (flags >> 1) & 1;
    s.left = in.Number();
    s.top = in.Number();
    s.right = in.Number();
    s.bottom = in.Number();
    s.lineSpacing = in.Number();
    s.charSpacing = in.Number();
    s.fontIndex = in.Number();
    s.fontSize = in.Number();
    const int32_t x = in.Number(), y = in.Number(), nextY = in.Number();
    buf.SetPen(x, y, nextY);
    const int32_t room = 1 + (in.Byte() | in.Byte() << 8) % 1024;

    std::vector<OutItem> items;
    while (!in.AtEnd() && items.size() < 600) {
        OutItem item;
        std::memset(&item, 0, sizeof item);
        const uint8_t type = in.Byte();
        switch (type & 3) {
        case 0: {
            item.isString = static_cast<uint8_t>(1 + (type >> 2));  // any non-zero flag is text
            const uint8_t len = in.Byte();
            const size_t n = len == 255 ? sizeof item.text : len;
            for (size_t i = 0; i < n; ++i) item.text[i] = static_cast<char>(in.Byte());
            break;
        }
        case 1:
            item.code = static_cast<int32_t>(in.Byte()) - 8;
            break;
        case 2:
            item.code = 100 + in.Byte() + 256 * ((type >> 2) & 1);
            break;
        default:
            item.code = in.Int32();
            break;
        }
        items.push_back(item);
    }

    // Exactly the room given, so a record past it is caught.
    std::vector<PutRecord> out(static_cast<size_t>(room));
    for (int pass = 0; pass < 2; ++pass) {
        if (!buf.Convert(items.data(), static_cast<int32_t>(items.size()), out.data(), room)) __builtin_trap();
        bool ended = false;
        for (const PutRecord& r : out) {
            if (r.kind == PUT_NULL) {
                ended = true;
                break;
            }
        }
        if (!ended) __builtin_trap();
    }
    return 0;
}
