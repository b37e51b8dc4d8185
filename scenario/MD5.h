#pragma once
// MD5 (RFC 1321), used to make the scrambling keys of scenario files.

#include <cstddef>
#include <cstdint>

class CMD5 {
public:
    // The 16-byte digest of `size` bytes.
    static void Digest(const void* data, size_t size, uint8_t digest[16]);

    // Computes and keeps the digest of a NUL-terminated text (without the NUL).
    void setPlainText(const char* text);
    // The kept digest as 32 lowercase hexadecimal characters (NUL-terminated),
    // or nullptr when no text was set.
    const char* getMD5Digest() const { return mHasDigest ? mHex : nullptr; }

private:
    char mHex[33] = {};
    bool mHasDigest = false;
};
