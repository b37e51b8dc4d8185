#pragma once
// Packed little-endian records: the integers of the file formats, and the
// state records that objects write into, and read back from, a buffer of a
// known size. Both sides are bounded: a record that does not fit its room,
// or one cut short, fails as a whole instead of touching memory past the end.
//
// A record's fields are best written once for both directions:
//
//     template <class IO> bool Fields(IO& io) { io.Field(mX); io.Chars(mName); return io.Ok(); }
//
// with a RecordWriter for Save, a RecordReader for Load and a RecordSizer to
// learn the size beforehand, so that the two directions cannot drift apart.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// The little-endian integer at `p` (which must have the bytes).
inline uint16_t ReadLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t ReadLE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
inline uint64_t ReadLE64(const uint8_t* p) { return ReadLE32(p) | static_cast<uint64_t>(ReadLE32(p + 4)) << 32; }

// Stores `v` little-endian at `p` (which must have the room).
inline void WriteLE16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void WriteLE32(uint8_t* p, uint32_t v) {
    WriteLE16(p, static_cast<uint16_t>(v));
    WriteLE16(p + 2, static_cast<uint16_t>(v >> 16));
}
inline void WriteLE64(uint8_t* p, uint64_t v) {
    WriteLE32(p, static_cast<uint32_t>(v));
    WriteLE32(p + 4, static_cast<uint32_t>(v >> 32));
}

namespace record_detail {

// The fixed-size scalars a record field may be; each is stored in its own size.
template <class T>
inline constexpr bool kScalar = std::is_integral_v<T> || std::is_same_v<T, float>;

template <class T>
uint64_t Bits(T v) {
    if constexpr (std::is_same_v<T, float>) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return bits;
    } else if constexpr (std::is_same_v<T, bool>) {
        return v ? 1 : 0;
    } else {
        return static_cast<uint64_t>(static_cast<std::make_unsigned_t<T>>(v));
    }
}

template <class T>
T FromBits(uint64_t bits) {
    if constexpr (std::is_same_v<T, float>) {
        const uint32_t low = static_cast<uint32_t>(bits);
        float v;
        std::memcpy(&v, &low, 4);
        return v;
    } else if constexpr (std::is_same_v<T, bool>) {
        return bits != 0;
    } else {
        return static_cast<T>(static_cast<std::make_unsigned_t<T>>(bits));
    }
}

}  // namespace record_detail

class RecordWriter {
public:
    RecordWriter(uint8_t* dest, size_t room) : mPos(dest), mLeft(dest ? room : 0), mOk(dest != nullptr) {}

    void U8(uint8_t v) { Bytes(&v, 1); }
    void U16(uint16_t v) { Scalar(v); }
    void U32(uint32_t v) { Scalar(v); }
    void U64(uint64_t v) { Scalar(v); }
    void I32(int32_t v) { Scalar(v); }
    void F32(float v) { Scalar(v); }
    void Bytes(const void* src, size_t n) {
        if (!Room(n)) return;
        if (n) std::memcpy(mPos, src, n);
        Skip(n);
    }
    // `n` bytes of `text`, cut short and NUL-padded (the field need not end in a NUL).
    void Text(const char* text, size_t n) {
        if (!Room(n)) return;
        std::memset(mPos, 0, n);
        if (text) std::memcpy(mPos, text, strnlen(text, n));
        Skip(n);
    }

    // The two-way field operations (see the top of this file).
    template <class T>
    void Field(const T& v) {
        if constexpr (std::is_array_v<T>) {
            for (const auto& e : v) Field(e);
        } else {
            static_assert(record_detail::kScalar<T>, "a record field is a fixed-size scalar or an array of them");
            Scalar(v);
        }
    }
    template <size_t N>
    void Chars(const char (&text)[N]) {
        Text(text, N);
    }

    bool Ok() const { return mOk; }
    // The address after the last field, or null when a field did not fit.
    uint8_t* End() const { return mOk ? mPos : nullptr; }
    size_t Left() const { return mLeft; }

private:
    template <class T>
    void Scalar(T v) {
        if (!Room(sizeof(T))) return;
        const uint64_t bits = record_detail::Bits(v);
        for (size_t i = 0; i < sizeof(T); ++i) mPos[i] = static_cast<uint8_t>(bits >> (8 * i));
        Skip(sizeof(T));
    }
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
    uint8_t U8() { return Scalar<uint8_t>(); }
    uint16_t U16() { return Scalar<uint16_t>(); }
    uint32_t U32() { return Scalar<uint32_t>(); }
    uint64_t U64() { return Scalar<uint64_t>(); }
    int32_t I32() { return Scalar<int32_t>(); }
    float F32() { return Scalar<float>(); }
    void Bytes(void* dst, size_t n) {
        if (!mOk || n > mLeft) {
            mOk = false;
            if (n) std::memset(dst, 0, n);
            return;
        }
        if (n) std::memcpy(dst, mPos, n);
        mPos += n;
        mLeft -= n;
    }
    // A text field of `n` bytes into `dst` (`n` + 1 bytes), always terminated.
    void Text(char* dst, size_t n) {
        Bytes(dst, n);
        dst[n] = 0;
    }

    // The two-way field operations (see the top of this file).
    template <class T>
    void Field(T& v) {
        if constexpr (std::is_array_v<T>) {
            for (auto& e : v) Field(e);
        } else {
            static_assert(record_detail::kScalar<T>, "a record field is a fixed-size scalar or an array of them");
            v = Scalar<T>();
        }
    }
    // An `N`-byte text field; the last byte is always made the terminator.
    template <size_t N>
    void Chars(char (&text)[N]) {
        Bytes(text, N);
        text[N - 1] = 0;
    }

    // Marks the record as malformed (a value outside its range).
    void Fail() { mOk = false; }
    bool Ok() const { return mOk; }
    // The address after the last field, or null when the record was cut short or malformed.
    const uint8_t* End() const { return mOk ? mPos : nullptr; }
    size_t Left() const { return mLeft; }

private:
    template <class T>
    T Scalar() {
        uint8_t b[sizeof(T)] = {};
        Bytes(b, sizeof b);
        uint64_t bits = 0;
        for (size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<uint64_t>(b[i]) << (8 * i);
        return record_detail::FromBits<T>(bits);
    }
    const uint8_t* mPos;
    size_t mLeft;
    bool mOk;
};

// Counts the bytes a record's fields take, touching none of them.
class RecordSizer {
public:
    template <class T>
    void Field(const T&) {
        mSize += sizeof(T);
    }
    template <size_t N>
    void Chars(const char (&)[N]) {
        mSize += N;
    }
    bool Ok() const { return true; }
    size_t Size() const { return mSize; }

private:
    size_t mSize = 0;
};
