#pragma once
// The packed little-endian records that the scene objects write into, and
// read back from, the interpreter state of a saved game. Both sides are
// bounded: a record that does not fit its room, or a saved one cut short,
// makes the whole operation fail instead of touching memory past the end.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace scene {

class RecordWriter {
public:
    RecordWriter(uint8_t* dest, size_t room) : mPos(dest), mLeft(dest ? room : 0), mOk(dest != nullptr) {}

    void U8(uint8_t v) { Bytes(&v, 1); }
    void U32(uint32_t v) {
        const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                              static_cast<uint8_t>(v >> 24)};
        Bytes(b, 4);
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        U32(bits);
    }
    void Bytes(const void* src, size_t n) {
        if (!Room(n)) return;
        std::memcpy(mPos, src, n);
        Skip(n);
    }
    // `n` bytes of `text`, cut short and NUL-padded (the field need not end in a NUL).
    void Text(const char* text, size_t n) {
        if (!Room(n)) return;
        std::memset(mPos, 0, n);
        if (text) std::memcpy(mPos, text, strnlen(text, n));
        Skip(n);
    }
    // The address after the last field, or null when a field did not fit.
    uint8_t* End() const { return mOk ? mPos : nullptr; }
    size_t Left() const { return mLeft; }

private:
    bool Room(size_t n) {
        if (mOk && n <= mLeft) return true;
        mOk = false;
        return false;
    }
    void Skip(size_t n) {
        mPos += n;
        mLeft -= n;
    }
    uint8_t* mPos;
    size_t mLeft;
    bool mOk;
};

class RecordReader {
public:
    RecordReader(const uint8_t* src, size_t size) : mPos(src), mLeft(src ? size : 0), mOk(src != nullptr) {}

    // Each read of a field that is not there yields 0 and fails the record.
    uint8_t U8() {
        uint8_t v = 0;
        Bytes(&v, 1);
        return v;
    }
    uint32_t U32() {
        uint8_t b[4] = {};
        Bytes(b, 4);
        return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
               static_cast<uint32_t>(b[3]) << 24;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32() {
        const uint32_t bits = U32();
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    void Bytes(void* dst, size_t n) {
        if (!mOk || n > mLeft) {
            mOk = false;
            std::memset(dst, 0, n);
            return;
        }
        std::memcpy(dst, mPos, n);
        mPos += n;
        mLeft -= n;
    }
    // A text field of `n` bytes into `dst` (`n` + 1 bytes), always terminated.
    void Text(char* dst, size_t n) {
        Bytes(dst, n);
        dst[n] = 0;
    }
    // Marks the record as malformed (a value outside its range).
    void Fail() { mOk = false; }
    bool Ok() const { return mOk; }
    // The address after the last field, or null when the record was cut short or malformed.
    const uint8_t* End() const { return mOk ? mPos : nullptr; }
    size_t Left() const { return mLeft; }

private:
    const uint8_t* mPos;
    size_t mLeft;
    bool mOk;
};

}  // namespace scene
