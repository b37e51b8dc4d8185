/*
 * Computes MD5 digests. Digest feeds each whole 64-byte block of the input to Block, then pads the
 * remainder into one or two final blocks. setPlainText hashes a C string and keeps the result as
 * lowercase hex for getMD5Digest. Words are read and written little-endian, as MD5 requires.
 */
#include "scenario/MD5.h"

#include <cstring>

#include "base/Record.h"
#include "base/Trace.h"

namespace {

// MD5's standard starting values. Each Digest call begins from a fresh copy, so calls share no
// state.
struct Md5State {
    uint32_t a = 0x67452301, b = 0xefcdab89, c = 0x98badcfe, d = 0x10325476;
};

// MD5's additive constants, one per step and indexed by the step number 0..63 in Block.
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};
// Left-rotation amount for each of the 64 steps. Each 16-step round repeats its own four amounts.
constexpr uint8_t kShift[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
    5, 9,  14, 20, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 6, 10, 15, 21, 6, 10, 15, 21,
    6, 10, 15, 21, 6, 10, 15, 21,
};

// n always comes from kShift, so it lies between 4 and 23 and the right shift never reaches 32.
constexpr uint32_t Rotl(uint32_t x, uint32_t n) { return (x << n) | (x >> (32 - n)); }

void Block(Md5State& s, const uint8_t* p) {
    uint32_t m[16];
    for (int i = 0; i < 16; ++i) m[i] = ReadLE32(p + 4 * i);
    uint32_t a = s.a, b = s.b, c = s.c, d = s.d;
    // Four rounds of 16 steps. Each step picks a mixing function f and a message word g; for
    // example, step 17 uses word (5*17+1)%16 = 6.
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        // Rotates the working words: the new value goes to b, and the old d becomes a.
        const uint32_t t = d;
        d = c;
        c = b;
        b = b + Rotl(a + f + kSine[i] + m[g], kShift[i]);
        a = t;
    }
    // Adds this block's result into the running state that the next block starts from.
    s.a += a;
    s.b += b;
    s.c += c;
    s.d += d;
}

}  // namespace

void CMD5::Digest(const void* data, size_t size, uint8_t digest[16]) {
    Md5State s;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    size_t left = size;
    while (left >= 64) {
        Block(s, p);
        p += 64;
        left -= 64;
    }
    // The padding: 0x80, zeros up to 56 mod 64, then the length in bits.
    uint8_t tail[128] = {};
    // left is below 64 here, so the remainder and its 0x80 byte always fit. With 60 leftover
    // bytes, 60 is not below 56, so two blocks are hashed and the length goes at offset 120.
    std::memcpy(tail, p, left);
    tail[left] = 0x80;
    const size_t tailSize = left < 56 ? 64 : 128;
    // The length is that of the whole input in bits, not just the tail.
    WriteLE64(tail + tailSize - 8, static_cast<uint64_t>(size) * 8);
    Block(s, tail);
    if (tailSize == 128) Block(s, tail + 64);
    const uint32_t words[4] = {s.a, s.b, s.c, s.d};
    for (int i = 0; i < 4; ++i) WriteLE32(digest + 4 * i, words[i]);
}

void CMD5::setPlainText(const char* text) {
    PK_TRACE();
    uint8_t digest[16];
    // A null text hashes as the empty string.
    Digest(text, text ? std::strlen(text) : 0, digest);
    static constexpr char kHex[] = "0123456789abcdef";
    // Each digest byte becomes two hex characters, high nibble first, giving 32 characters and a
    // terminator at index 32.
    for (int i = 0; i < 16; ++i) {
        mHex[2 * i] = kHex[digest[i] >> 4];
        mHex[2 * i + 1] = kHex[digest[i] & 15];
    }
    mHex[32] = 0;
    mHasDigest = true;
}
